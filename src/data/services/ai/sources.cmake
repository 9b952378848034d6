list(APPEND FENVARO_SOURCES
    data/services/ai/ai_errors.h
    data/services/ai/ordered_json.h data/services/ai/ordered_json.cpp
    data/services/ai/ai_http_client.h data/services/ai/ai_http_client.cpp
    data/services/ai/ai_keys.h data/services/ai/ai_keys.cpp
    data/services/ai/ai_service.h data/services/ai/ai_service.cpp
    data/services/ai/gemini_service_provider.h data/services/ai/gemini_service_provider.cpp
    data/services/ai/parsers/response_parser.h data/services/ai/parsers/response_parser.cpp
    data/services/ai/prompts/transaction_prompt.h data/services/ai/prompts/transaction_prompt.cpp
    data/services/ai/prompts/receipt_prompt.h data/services/ai/prompts/receipt_prompt.cpp
    data/services/ai/prompts/unified_chat_prompt.h data/services/ai/prompts/unified_chat_prompt.cpp
    data/services/ai/prompts/insight_prompt.h data/services/ai/prompts/insight_prompt.cpp
)
