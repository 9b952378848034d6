list(APPEND FENVARO_SOURCES
    core/theme/app_palette.h core/theme/app_palette.cpp
    core/theme/app_colors.h core/theme/app_colors.cpp
    core/theme/app_theme.h core/theme/app_theme.cpp
    core/theme/fonts.h core/theme/fonts.cpp
)
