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
