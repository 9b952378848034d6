list(APPEND FENVARO_SOURCES
    domain/entities/sql_row.h domain/entities/sql_row.cpp
    domain/entities/date_text.h domain/entities/date_text.cpp
    domain/entities/entity_columns.h domain/entities/entity_columns.cpp
    domain/entities/transaction.h domain/entities/transaction.cpp
    domain/entities/budget.h domain/entities/budget.cpp
    domain/entities/goal.h domain/entities/goal.cpp
    domain/entities/chat_message.h domain/entities/chat_message.cpp
    domain/entities/category.h domain/entities/category.cpp
    domain/entities/text_limits.h domain/entities/text_limits.cpp
)
