import QtQuick
import Fenvaro

// The frame of the profile tab's cards: surface, border, radius 20, inset
// 16, a header of an 18-pixel icon and a bold title, then the content.
Rectangle {
    id: card
    property int iconCodePoint: 0
    property string title
    property real contentSpacing: 16
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 32
    color: Theme.colors.surface
    radius: 20
    border.width: 1
    border.color: Theme.colors.border

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: card.contentSpacing
        Row {
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: card.iconCodePoint
                size: 18
                color: Theme.colors.primary
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                size: 14
                weight: Font.Bold
            }
        }
        Column {
            id: body
            width: parent.width
        }
    }
}
