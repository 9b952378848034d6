list(APPEND FENVARO_QML_FILES
    presentation/main/MainLayoutPage.qml
    presentation/main/MainSideBar.qml
    presentation/main/MainBottomNavBar.qml
    presentation/main/SyncStatusIndicator.qml
    presentation/main/PlaceholderScreen.qml
)
# Synchronisation cycles, the connection monitor and the layout's holders.
list(APPEND FENVARO_SOURCES
    presentation/main/sync_cycles.h presentation/main/sync_cycles.cpp
    presentation/main/connection_provider.h presentation/main/connection_provider.cpp
    presentation/main/desktop_chat_panel_provider.h presentation/main/desktop_chat_panel_provider.cpp
    presentation/main/app_lifecycle.h presentation/main/app_lifecycle.cpp
    presentation/main/main_layout_controller.h presentation/main/main_layout_controller.cpp
)
# Qt 6.4's type registrar includes QML-facing headers by bare file name.
set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/fenvaro_lib_qmltyperegistrations.cpp"
    APPEND PROPERTY INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}")
