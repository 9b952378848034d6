import QtQuick
import Fenvaro

// Asks the backend for a password-reset mail: the form, then the sent state.
Item {
    id: page
    objectName: "forgotPasswordPage"
    readonly property alias controller: ctl

    function close() { Navigator.close(page) }

    ForgotPasswordController { id: ctl }

    AuthDesktopShell {
        anchors.fill: parent
        hasBack: true
        onBack: page.close()

        Column {
            width: parent.width
            spacing: 0

            AuthBackControl {
                objectName: "desktopBackButton"
                visible: PlatformLayout.isAuthDesktop
                x: -10
                onActivated: page.close()
            }
            Item { width: 1; height: PlatformLayout.isAuthDesktop ? 8 : 0 }

            // Form state and sent state share the layout; `sent` swaps the words.
            Loader {
                width: parent.width
                sourceComponent: ctl.emailSent ? sentState : formState
            }
        }
    }

    // The two states are built by the Loader inside the shell, whose context
    // the linter cannot follow: their use of `ctl` and `page` is checked by
    // the screen tests instead.
    // qmllint disable unqualified
    Component {
        id: formState
        Column {
            width: parent ? parent.width : 0
            spacing: 0
            AuthHeroIcon { codePoint: Icons.keyRound; accent: Theme.colors.primary }
            Item { width: 1; height: 24 }
            AppText {
                id: t1
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Lupa Kata Sandi?"
                size: 26
                weight: Font.ExtraBold
                FadeIn { target: t1; delay: 200 }
            }
            Item { width: 1; height: 8 }
            AppText {
                id: t2
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Masukkan email yang terdaftar, kami akan mengirimkan link untuk mengatur ulang kata sandi."
                role: "textSecondary"
                size: 15
                lineHeight: 1.25
                FadeIn { target: t2; delay: 300 }
            }
            Item { width: 1; height: 28 }
            Column {
                id: form
                width: parent.width
                spacing: 20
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
                    onAccepted: ctl.submit()
                }
                AppButton {
                    objectName: "resetButton"
                    width: parent.width
                    kind: "primary"
                    text: "Kirim Link Reset"
                    busy: ctl.loading
                    onClicked: ctl.submit()
                }
            }
            Item { width: 1; height: 24 }
            AuthLink {
                objectName: "backToLoginLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Kembali ke halaman Masuk"
                active: !ctl.loading
                onActivated: page.close()
            }
            Item { width: 1; height: 8 }
        }
    }

    Component {
        id: sentState
        Column {
            objectName: "sentState"
            width: parent ? parent.width : 0
            spacing: 0
            AuthHeroIcon { codePoint: Icons.mail; accent: Theme.colors.income }
            Item { width: 1; height: 24 }
            AppText {
                id: s1
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Email Terkirim!"
                size: 26
                weight: Font.ExtraBold
                FadeIn { target: s1; delay: 200 }
            }
            Item { width: 1; height: 8 }
            AppText {
                id: s2
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Kami telah mengirim link reset kata sandi ke email Anda. Silakan cek inbox (atau folder spam)."
                role: "textSecondary"
                size: 15
                lineHeight: 1.25
                FadeIn { target: s2; delay: 300 }
            }
            Item { width: 1; height: 32 }
            Item {
                id: s3
                width: parent.width
                height: backButton.height
                FadeIn { target: s3; delay: 400 }
                AppButton {
                    id: backButton
                    objectName: "backToLoginButton"
                    width: parent.width
                    kind: "primary"
                    text: "Kembali ke Login"
                    onClicked: page.close()
                }
            }
        }
    }
    // qmllint enable unqualified
}
