list(APPEND FENVARO_QML_FILES
    presentation/budget/BudgetPage.qml
    presentation/budget/AddEditBudgetDialog.qml
    presentation/budget/RowActionMenu.qml
)
list(APPEND FENVARO_SOURCES
    presentation/budget/budget_page.h presentation/budget/budget_page.cpp
)
