import QtQuick
import Fenvaro

// Creates an account; never signs in. After the success dialog the screen
// closes and the user is back on the login screen.
Item {
    id: page
    objectName: "registerPage"
    readonly property alias controller: ctl

    function close() { Navigator.close(page) }

    RegisterController {
        id: ctl
        onRegistered: Navigator.openDialog(successDialog, {}, function () { page.close() },
                                           { barrierDismissible: false })
    }

    Component {
        id: successDialog
        AuthDialog {
            objectName: "registeredDialog"
            iconCodePoint: Icons.mail
            accent: Theme.colors.income
            title: "Pendaftaran Berhasil!"
            message: "Kami telah mengirim email verifikasi ke alamat email Anda. Silakan cek inbox (atau folder spam) dan klik link verifikasi sebelum login."
            primaryText: "Mengerti"
        }
    }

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

            AppText {
                id: title
                text: "Buat Akun Baru"
                size: 28
                weight: Font.ExtraBold
                FadeIn { target: title; delay: 0; duration: 300 }
            }
            Item { width: 1; height: 6 }
            AppText {
                id: subtitle
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Mulai perjalanan hematmu hari ini"
                role: "textSecondary"
                size: 15
                FadeIn { target: subtitle; delay: 100 }
            }
            Item { width: 1; height: 28 }

            Column {
                id: form
                width: parent.width
                spacing: 16
                FadeIn { target: form; delay: 200 }

                AuthTextField {
                    objectName: "nameField"
                    inputObjectName: "nameInput"
                    width: parent.width
                    label: "Nama Lengkap"
                    hint: "Cth: Budi Santoso"
                    iconCodePoint: Icons.user
                    enabled: !ctl.loading
                    text: ctl.name
                    onTextChanged: ctl.name = text
                    errorText: ctl.nameError
                }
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
                }
                AuthTextField {
                    objectName: "confirmField"
                    inputObjectName: "confirmInput"
                    width: parent.width
                    label: "Konfirmasi Kata Sandi"
                    hint: "Ulangi kata sandi"
                    iconCodePoint: Icons.lock
                    secret: true
                    obscured: ctl.obscureConfirmPassword
                    onToggleObscure: ctl.obscureConfirmPassword = !ctl.obscureConfirmPassword
                    enabled: !ctl.loading
                    text: ctl.confirmPassword
                    onTextChanged: ctl.confirmPassword = text
                    errorText: ctl.confirmPasswordError
                    onAccepted: ctl.submit()
                }
                Item { width: 1; height: 4 }
                AppButton {
                    objectName: "registerButton"
                    width: parent.width
                    kind: "primary"
                    text: "Daftar"
                    busy: ctl.loading
                    onClicked: ctl.submit()
                }
            }

            Item { width: 1; height: 24 }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                AppText {
                    text: "Sudah punya akun? "
                    role: "textSecondary"
                    size: 14
                }
                AuthLink {
                    objectName: "loginLink"
                    text: "Masuk di Sini"
                    active: !ctl.loading
                    onActivated: page.close()
                }
            }
            Item { width: 1; height: 8 }
        }
    }
}
