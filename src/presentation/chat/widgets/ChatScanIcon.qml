import QtQuick
import Fenvaro

// A receipt tile with a glowing scan line that sweeps down and up.
Item {
    id: root
    property color color: Theme.colors.primary
    width: 28
    height: 28
    clip: true
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.alpha(root.color, 0.08)
    }
    AppIcon {
        anchors.centerIn: parent
        codePoint: Icons.receipt
        size: 18
        color: root.color
    }
    Item {
        id: line
        width: parent.width
        height: 2
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: 6
            radius: 3
            color: Theme.alpha(root.color, 0.3)
        }
        Rectangle {
            anchors.fill: parent
            color: root.color
        }
        // Down from 2 to 24 in 1.1 s and back, easing in and out.
        readonly property real leg: Math.abs(1 - clock.time % 2200 / 1100)
        y: 2 + 22 * (1 + Math.cos(Math.PI * leg)) / 2
        EndlessClock {
            id: clock
            running: true
        }
    }
}
