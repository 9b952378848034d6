list(APPEND FENVARO_QML_FILES
    presentation/main/MainLayoutPage.qml
    presentation/main/MainSideBar.qml
    presentation/main/MainBottomNavBar.qml
    presentation/main/SyncStatusIndicator.qml
    presentation/main/PlaceholderScreen.qml
    presentation/main/TabLoader.qml
)
# The main layout's controller.
list(APPEND FENVARO_SOURCES
    presentation/main/main_layout_controller.h presentation/main/main_layout_controller.cpp
)
