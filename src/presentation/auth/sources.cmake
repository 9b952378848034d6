# Sign-in screens, their controllers and the biometric gate.
list(APPEND FENVARO_SOURCES
    presentation/auth/auth_validators.h presentation/auth/auth_validators.cpp
    presentation/auth/auth_controllers.h presentation/auth/auth_controllers.cpp
    presentation/auth/biometric_gate_controller.h presentation/auth/biometric_gate_controller.cpp
)
list(APPEND FENVARO_QML_FILES
    presentation/auth/AuthGate.qml
    presentation/auth/BiometricGate.qml
    presentation/auth/SignedInView.qml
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
