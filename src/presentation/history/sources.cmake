list(APPEND FENVARO_QML_FILES presentation/history/HistoryPage.qml)
