import QtQuick
import Fenvaro

// One category pill of the history's chip row.
Rectangle {
    id: pill
    property string label
    property int glyph: 0
    property color tint: Theme.colors.primary
    property bool selected: false
    signal tapped()

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    height: 36
    width: content.implicitWidth + 28
    radius: 18
    color: selected ? Theme.alpha(tint, 0.12) : Theme.colors.surface
    border.width: selected ? 1.5 : 1
    border.color: selected ? tint : Theme.colors.border
    Behavior on color { ColorAnimation { duration: 150 } }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: pill.glyph
            size: 16
            color: pill.selected ? Theme.markOn(pill.tint, Theme.colors.surface) : Theme.colors.textSecondary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label
            size: 14
            weight: pill.selected ? Font.Bold : Font.Medium
            role: pill.selected ? "textPrimary" : "textSecondary"
        }
    }
    TapHandler { onTapped: pill.tapped() }
}
