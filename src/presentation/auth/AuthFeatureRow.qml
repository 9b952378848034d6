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
        AppText {
            width: parent.width
            text: row.title
            size: 15
            weight: Font.Bold
            elide: Text.ElideRight
        }
        AppText {
            width: parent.width
            text: row.subtitle
            wrapMode: Text.WordWrap
            role: "textSecondary"
            size: 13
        }
    }
}
