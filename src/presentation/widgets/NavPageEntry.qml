import QtQuick
import Fenvaro

// A full page pushed over what is below; it slides in from the right.
NavEntryBase {
    id: entry
    contentParent: page
    dismissible: true

    // Keeps clicks and wheel turns from reaching what is below the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        id: page
        width: entry.width
        height: entry.height
        color: Theme.colors.background
        x: entry.width * entry._offset
        opacity: 1 - entry._offset * 0.3
    }

    property real _offset: 1

    onContentChanged: {
        if (content) {
            content.width = Qt.binding(() => page.width)
            content.height = Qt.binding(() => page.height)
        }
    }

    NumberAnimation {
        id: enter
        target: entry
        property: "_offset"
        from: 1
        to: 0
        duration: 250
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: leave
        target: entry
        property: "_offset"
        to: 1
        duration: 200
        easing.type: Easing.InCubic
        onFinished: entry.finished()
    }

    function start() { enter.start() }
    function exit() {
        enter.stop()
        leave.start()
    }
}
