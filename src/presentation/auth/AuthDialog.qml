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
        // The actions side by side, "Tutup" at its own width and the main
        // one taking the rest; stacked, the main one first, when its label
        // would not fit beside it.
        Item {
            id: actions
            readonly property bool both: dialog.secondaryText !== ""
            readonly property bool stacked: both && secondary.implicitWidth + 8 + primary.implicitWidth > width
            width: parent.width
            height: stacked ? primary.height + 8 + secondary.height : primary.height
            AppButton {
                id: secondary
                objectName: "dialogSecondary"
                visible: actions.both
                kind: "text"
                text: dialog.secondaryText
                x: 0
                y: actions.stacked ? primary.height + 8 : 0
                width: actions.stacked ? actions.width : implicitWidth
                onClicked: Navigator.close(dialog, false)
            }
            AppButton {
                id: primary
                objectName: "dialogPrimary"
                kind: "primary"
                text: dialog.primaryText
                x: actions.both && !actions.stacked ? secondary.width + 8 : 0
                width: actions.width - x
                onClicked: Navigator.close(dialog, true)
            }
        }
    }
}
