import QtQuick
import Fenvaro

// The look of an assistant message with an avatar, for the rows that end
// the list while the page waits.
Item {
    id: root
    property real maxWidth: 300
    property int icon: Icons.bot
    default property alias content: box.data

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 12

    Row {
        id: row
        spacing: 8
        Rectangle {
            width: 32
            height: 32
            radius: 16
            color: Theme.colors.surface
            border.color: Theme.colors.border
            border.width: 1
            anchors.bottom: parent.bottom
            AppIcon {
                anchors.centerIn: parent
                codePoint: root.icon
                size: 16
                color: Theme.colors.primary
            }
        }
        Item {
            width: Math.min(root.maxWidth, box.childrenRect.width + 32)
            height: box.childrenRect.height + 24
            ChatBubbleShape {
                y: 2
                anchors.fill: undefined
                width: parent.width
                height: parent.height
                fillColor: Qt.rgba(0, 0, 0, 0.03)
            }
            ChatBubbleShape {
                anchors.fill: parent
                fillColor: Theme.colors.surface
                strokeColor: Theme.colors.border
                strokeWidth: 1
            }
            Item {
                id: box
                x: 16
                y: 12
                width: parent.width - 32
                height: childrenRect.height
            }
        }
    }
}
