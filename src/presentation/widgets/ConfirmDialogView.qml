import QtQuick
import Fenvaro

// The yes/no dialog before a destructive action. "Batal" answers false and
// is the emphasised button; the confirming button answers true.
Rectangle {
    id: root
    property string title
    property string message
    property string confirmLabel
    property int icon: Icons.alertTriangle
    readonly property string cancelLabel: "Batal"
    readonly property bool isDestructive: true

    width: Math.max(280, Math.min(440, parent ? parent.width : 440))
    height: column.implicitHeight + 48
    implicitHeight: height
    radius: 24
    color: Theme.colors.surface

    // A tap on the card is not a tap outside it.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 0

        Rectangle {
            width: 56
            height: 56
            radius: 28
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.alpha(Theme.colors.expense, 0.12)
            AppIcon {
                anchors.centerIn: parent
                codePoint: root.icon
                size: 28
                color: Theme.colors.expense
            }
        }
        Item { width: 1; height: 16 }
        AppText {
            objectName: "confirmTitle"
            width: parent.width
            text: root.title
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 18
            weight: Font.Bold
        }
        Item { width: 1; height: 8 }
        AppText {
            objectName: "confirmMessage"
            width: parent.width
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            role: "textSecondary"
            size: 14
            lineHeight: 1.3
        }
        Item { width: 1; height: 24 }
        Row {
            width: parent.width
            spacing: 12
            AppButton {
                objectName: "confirmCancel"
                width: (parent.width - parent.spacing) / 2
                kind: "primary"
                text: root.cancelLabel
                fontSize: 15
                onClicked: Navigator.close(root, false)
            }
            AppButton {
                objectName: "confirmAccept"
                width: (parent.width - parent.spacing) / 2
                kind: "outlined"
                accent: Theme.colors.expense
                text: root.confirmLabel
                fontSize: 15
                onClicked: Navigator.close(root, true)
            }
        }
    }
}
