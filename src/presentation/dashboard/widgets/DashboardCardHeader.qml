import QtQuick
import QtQuick.Layouts
import Fenvaro

// The head of a dashboard card: its glyph on a primary tint, the title, and
// the "Kelola" text button at the right.
RowLayout {
    id: root
    property int glyph: 0
    property string title
    property string manageName: ""
    signal manage()

    spacing: 12
    Rectangle {
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        radius: 12
        color: Theme.alpha(Theme.colors.primary, 0.1)
        AppIcon {
            anchors.centerIn: parent
            codePoint: root.glyph
            size: 20
            color: Theme.colors.primary
        }
    }
    AppText {
        Layout.fillWidth: true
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
    AppButton {
        objectName: root.manageName
        kind: "text"
        text: "Kelola"
        fontSize: 14
        implicitHeight: 36
        implicitWidth: 72
        onClicked: root.manage()
    }
}
