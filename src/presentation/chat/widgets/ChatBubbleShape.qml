import QtQuick

// A rounded box whose bottom corner on one side is rounded less: a chat
// bubble's outline (user: bottom right, assistant: bottom left). Drawn with
// plain rectangles: the box, and over its round corner the tighter one.
Item {
    id: root
    property color fillColor: "white"
    property color strokeColor: "transparent"
    property real strokeWidth: 0
    property real radius: 16
    property real tailRadius: 4
    property bool tailRight: false

    readonly property real _stroke: strokeWidth > 0 ? strokeWidth : 0
    // The tighter corner lies over the box's own: a see-through fill drawn
    // twice there would come out darker. Such a shape (a shadow) is drawn
    // opaque into a layer that is then laid on with the fill's alpha.
    readonly property bool _seeThrough: fillColor.a < 1 && _stroke === 0
    readonly property color _fill: _seeThrough ? Qt.rgba(fillColor.r, fillColor.g, fillColor.b, 1) : fillColor
    layer.enabled: _seeThrough
    opacity: _seeThrough ? fillColor.a : 1

    // Both boxes on whole pixels: at a size between pixels the two would
    // round their bottom edges to different rows.
    Item {
        id: box
        width: Math.round(root.width)
        height: Math.round(root.height)

        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: root._fill
            border.color: root.strokeColor
            border.width: root._stroke
        }
        // The tighter corner: only this corner of a larger box shows through a
        // clip of the round corner's size, so its straight edges continue the
        // box's own and nothing of its other corners is drawn.
        Item {
            width: root.radius
            height: root.radius
            x: root.tailRight ? box.width - width : 0
            y: box.height - height
            clip: true
            Rectangle {
                width: root.radius * 2
                height: root.radius * 2
                x: root.tailRight ? parent.width - width : 0
                y: parent.height - height
                radius: root.tailRadius
                color: root._fill
                border.color: root.strokeColor
                border.width: root._stroke
            }
        }
    }
}
