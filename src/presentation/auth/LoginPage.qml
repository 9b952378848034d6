import QtQuick
import Fenvaro

// The sign-in screen the authentication gate shows without a user. It never
// navigates after a sign-in: the gate replaces it when the user appears.
Item {
    id: page
    objectName: "loginPage"
    readonly property alias controller: ctl
    readonly property bool split: PlatformLayout.useAuthSplitPanel

    LoginController {
        id: ctl
        Component.onCompleted: ctl.showSessionNotice()
        onVerificationNeeded: Navigator.openDialog(verifyDialog, {}, function (send) {
            if (send === true)
                ctl.resendVerification()
        }, { barrierDismissible: true })
    }

    Component {
        id: verifyDialog
        AuthDialog {
            objectName: "verifyDialog"
            iconCodePoint: Icons.mail
            title: "Email Belum Diverifikasi"
            message: "Silakan cek inbox (atau folder spam) dan klik link verifikasi yang kami kirimkan saat pendaftaran."
            secondaryText: "Tutup"
            primaryText: "Kirim Ulang Email"
        }
    }
    Component { id: registerPage; RegisterPage {} }
    Component { id: forgotPage; ForgotPasswordPage {} }

    AuthDesktopShell {
        anchors.fill: parent
        // Taps on a page pushed above must not reach the covered buttons.
        enabled: Navigator.depth === 0

        Column {
            id: content
            width: parent.width
            spacing: 0

            // Header with the logo (phone and single-column desktop).
            Column {
                visible: !page.split
                width: parent.width
                spacing: 8
                Item {
                    id: logoBox
                    width: 96
                    height: 96
                    anchors.horizontalCenter: parent.horizontalCenter
                    NumberAnimation on scale { from: 0; to: 1; duration: 500; easing.type: Easing.OutBack; running: true }
                    Image {
                        id: logo
                        anchors.fill: parent
                        source: "qrc:/Fenvaro/assets/images/fenvaro-logo.png"
                        fillMode: Image.PreserveAspectFit
                        mipmap: true
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: logo.status === Image.Error
                        radius: width / 2
                        color: Theme.alpha(Theme.colors.primary, 0.12)
                        AppIcon { anchors.centerIn: parent; iconKey: "wallet"; size: 44; color: Theme.colors.primary }
                    }
                }
                Item { width: 1; height: 8 }
                AppText {
                    id: welcome
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Selamat Datang"
                    size: 28
                    weight: Font.ExtraBold
                    FadeIn { target: welcome; delay: 200 }
                }
                AppText {
                    id: welcomeSub
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Masuk untuk melanjutkan"
                    role: "textSecondary"
                    size: 15
                    FadeIn { target: welcomeSub; delay: 300 }
                }
            }
            // Header without the logo (the brand panel shows it).
            Column {
                visible: page.split
                width: parent.width
                spacing: 6
                AppText {
                    text: "Masuk ke akun"
                    size: 28
                    weight: Font.ExtraBold
                }
                AppText {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Gunakan email atau Google untuk melanjutkan"
                    role: "textSecondary"
                    size: 15
                }
            }

            Item { width: 1; height: 32 }

            Column {
                id: form
                width: parent.width
                spacing: 16
                FadeIn { target: form; delay: 400 }

                AuthTextField {
                    objectName: "emailField"
                    inputObjectName: "emailInput"
                    width: parent.width
                    label: "Email"
                    hint: "Cth: budi@email.com"
                    iconCodePoint: Icons.mail
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    enabled: !ctl.loading
                    text: ctl.email
                    onTextChanged: ctl.email = text
                    errorText: ctl.emailError
                }
                AuthTextField {
                    objectName: "passwordField"
                    inputObjectName: "passwordInput"
                    width: parent.width
                    label: "Kata Sandi"
                    hint: "Minimal 6 karakter"
                    iconCodePoint: Icons.lock
                    secret: true
                    obscured: ctl.obscurePassword
                    onToggleObscure: ctl.obscurePassword = !ctl.obscurePassword
                    enabled: !ctl.loading
                    text: ctl.password
                    onTextChanged: ctl.password = text
                    errorText: ctl.passwordError
                    onAccepted: ctl.submit()
                }
                Item {
                    width: parent.width
                    height: forgotLink.height
                    AuthLink {
                        id: forgotLink
                        objectName: "forgotLink"
                        anchors.right: parent.right
                        text: "Lupa kata sandi?"
                        active: !ctl.loading
                        onActivated: Navigator.push(forgotPage)
                    }
                }
                AppButton {
                    objectName: "loginButton"
                    width: parent.width
                    kind: "primary"
                    text: "Masuk"
                    busy: ctl.loading
                    onClicked: ctl.submit()
                }
            }

            Item { width: 1; height: 24 }

            Row {
                width: parent.width
                spacing: 12
                Rectangle { width: (parent.width - orText.width - 24) / 2; height: 1; color: Theme.colors.border; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    id: orText
                    text: "atau"
                    role: "textSecondary"
                    size: 13
                }
                Rectangle { width: (parent.width - orText.width - 24) / 2; height: 1; color: Theme.colors.border; anchors.verticalCenter: parent.verticalCenter }
            }

            Item { width: 1; height: 24 }

            Item {
                id: googleBox
                width: parent.width
                height: googleButton.height
                FadeIn { target: googleBox; delay: 500 }
                AppButton {
                    id: googleButton
                    objectName: "googleButton"
                    width: parent.width
                    kind: "outlined"
                    accent: Theme.colors.textPrimary
                    // No Google image ships with the program; a plain globe stands in.
                    iconCodePoint: Icons.globe
                    iconColor: Theme.colors.textSecondary
                    text: "Masuk dengan Google"
                    enabled: !ctl.loading
                    onClicked: ctl.signInWithGoogle()
                }
            }

            Item { width: 1; height: 28 }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                AppText {
                    text: "Belum punya akun? "
                    role: "textSecondary"
                    size: 14
                }
                AuthLink {
                    objectName: "registerLink"
                    text: "Daftar Sekarang"
                    active: !ctl.loading
                    onActivated: Navigator.push(registerPage)
                }
            }
            Item { width: 1; height: 8 }
        }
    }
}
