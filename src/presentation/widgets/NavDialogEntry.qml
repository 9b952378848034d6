import QtQuick
import Fenvaro

// A modal dialog centred over everything; the barrier dismisses it.
NavEntryBase {
    id: entry
    contentParent: holder

    Rectangle {
        id: barrier
        anchors.fill: parent
        color: entry.options.barrierColor !== undefined ? entry.options.barrierColor : Qt.rgba(0, 0, 0, 0.54)
        opacity: entry._shown
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            // Presses on the dialog that no control takes fall through to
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

    // Whether a point of the entry lies on the dialog's content.
    function _onContent(x, y) {
        if (!content)
            return false
        var p = content.mapFromItem(entry, x, y)
        return p.x >= 0 && p.y >= 0 && p.x < content.width && p.y < content.height
    }

    // The room a dialog may take; its content centres itself and decides its size.
    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: entry.options.insetX !== undefined ? entry.options.insetX : 40
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: entry.options.insetY !== undefined ? entry.options.insetY : 24
        anchors.bottomMargin: anchors.topMargin
        opacity: entry._shown
        scale: 0.92 + 0.08 * entry._shown
    }

    property real _shown: 0

    onContentChanged: {
        if (content)
            content.anchors.centerIn = holder
    }

    NumberAnimation {
        id: enter
        target: entry
        property: "_shown"
        from: 0
        to: 1
        duration: 180
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: leave
        target: entry
        property: "_shown"
        to: 0
        duration: 140
        onFinished: entry.finished()
    }

    function start() { enter.start() }
    function exit() {
        enter.stop()
        leave.start()
    }
}
