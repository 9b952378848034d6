import QtQuick
import Fenvaro

// What every navigator entry shares: its content, its one answer, and the
// closing that plays the exit before the entry goes away.
Item {
    id: entry
    anchors.fill: parent

    readonly property bool isNavEntry: true
    property var resultCallback: null
    property var options: ({})
    property Item content: null
    property Item contentParent: null
    property bool closing: false
    // Whether Escape and the barrier dismiss it.
    property bool dismissible: options.barrierDismissible === undefined ? true : !!options.barrierDismissible

    signal closed()
    signal finished()

    // Ends every press on the entry here. A control built on a TapHandler
    // marks the press handled while only taking a passive grab, so the items
    // below (the barrier's MouseArea) never see it, yet the pointer handlers
    // below still do and fire on the release: the page's TapHandlers, the
    // buttons of a sheet underneath. This one sits under everything the entry
    // holds and takes the press exclusively when nothing else has, which keeps
    // those handlers out; it answers nothing and gives way to any drag or flick.
    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
    }

    // Answers the opener at once, then plays the exit.
    function close(result) {
        if (closing)
            return
        closing = true
        var cb = resultCallback
        resultCallback = null
        closed()
        if (typeof cb === "function")
            cb(result)
        exit()
    }

    function start() {}
    function exit() { finished() }
}
