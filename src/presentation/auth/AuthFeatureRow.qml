import QtQuick
import Fenvaro

// One line of the brand panel: a tinted icon tile, a bold title and its subtitle.
Row {
    id: row
    property int iconCodePoint: 0
    property string title
    property string subtitle
    spacing: 14

    Rectangle {
        width: 44
        height: 44
        radius: 12
        color: Theme.alpha(Theme.colors.primary, 0.12)
        AppIcon {
            anchors.centerIn: parent
            codePoint: row.iconCodePoint
            size: 22
            color: Theme.colors.primary
        }
    }
    Column {
        width: row.width - 58
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            color: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: row.subtitle
            wrapMode: Text.WordWrap
            color: Theme.colors.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
