list(APPEND FENVARO_SOURCES
    core/theme/app_palette.h core/theme/app_palette.cpp
    core/theme/app_colors.h core/theme/app_colors.cpp
    core/theme/app_theme.h core/theme/app_theme.cpp
    core/theme/fonts.h core/theme/fonts.cpp
)
# Qt 6.4's type registrar includes QML-facing headers by bare file name;
# only its generated file gets this folder on the include path.
set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/fenvaro_lib_qmltyperegistrations.cpp"
    APPEND PROPERTY INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}")
