list(APPEND FENVARO_QML_FILES
    presentation/summary/SummaryPage.qml
    presentation/summary/widgets/SummaryEntrance.qml
    presentation/summary/widgets/SummaryCardHeader.qml
    presentation/summary/widgets/CashflowCard.qml
    presentation/summary/widgets/ExpenseTrendChart.qml
    presentation/summary/widgets/SwipableCategoryChartsCard.qml
    presentation/summary/widgets/ChartTooltip.qml
)
list(APPEND FENVARO_SOURCES
    presentation/summary/summary_figures.h presentation/summary/summary_figures.cpp
    presentation/summary/summary_controller.h presentation/summary/summary_controller.cpp
    presentation/summary/widgets/category_charts_controller.h
    presentation/summary/widgets/category_charts_controller.cpp
    presentation/summary/widgets/chart_items.h presentation/summary/widgets/chart_items.cpp
)
