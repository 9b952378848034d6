list(APPEND FENVARO_SOURCES
    data/services/pocketbase/pb_client_error.h data/services/pocketbase/pb_client_error.cpp
    data/services/pocketbase/pb_filter.h data/services/pocketbase/pb_filter.cpp
    data/services/pocketbase/auth_store.h data/services/pocketbase/auth_store.cpp
    data/services/pocketbase/secure_store.h data/services/pocketbase/secure_store.cpp
    data/services/pocketbase/pb_client.h data/services/pocketbase/pb_client.cpp
    data/services/pocketbase/realtime_service.h data/services/pocketbase/realtime_service.cpp
    data/services/pocketbase/pb_core.h data/services/pocketbase/pb_core.cpp
    data/services/pocketbase/pb_auth_service.h data/services/pocketbase/pb_auth_service.cpp
    data/services/pocketbase/pb_data_service.h data/services/pocketbase/pb_data_service.cpp
    data/services/pocketbase/pocketbase_service.h data/services/pocketbase/pocketbase_service.cpp
)
