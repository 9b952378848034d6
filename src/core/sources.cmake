list(APPEND FENVARO_SOURCES
    core/async.h core/async.cpp
    core/clock.h core/clock.cpp
    core/day_change.h core/day_change.cpp
    core/errors.h core/errors.cpp
    core/large_blocks.h core/large_blocks.cpp
    core/logging.h core/logging.cpp
)
