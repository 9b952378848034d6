import QtQuick
import Fenvaro

// A modal bottom sheet. Its content draws its own surface and decides its
// height, up to the full height; a drag down past the threshold, the barrier
// and Escape dismiss it (options.onDragDismiss replaces the drag's dismissal).
// options.enterDuration, exitDuration, enterEasing and exitEasing replace the
// slide's timing; options.barrierLabel names the barrier for accessibility.
NavEntryBase {
    id: entry
    contentParent: holder
    property bool draggable: options.draggable === undefined ? true : !!options.draggable
    property real maxWidth: options.maxWidth !== undefined ? options.maxWidth : 640

    Rectangle {
        id: barrier
        objectName: "sheetBarrier"
        anchors.fill: parent
        color: entry.options.barrierColor !== undefined ? entry.options.barrierColor : Qt.rgba(0, 0, 0, 0.54)
        opacity: entry._shown
        readonly property string label: entry.options.barrierLabel !== undefined ? entry.options.barrierLabel : ""
        Accessible.role: Accessible.Button
        Accessible.name: label
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            // Presses on the sheet that no control takes fall through to
            // here: only one that began and ended outside the content dismisses.
            property bool pressedOutside: false
            onPressed: (mouse) => pressedOutside = !entry._onContent(mouse.x, mouse.y)
            onClicked: (mouse) => {
                if (entry.dismissible && pressedOutside && !entry._onContent(mouse.x, mouse.y))
                    entry.close(undefined)
            }
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    // Whether a point of the entry lies on the sheet.
    function _onContent(x, y) {
        if (!content)
            return false
        var p = content.mapFromItem(entry, x, y)
        return p.x >= 0 && p.y >= 0 && p.x < content.width && p.y < content.height
    }

    // Exactly the sheet's own area, so taps beside it reach the barrier.
    Item {
        id: holder
        width: Math.min(entry.width, entry.maxWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        height: entry.content ? Math.min(entry.content.implicitHeight, entry.height) : 0

        readonly property real sheetHeight: height
        // Slides with the entry animation and follows the finger while dragged.
        transform: Translate {
            y: (1 - entry._shown) * holder.sheetHeight + entry._drag
        }

        DragHandler {
            id: drag
            enabled: entry.draggable && !entry.closing
            target: null
            xAxis.enabled: false
            onTranslationChanged: entry._drag = Math.max(0, translation.y)
            onActiveChanged: {
                if (active) {
                    settle.stop()
                    return
                }
                if (WidgetRules.sheetDismissesAt(entry._drag, holder.sheetHeight, centroid.velocity.y))
                    entry._dragDismiss()
                else
                    settle.start()
            }
        }
    }

    property real _shown: 0
    property real _drag: 0

    // A drag down past the threshold: the opener's own way of closing when
    // it gave one (options.onDragDismiss(entry)), else a dismissal.
    function _dragDismiss() {
        if (typeof options.onDragDismiss === "function")
            options.onDragDismiss(entry)
        else
            entry.close(undefined)
    }

    onContentChanged: {
        if (content) {
            content.width = Qt.binding(() => holder.width)
            content.height = Qt.binding(() => holder.height)
        }
    }

    NumberAnimation {
        id: settle
        target: entry
        property: "_drag"
        to: 0
        duration: 200
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: enter
        target: entry
        property: "_shown"
        from: 0
        to: 1
        duration: entry.options.enterDuration !== undefined ? entry.options.enterDuration : 250
        easing.type: entry.options.enterEasing !== undefined ? entry.options.enterEasing : Easing.OutCubic
    }
    NumberAnimation {
        id: leave
        target: entry
        property: "_shown"
        to: 0
        duration: entry.options.exitDuration !== undefined ? entry.options.exitDuration : 200
        easing.type: entry.options.exitEasing !== undefined ? entry.options.exitEasing : Easing.InCubic
        onFinished: entry.finished()
    }

    function start() { enter.start() }
    function exit() {
        enter.stop()
        settle.stop()
        leave.start()
    }
}
