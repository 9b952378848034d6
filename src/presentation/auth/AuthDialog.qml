import QtQuick
import Fenvaro

// The dialogs of the sign-in screens: a tinted icon circle, a title, a
// centred text and one or two actions. Closes itself through the navigator
// with true for the main action and false for "Tutup".
Rectangle {
    id: dialog
    property int iconCodePoint: Icons.mail
    property color accent: Theme.colors.primary
    property string title
    property string message
    property string primaryText
    property string secondaryText: ""

    width: Math.min(360, parent ? parent.width : 360)
    height: body.height + 48
    radius: 20
    color: Theme.colors.surface

    Column {
        id: body
        x: 24
        y: 24
        width: dialog.width - 48
        spacing: 14

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: Theme.alpha(dialog.accent, 0.12)
            AppIcon {
                anchors.centerIn: parent
                codePoint: dialog.iconCodePoint
                size: 32
                color: dialog.accent
            }
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: dialog.title
            wrapMode: Text.WordWrap
            size: 18
            weight: Font.Bold
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: dialog.message
            wrapMode: Text.WordWrap
            role: "textSecondary"
            size: 14
            lineHeight: 1.25
        }
        Item { width: 1; height: 4 }
        Row {
            width: parent.width
            spacing: 8
            AppButton {
                objectName: "dialogSecondary"
                visible: dialog.secondaryText !== ""
                kind: "text"
                text: dialog.secondaryText
                width: visible ? (parent.width - 8) / 2 : 0
                onClicked: Navigator.close(dialog, false)
            }
            AppButton {
                objectName: "dialogPrimary"
                kind: "primary"
                text: dialog.primaryText
                width: dialog.secondaryText !== "" ? (parent.width - 8) / 2 : parent.width
                onClicked: Navigator.close(dialog, true)
            }
        }
    }
}
