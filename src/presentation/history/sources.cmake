list(APPEND FENVARO_QML_FILES
    presentation/history/HistoryPage.qml
    presentation/history/widgets/TransactionItemCard.qml
    presentation/history/widgets/HistoryPill.qml
)
list(APPEND FENVARO_SOURCES
    presentation/history/history_filter.h presentation/history/history_filter.cpp
    presentation/history/history_page.h presentation/history/history_page.cpp
    presentation/history/widgets/transaction_item_card.h presentation/history/widgets/transaction_item_card.cpp
)
