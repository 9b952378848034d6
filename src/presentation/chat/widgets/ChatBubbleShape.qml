import QtQuick
import QtQuick.Shapes

// A rounded box whose bottom corner on one side is rounded less: a chat
// bubble's outline (user: bottom right, assistant: bottom left).
Shape {
    id: root
    property color fillColor: "white"
    property color strokeColor: "transparent"
    property real strokeWidth: 0
    property real radius: 16
    property real tailRadius: 4
    property bool tailRight: false

    readonly property real rbl: tailRight ? radius : tailRadius
    readonly property real rbr: tailRight ? tailRadius : radius
    readonly property real h: strokeWidth / 2

    // Smooth edges: the shape is drawn multisampled into its own layer.
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        fillColor: root.fillColor
        strokeColor: root.strokeColor
        strokeWidth: root.strokeWidth > 0 ? root.strokeWidth : -1
        startX: root.radius + root.h
        startY: root.h
        PathLine { x: root.width - root.radius - root.h; y: root.h }
        PathArc { x: root.width - root.h; y: root.radius + root.h; radiusX: root.radius; radiusY: root.radius }
        PathLine { x: root.width - root.h; y: root.height - root.rbr - root.h }
        PathArc { x: root.width - root.rbr - root.h; y: root.height - root.h; radiusX: root.rbr; radiusY: root.rbr }
        PathLine { x: root.rbl + root.h; y: root.height - root.h }
        PathArc { x: root.h; y: root.height - root.rbl - root.h; radiusX: root.rbl; radiusY: root.rbl }
        PathLine { x: root.h; y: root.radius + root.h }
        PathArc { x: root.radius + root.h; y: root.h; radiusX: root.radius; radiusY: root.radius }
    }
}
