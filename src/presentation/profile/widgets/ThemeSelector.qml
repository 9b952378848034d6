pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// Chooses the theme mode: "Sistem", "Terang", "Gelap". The thumb follows the
// mode the holder publishes, never the tap; a tap calls the holder even for
// the segment already chosen.
Item {
    id: root
    objectName: "themeSelector"
    // "system", "light" or "dark", as the holder publishes it.
    property string mode: "system"
    readonly property var modes: ["system", "light", "dark"]
    readonly property int selectedIndex: Math.max(0, modes.indexOf(mode))
    // -1, 0 or +1 over the track (left edge, centre, right edge).
    readonly property real alignment: selectedIndex - 1

    implicitHeight: 48

    Rectangle {
        id: track
        anchors.fill: parent
        radius: 12
        color: Theme.colors.border
    }
    Item {
        id: thumbHost
        anchors.fill: parent
        anchors.margins: 4
        property real alignment: root.alignment
        Behavior on alignment { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        // The thumb's soft shadow, 2 pixels down.
        SoftGlow {
            x: thumb.x
            y: thumb.y + 2
            width: thumb.width
            height: thumb.height
            glowRadius: 4
            spread: 0
            cornerRadius: thumb.radius + glowRadius
            color: Qt.rgba(0, 0, 0, 0.06)
        }
        Rectangle {
            id: thumb
            objectName: "themeThumb"
            readonly property real alignment: thumbHost.alignment
            width: root.width / 3 - 8
            height: parent.height
            x: (parent.width - width) * (alignment + 1) / 2
            radius: 8
            color: Theme.colors.surface
        }
    }
    Row {
        anchors.fill: parent
        Repeater {
            model: [
                { "mode": "system", "label": "Sistem", "glyph": Icons.smartphone },
                { "mode": "light", "label": "Terang", "glyph": Icons.sun },
                { "mode": "dark", "label": "Gelap", "glyph": Icons.moon }
            ]
            delegate: Item {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: root.selectedIndex === index
                objectName: "themeSegment_" + modelData.mode
                width: root.width / 3
                height: root.height
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: segment.modelData.glyph
                        size: 16
                        color: segment.selected ? Theme.colors.primary : Theme.colors.textSecondary
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        size: 13
                        weight: segment.selected ? Font.Bold : Font.Normal
                        role: segment.selected ? "textPrimary" : "textSecondary"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: ThemeNotifier.setThemeMode(segment.modelData.mode)
                }
            }
        }
    }
}
