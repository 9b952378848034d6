list(APPEND FENVARO_QML_FILES
    presentation/savings_goals/SavingsGoalsPage.qml
    presentation/savings_goals/AddEditGoalDialog.qml
    presentation/savings_goals/AllocateSavingsDialog.qml
)
list(APPEND FENVARO_SOURCES
    presentation/savings_goals/savings_goals_page.h presentation/savings_goals/savings_goals_page.cpp
)
