list(APPEND FENVARO_SOURCES
    data/services/local_db_service/chat_receipts.h data/services/local_db_service/chat_receipts.cpp
    data/services/local_db_service/db_connection.h data/services/local_db_service/db_connection.cpp
    data/services/local_db_service/local_db_schema.h data/services/local_db_service/local_db_schema.cpp
    data/services/local_db_service/local_db_service.h data/services/local_db_service/local_db_service.cpp
    data/services/local_db_service/row_watch.h data/services/local_db_service/row_watch.cpp
)
