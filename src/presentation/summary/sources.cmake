list(APPEND FENVARO_QML_FILES presentation/summary/SummaryPage.qml)
