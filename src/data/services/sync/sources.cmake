list(APPEND FENVARO_SOURCES
    data/services/sync/sync_lock.h data/services/sync/sync_lock.cpp
    data/services/sync/sync_values.h data/services/sync/sync_values.cpp
    data/services/sync/entity_sync_config.h data/services/sync/entity_sync_config.cpp
    data/services/sync/sync_store.h data/services/sync/sync_store.cpp
    data/services/sync/sync_backend.h
    data/services/sync/pb_sync_backend.h data/services/sync/pb_sync_backend.cpp
    data/services/sync/sync_engine.h data/services/sync/sync_engine.cpp
    data/services/sync/download_writer.h data/services/sync/download_writer.cpp
    data/services/sync/sync_service.h data/services/sync/sync_service.cpp
    data/services/sync/realtime_rows.h data/services/sync/realtime_rows.cpp
    data/services/sync/realtime_sync_service.h data/services/sync/realtime_sync_service.cpp
    data/services/sync/sign_in_restore.h data/services/sync/sign_in_restore.cpp
)
