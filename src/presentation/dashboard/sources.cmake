list(APPEND FENVARO_QML_FILES presentation/dashboard/DashboardPage.qml)
list(APPEND FENVARO_SOURCES
    presentation/dashboard/status_colors.h presentation/dashboard/status_colors.cpp
    presentation/dashboard/budget_figures.h presentation/dashboard/budget_figures.cpp
    presentation/dashboard/goal_status.h presentation/dashboard/goal_status.cpp
    presentation/dashboard/balance_colors.h presentation/dashboard/balance_colors.cpp
)
