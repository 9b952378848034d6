list(APPEND FENVARO_SOURCES
    core/config/env_config.h core/config/env_config.cpp
)
