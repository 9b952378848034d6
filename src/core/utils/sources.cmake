list(APPEND FENVARO_SOURCES
    core/utils/currency_formatter.h core/utils/currency_formatter.cpp
    core/utils/indonesian_amount_parser.h core/utils/indonesian_amount_parser.cpp
    core/utils/amount_limit.h
    core/utils/safe_sum.h
)
