list(APPEND FENVARO_QML_FILES
    presentation/profile/ProfilePage.qml
    presentation/profile/CategoryManagementPage.qml
)
# The data export page and its files.
list(APPEND FENVARO_QML_FILES presentation/profile/ExportDataPage.qml)
list(APPEND FENVARO_SOURCES
    presentation/profile/export_files.h presentation/profile/export_files.cpp
    presentation/profile/export_data_page.h presentation/profile/export_data_page.cpp
)
