list(APPEND FENVARO_QML_FILES presentation/budget/BudgetPage.qml)
