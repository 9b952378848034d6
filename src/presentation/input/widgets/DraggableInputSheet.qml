import QtQuick
import Fenvaro

// The phone host of the hub: a sheet that begins `topOffset` below the top
// of the screen, with rounded top corners, around its child (the hub).
Item {
    id: sheet
    objectName: "draggableInputSheet"
    property real topOffset: 56
    default property alias child: body.data

    // The sheet reaches from topOffset to the bottom of the window.
    implicitHeight: Math.max(0, Window.height - topOffset)

    // The surface: rounded at the top only (the square patch covers the
    // lower corners).
    Rectangle {
        anchors.fill: parent
        radius: 32
        color: Theme.colors.background
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 32
        color: Theme.colors.background
    }
    Item {
        id: body
        anchors.fill: parent
    }
}
