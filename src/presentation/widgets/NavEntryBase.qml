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

    // A closing entry takes no more input: through its exit the presses,
    // wheel turns and keys meant for it end here, above everything it holds,
    // so a second click on a button that has just saved saves nothing again.
    MouseArea {
        id: closingShield
        objectName: "navEntryClosingShield"
        anchors.fill: parent
        z: 1000
        visible: entry.closing
        enabled: visible
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
        Keys.onPressed: (event) => event.accepted = true
        Keys.onReleased: (event) => event.accepted = true
    }

    // Whether the keyboard focus lies inside this entry.
    function _holdsFocus() {
        var w = entry.Window.window
        for (var p = w ? w.activeFocusItem : null; p; p = p.parent) {
            if (p === entry)
                return true
        }
        return false
    }

    // Answers the opener at once, then plays the exit.
    function close(result) {
        if (closing)
            return
        // Typing into a field of the entry ends with it; an entry above it
        // keeps its focus.
        var hadFocus = _holdsFocus()
        closing = true
        if (hadFocus)
            closingShield.forceActiveFocus()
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
