import QtQuick
import Fenvaro

// Stands between the signed-in state and the main layout: a busy screen while
// it checks, the lock screen when the user's lock is on, else the child. The
// decision is made once, when the gate is created.
Item {
    id: gate
    objectName: "biometricGate"
    // The main layout; built once the gate opens and kept until sign-out.
    property Component child
    readonly property alias controller: ctl

    BiometricGateController { id: ctl }

    Rectangle {
        anchors.fill: parent
        visible: ctl.checking
        color: Theme.colors.background
        BusyDots {
            anchors.centerIn: parent
            color: Theme.colors.primary
            size: 32
        }
    }

    Loader {
        id: childLoader
        objectName: "gateChild"
        anchors.fill: parent
        active: ctl.showChild
        visible: active
        sourceComponent: gate.child
    }

    Rectangle {
        objectName: "lockScreen"
        anchors.fill: parent
        visible: !ctl.checking && !ctl.showChild
        color: Theme.colors.background

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 64, 360)
            spacing: 16

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 112
                height: 112
                radius: 56
                color: Theme.alpha(Theme.colors.primary, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: Icons.lock
                    size: 56
                    color: Theme.colors.primary
                }
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Fenvaro Terkunci"
                size: 24
                weight: Font.Bold
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Aplikasi ini dilindungi oleh kunci biometrik perangkat Anda."
                role: "textSecondary"
                size: 15
            }
            Item { width: 1; height: 16 }
            AppButton {
                objectName: "unlockButton"
                width: parent.width
                kind: "primary"
                iconCodePoint: Icons.fingerprint
                text: "Buka Kunci"
                onClicked: ctl.unlock()
            }
        }
    }
}
