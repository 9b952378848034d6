import QtQuick

// Fades its target in after `delay` ms, once, when created.
SequentialAnimation {
    id: root
    property Item target
    property int delay: 0
    property int duration: 400
    running: true
    PropertyAction { target: root.target; property: "opacity"; value: 0 }
    PauseAnimation { duration: root.delay }
    NumberAnimation { target: root.target; property: "opacity"; to: 1; duration: root.duration; easing.type: Easing.OutCubic }
}
