import QtQuick
import Fenvaro

// A rounded progress bar over `border` at 50 %. `pulses`: the fill breathes
// between half and full opacity and a red shimmer crosses it every 1.5 s
// (a budget at its warning line). `sweeps`: a light band crosses it every
// 1.5 s (a reached goal). Either runs only while the bar is shown.
Item {
    id: bar
    property real value: 0
    property color fillColor: Theme.colors.primary
    property bool pulses: false
    property bool sweeps: false
    readonly property bool animating: pulse.running || bandRun.running

    implicitHeight: 8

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
        }
        Rectangle {
            id: band
            visible: bandRun.running
            width: Math.max(24, bar.width * 0.3)
            height: parent.height
            x: -width
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: bar.pulses ? "#00F43F5E" : Qt.rgba(1, 1, 1, 0.10) }
                GradientStop { position: 0.5; color: bar.pulses ? "#40F43F5E" : Qt.rgba(1, 1, 1, 0.25) }
                GradientStop { position: 1.0; color: bar.pulses ? "#00F43F5E" : Qt.rgba(1, 1, 1, 0.10) }
            }
        }
    }

    SequentialAnimation {
        id: pulse
        running: bar.pulses && bar.visible && fillBox.width > 0
        loops: Animation.Infinite
        NumberAnimation { target: fill; property: "opacity"; from: 0.5; to: 1.0; duration: 1000 }
        NumberAnimation { target: fill; property: "opacity"; from: 1.0; to: 0.5; duration: 1000 }
        onRunningChanged: if (!running) fill.opacity = 1
    }
    NumberAnimation {
        id: bandRun
        target: band
        property: "x"
        from: -band.width
        to: fillBox.width
        duration: 1500
        loops: Animation.Infinite
        running: (bar.pulses || bar.sweeps) && bar.visible && fillBox.width > 0
    }
}
