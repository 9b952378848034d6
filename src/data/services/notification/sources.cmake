list(APPEND FENVARO_SOURCES
    data/services/notification/local_notification_service.h data/services/notification/local_notification_service.cpp
)
