import QtQuick
import Fenvaro

// One row of the profile menu: an icon on a tile, the title and a chevron;
// the whole card responds to a tap.
Rectangle {
    id: row
    property int iconCodePoint: 0
    property string title
    signal tapped()

    implicitHeight: 64
    color: area.containsMouse ? Theme.alpha(Theme.colors.border, 0.5) : Theme.colors.surface
    radius: 14
    border.width: 1
    border.color: Theme.colors.border

    Rectangle {
        id: tile
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 10
        color: Theme.colors.border
        AppIcon {
            anchors.centerIn: parent
            codePoint: row.iconCodePoint
            size: 18
            color: Theme.colors.primary
        }
    }
    AppText {
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        size: 13.5
        weight: Font.DemiBold
        elide: Text.ElideRight
    }
    AppIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        codePoint: Icons.chevronRight
        size: 18
        color: Theme.colors.textSecondary
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
}
