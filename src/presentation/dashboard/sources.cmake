list(APPEND FENVARO_QML_FILES
    presentation/dashboard/DashboardPage.qml
    presentation/dashboard/widgets/BalanceCard.qml
    presentation/dashboard/widgets/RecentTransactions.qml
    presentation/dashboard/widgets/BudgetProgressCard.qml
    presentation/dashboard/widgets/SavingsGoalsCard.qml
    presentation/dashboard/widgets/DashboardCardHeader.qml
    presentation/dashboard/widgets/CardProgressBar.qml
    presentation/dashboard/widgets/AiInsightsCard.qml
)
list(APPEND FENVARO_SOURCES
    presentation/dashboard/status_colors.h presentation/dashboard/status_colors.cpp
    presentation/dashboard/budget_figures.h presentation/dashboard/budget_figures.cpp
    presentation/dashboard/goal_status.h presentation/dashboard/goal_status.cpp
    presentation/dashboard/balance_colors.h presentation/dashboard/balance_colors.cpp
    presentation/dashboard/dashboard_controller.h presentation/dashboard/dashboard_controller.cpp
    presentation/dashboard/widgets/budget_progress_card_controller.h
    presentation/dashboard/widgets/budget_progress_card_controller.cpp
    presentation/dashboard/widgets/savings_goals_card_controller.h
    presentation/dashboard/widgets/savings_goals_card_controller.cpp
)
