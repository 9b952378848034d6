list(APPEND FENVARO_QML_FILES
    presentation/profile/ProfilePage.qml
    presentation/profile/CategoryManagementPage.qml
)
