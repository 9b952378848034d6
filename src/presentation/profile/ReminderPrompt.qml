import QtQuick
import Fenvaro

// The form of "Aktifkan Pengingat": closes its sheet with true ("Aktifkan")
// or false ("Batal").
Column {
    id: form
    objectName: "reminderPrompt"

    Item { width: 1; height: 8 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 80
        height: 80
        radius: 40
        color: Theme.alpha(Theme.colors.primary, 0.12)
        AppIcon {
            anchors.centerIn: parent
            codePoint: Icons.bell
            size: 40
            color: Theme.colors.primary
        }
    }
    Item { width: 1; height: 20 }
    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeightFactor: 1.5
        text: "Fenvaro akan mengirimkan pengingat setiap hari pukul 19:00 agar kamu tidak lupa mencatat keuangan."
        size: 13
        role: "textSecondary"
    }
    Item { width: 1; height: 28 }
    Row {
        width: parent.width
        spacing: 12
        Rectangle {
            objectName: "reminderCancel"
            width: (parent.width - 12) / 2
            height: 48
            radius: 14
            color: cancelArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.5) : "transparent"
            border.width: 1
            border.color: Theme.colors.border
            AppText {
                anchors.centerIn: parent
                text: "Batal"
                size: 14
                weight: Font.DemiBold
            }
            MouseArea {
                id: cancelArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.close(form, false)
            }
        }
        Rectangle {
            objectName: "reminderConfirm"
            width: (parent.width - 12) / 2
            height: 48
            radius: 14
            color: Theme.colors.primary
            AppText {
                anchors.centerIn: parent
                text: "Aktifkan"
                size: 14
                weight: Font.Bold
                role: "onPrimary"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.close(form, true)
            }
        }
    }
    Item { width: 1; height: 8 }
}
