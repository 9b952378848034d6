import QtQuick
import Fenvaro

// A full page pushed over what is below. An opaque page (the default) slides
// in from the right over the background colour. A transparent one
// (options.opaque false) lies over a backdrop (options.barrierColor, black at
// 54 % unless given) through which what is below stays visible: the backdrop
// fades in and out over options.duration ms (300 unless given), while the
// page itself shows and hides at once. Taps on either never reach below.
NavEntryBase {
    id: entry
    contentParent: page
    dismissible: true

    readonly property bool opaque: options.opaque === undefined ? true : !!options.opaque

    // Keeps clicks and wheel turns from reaching what is below the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        id: backdrop
        objectName: "navPageBackdrop"
        anchors.fill: parent
        visible: !entry.opaque
        color: entry.options.barrierColor !== undefined ? entry.options.barrierColor : Qt.rgba(0, 0, 0, 0.54)
        opacity: entry._shown
    }

    Rectangle {
        id: page
        width: entry.width
        height: entry.height
        color: entry.opaque ? Theme.colors.background : "transparent"
        x: entry.opaque ? entry.width * entry._offset : 0
        opacity: entry.opaque ? 1 - entry._offset * 0.3 : 1
        visible: entry.opaque || !entry.closing
    }

    property real _offset: 1
    property real _shown: 0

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
    NumberAnimation {
        id: fadeIn
        target: entry
        property: "_shown"
        from: 0
        to: 1
        duration: entry.options.duration !== undefined ? entry.options.duration : 300
    }
    NumberAnimation {
        id: fadeOut
        target: entry
        property: "_shown"
        to: 0
        duration: fadeIn.duration
        onFinished: entry.finished()
    }

    function start() {
        if (opaque)
            enter.start()
        else
            fadeIn.start()
    }
    function exit() {
        if (opaque) {
            enter.stop()
            leave.start()
        } else {
            fadeIn.stop()
            fadeOut.start()
        }
    }
}
