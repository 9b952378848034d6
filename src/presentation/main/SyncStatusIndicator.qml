import QtQuick
import Fenvaro

// A small badge: does the application reach the backend now? Watching the
// connection holder creates it, and with it the heartbeat.
Item {
    id: badge
    readonly property var connection: App.connectionProvider
    readonly property bool online: connection ? connection.online : true
    readonly property color green: "#4CAF50"
    readonly property color tone: online ? green : Theme.colors.textSecondary
    readonly property string tooltipText: online ? "Tersambung ke Cloud (Daring)" : "Mode Luring (Offline)"
    readonly property int glyph: online ? Icons.cloud : Icons.cloudOff

    width: 36
    height: 36

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.alpha(badge.tone, 0.12)
        Behavior on color {
            ColorAnimation { duration: 300 }
        }
    }

    // The glyph belongs to the state: a change swaps it with a scale
    // transition, the old one shrinking away while the new one grows in.
    AppIcon {
        id: onlineGlyph
        anchors.centerIn: parent
        codePoint: Icons.cloud
        size: 18
        color: badge.green
        scale: badge.online ? 1 : 0
        visible: scale > 0
        Behavior on scale {
            NumberAnimation { duration: 300 }
        }
    }
    AppIcon {
        id: offlineGlyph
        anchors.centerIn: parent
        codePoint: Icons.cloudOff
        size: 18
        color: Theme.colors.textSecondary
        scale: badge.online ? 0 : 1
        visible: scale > 0
        Behavior on scale {
            NumberAnimation { duration: 300 }
        }
    }

    HoverHandler {
        id: hover
    }
    AppToolTip {
        visible: hover.hovered
        text: badge.tooltipText
    }
}
