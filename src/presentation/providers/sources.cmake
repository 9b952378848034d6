list(APPEND FENVARO_SOURCES
    presentation/providers/theme_provider.h presentation/providers/theme_provider.cpp
)
# Authentication holder (authProvider) and the signed-in user.
list(APPEND FENVARO_SOURCES
    presentation/providers/auth_provider.h presentation/providers/auth_provider.cpp
)
# The holders of the user's data and their list models.
list(APPEND FENVARO_SOURCES
    presentation/providers/list_state.h
    presentation/providers/holder_write.h
    presentation/providers/holder_follow.h
    presentation/providers/list_model.h presentation/providers/list_model.cpp
    presentation/providers/entity_models.h presentation/providers/entity_models.cpp
    presentation/providers/notification_provider.h presentation/providers/notification_provider.cpp
    presentation/providers/budget_check.h presentation/providers/budget_check.cpp
    presentation/providers/transaction_figures.h presentation/providers/transaction_figures.cpp
    presentation/providers/transaction_provider.h presentation/providers/transaction_provider.cpp
    presentation/providers/transaction_save.h presentation/providers/transaction_save.cpp
    presentation/providers/budget_provider.h presentation/providers/budget_provider.cpp
    presentation/providers/budget_sources.h
    presentation/providers/goal_provider.h presentation/providers/goal_provider.cpp
    presentation/providers/category_provider.h presentation/providers/category_provider.cpp
    presentation/providers/chat_history_provider.h presentation/providers/chat_history_provider.cpp
    presentation/providers/pending_transaction_provider.h presentation/providers/pending_transaction_provider.cpp
    presentation/providers/background_task_provider.h presentation/providers/background_task_provider.cpp
)
# Made once for the process: the synchronisation cycles, the connection
# monitor, the desktop chat panel's switch and the monthly AI insight.
list(APPEND FENVARO_SOURCES
    presentation/providers/sync_cycles.h presentation/providers/sync_cycles.cpp
    presentation/providers/connection_provider.h presentation/providers/connection_provider.cpp
    presentation/providers/desktop_chat_panel_provider.h presentation/providers/desktop_chat_panel_provider.cpp
    presentation/providers/ai_insight_provider.h presentation/providers/ai_insight_provider.cpp
)
