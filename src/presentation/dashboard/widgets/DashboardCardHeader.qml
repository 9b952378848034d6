import QtQuick
import QtQuick.Layouts
import Fenvaro

// The head of a dashboard card: its glyph on a primary tint, the title, and
// the "Kelola" text button at the right.
// Where the title would shrink below 12 pixels beside the button, the
// button goes under it and the title wraps.
GridLayout {
    id: root
    property int glyph: 0
    property string title
    property string manageName: ""
    signal manage()
    readonly property bool stacked: WidgetRules.shrinksBelow(width - 40 - 72 - 2 * columnSpacing,
                                                             titleText.implicitWidth, titleText.size, 12)

    columns: stacked ? 2 : 3
    columnSpacing: 12
    rowSpacing: 0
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
        id: titleText
        Layout.fillWidth: true
        text: root.title
        size: 17
        weight: Font.Bold
        wrapMode: root.stacked ? Text.WordWrap : Text.NoWrap
        elide: Text.ElideRight
    }
    AppButton {
        objectName: root.manageName
        Layout.columnSpan: root.stacked ? 2 : 1
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        kind: "text"
        text: "Kelola"
        fontSize: 14
        implicitHeight: 36
        implicitWidth: 72
        onClicked: root.manage()
    }
}
