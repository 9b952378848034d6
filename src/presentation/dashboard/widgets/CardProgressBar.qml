import QtQuick
import Fenvaro

// A rounded progress bar over `border` at 50 %. `pulses`: the fill breathes
// between half and full opacity and a red shimmer crosses it every 1.5 s
// (a budget at its warning line). `sweeps`: a light band crosses it every
// 1.5 s (a reached goal). Either runs only while the bar is shown in the
// active window.
Item {
    id: bar
    property real value: 0
    property color fillColor: Theme.colors.primary
    property bool pulses: false
    property bool sweeps: false
    readonly property bool animating: clock.active

    implicitHeight: 8

    EndlessClock {
        id: clock
        running: (bar.pulses || bar.sweeps) && fillBox.width > 0
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(Theme.colors.border, 0.5)
    }
    Item {
        id: fillBox
        width: bar.width * Math.max(0, Math.min(1, bar.value))
        height: bar.height
        clip: true
        Rectangle {
            id: fill
            anchors.fill: parent
            radius: height / 2
            color: bar.fillColor
            // From half to full opacity in a second and back.
            opacity: bar.pulses && clock.active ? 1 - 0.5 * Math.abs(1 - (clock.time % 2000) / 1000) : 1
        }
        Rectangle {
            id: band
            visible: clock.active
            width: Math.max(24, bar.width * 0.3)
            height: parent.height
            // Across the fill every 1.5 s.
            x: -width + (fillBox.width + width) * (clock.time % 1500) / 1500
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: bar.pulses ? "#00F43F5E" : Qt.rgba(1, 1, 1, 0.10) }
                GradientStop { position: 0.5; color: bar.pulses ? "#40F43F5E" : Qt.rgba(1, 1, 1, 0.25) }
                GradientStop { position: 1.0; color: bar.pulses ? "#00F43F5E" : Qt.rgba(1, 1, 1, 0.10) }
            }
        }
    }
}
