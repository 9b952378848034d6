pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The busy indicator: four dots turning around their centre.
Item {
    id: root
    property color color: Theme.onPrimary
    property real size: 24
    property real dotSize: size / 4.5
    implicitWidth: size
    implicitHeight: size

    Item {
        id: spinner
        anchors.centerIn: parent
        width: root.size
        height: root.size
        Repeater {
            model: 4
            Rectangle {
                required property int index
                width: root.dotSize * (1 - index * 0.12)
                height: width
                radius: width / 2
                color: root.color
                opacity: 1 - index * 0.18
                x: spinner.width / 2 + Math.cos(index * Math.PI / 2) * (root.size / 2 - root.dotSize / 2) - width / 2
                y: spinner.height / 2 + Math.sin(index * Math.PI / 2) * (root.size / 2 - root.dotSize / 2) - height / 2
            }
        }
        // One turn a second while shown in the active window.
        rotation: clock.time % 1000 * 0.36
        EndlessClock {
            id: clock
            running: true
        }
    }
}
