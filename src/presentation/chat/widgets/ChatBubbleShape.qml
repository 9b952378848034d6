import QtQuick

// A rounded box whose bottom corner on one side is rounded less: a chat
// bubble's outline (user: bottom right, assistant: bottom left). Drawn with
// plain rectangles: the box, a small patch with the tighter corner over the
// round one, and two strips that hide the patch's inner edges.
Item {
    id: root
    property color fillColor: "white"
    property color strokeColor: "transparent"
    property real strokeWidth: 0
    property real radius: 16
    property real tailRadius: 4
    property bool tailRight: false

    readonly property real _stroke: strokeWidth > 0 ? strokeWidth : 0

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.fillColor
        border.color: root.strokeColor
        border.width: root._stroke
    }
    Rectangle {
        id: patch
        width: root.radius
        height: root.radius
        x: root.tailRight ? root.width - width : 0
        y: root.height - height
        radius: root.tailRadius
        color: root.fillColor
        border.color: root.strokeColor
        border.width: root._stroke
    }
    // The patch's top edge and its edge towards the middle are inside the box.
    Rectangle {
        visible: root._stroke > 0
        x: root.tailRight ? patch.x : patch.x + root._stroke
        y: patch.y
        width: patch.width - root._stroke
        height: root._stroke
        color: root.fillColor
    }
    Rectangle {
        visible: root._stroke > 0
        x: root.tailRight ? patch.x : patch.x + patch.width - root._stroke
        y: patch.y
        width: root._stroke
        height: patch.height - root._stroke
        color: root.fillColor
    }
}
