list(APPEND FENVARO_SOURCES
    data/repositories/record_rows.h data/repositories/record_rows.cpp
    data/repositories/transaction_repository.h data/repositories/transaction_repository.cpp
    data/repositories/budget_repository.h data/repositories/budget_repository.cpp
    data/repositories/goal_repository.h data/repositories/goal_repository.cpp
)
