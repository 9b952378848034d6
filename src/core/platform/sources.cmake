list(APPEND FENVARO_SOURCES
    core/platform/preferences.h core/platform/preferences.cpp
    core/platform/system_color_scheme.h core/platform/system_color_scheme.cpp
    core/platform/method_channel.h core/platform/method_channel.cpp
    core/platform/window_theme.h core/platform/window_theme.cpp
    core/platform/notification_platform.h core/platform/notification_platform.cpp
    core/platform/private_folder.h core/platform/private_folder.cpp
    core/platform/speech_recognition.h core/platform/speech_recognition.cpp
    core/platform/camera.h core/platform/camera.cpp
    core/platform/image_picker.h core/platform/image_picker.cpp
    core/platform/text_recognition.h core/platform/text_recognition.cpp
    core/platform/keyboard_inset.h core/platform/keyboard_inset.cpp
    core/platform/biometric_auth.h core/platform/biometric_auth.cpp
    core/platform/google_sign_out.h core/platform/google_sign_out.cpp
    core/platform/app_lifecycle.h core/platform/app_lifecycle.cpp
    core/platform/haptics.h core/platform/haptics.cpp
    core/platform/share_sheet.h core/platform/share_sheet.cpp
)
