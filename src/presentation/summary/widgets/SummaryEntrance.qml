import QtQuick
import Fenvaro

// Holds one summary card and brings it in when made: a linear fade over
// 300 ms while it rises from a tenth of its height, after `delay`.
Item {
    id: root
    property int delay: 0
    default property alias content: holder.data
    readonly property bool settled: !intro.running

    implicitHeight: holder.childrenRect.height
    height: implicitHeight
    opacity: 0

    // No binding on the shift: an animation does not end a binding, so one
    // on the height would move the card down again whenever it grows or
    // shrinks. Until the rise starts the card is not shown.
    Item {
        id: holder
        width: root.width
        height: childrenRect.height
        transform: Translate { id: shift }
    }

    SequentialAnimation {
        id: intro
        running: true
        PauseAnimation { duration: root.delay }
        ParallelAnimation {
            NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.Linear }
            NumberAnimation {
                target: shift; property: "y"; from: root.height / 10; to: 0; duration: 300
                easing.type: Easing.Linear
            }
        }
    }
}
