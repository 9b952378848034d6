list(APPEND FENVARO_QML_FILES presentation/dashboard/DashboardPage.qml)
