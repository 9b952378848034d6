list(APPEND FENVARO_SOURCES
    core/layout/platform_layout.h
)
