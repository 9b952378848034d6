# Sign-in screens, their controllers, the biometric gate, and the two
# platform layers they rest on (biometrics, Google account sign-out).
list(APPEND FENVARO_SOURCES
    core/platform/biometric_auth.h core/platform/biometric_auth.cpp
    core/platform/google_sign_out.h core/platform/google_sign_out.cpp
    presentation/auth/auth_validators.h presentation/auth/auth_validators.cpp
    presentation/auth/auth_controllers.h presentation/auth/auth_controllers.cpp
    presentation/auth/biometric_gate_controller.h presentation/auth/biometric_gate_controller.cpp
    presentation/auth/app_startup.h presentation/auth/app_startup.cpp
)
list(APPEND FENVARO_QML_FILES
    presentation/auth/AuthGate.qml
    presentation/auth/BiometricGate.qml
    presentation/auth/LoginPage.qml
    presentation/auth/RegisterPage.qml
    presentation/auth/ForgotPasswordPage.qml
    presentation/auth/AuthDesktopShell.qml
    presentation/auth/AuthBrandPanel.qml
    presentation/auth/AuthFeatureRow.qml
    presentation/auth/AuthTextField.qml
    presentation/auth/AuthLink.qml
    presentation/auth/AuthBackControl.qml
    presentation/auth/AuthDialog.qml
    presentation/auth/AuthHeroIcon.qml
    presentation/auth/FadeIn.qml
)
