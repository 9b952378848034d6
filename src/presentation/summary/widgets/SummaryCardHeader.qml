import QtQuick
import Fenvaro

// The head above a summary card: its glyph on a tint of `tint` and the title.
Row {
    id: root
    property int glyph: 0
    property string title
    property color tint: Theme.colors.primary

    spacing: 12
    Rectangle {
        width: 40
        height: 40
        radius: 12
        color: Theme.alpha(root.tint, 0.1)
        AppIcon {
            anchors.centerIn: parent
            codePoint: root.glyph
            size: 20
            color: root.tint
        }
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 52
        text: root.title
        size: 17
        weight: Font.Bold
        // Two lines where one is too short, shrunk where a word alone is wider.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
