import QtQuick
import Fenvaro

// Lets a mouse wheel, which turns vertically, scroll a horizontal strip.
// Wrap the strip and name it in `flickable`; a vertical turn moves it at once
// by the turn's distance within its range. The turn is not consumed.
Item {
    id: root
    property Flickable flickable: null
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        z: 1
        onWheel: (wheel) => {
            root.scrollBy(WidgetRules.wheelDelta(wheel.angleDelta.y, wheel.pixelDelta.y))
            wheel.accepted = false
        }
    }

    // Moves the strip by `delta` pixels; nothing without a strip or a delta.
    // Its range takes in the strip's margins at both ends.
    function scrollBy(delta) {
        if (flickable && delta !== 0)
            flickable.contentX = WidgetRules.wheelScrolledContentX(flickable, delta)
    }
}
