pragma Singleton
import QtQuick
import Fenvaro

// How the capture screens open and close on the root navigator.
QtObject {
    id: nav
    // The navigator entry of the open hub (dialog or sheet), if any.
    property var hubEntry: null

    // Opens the hub: a dialog on the desktop form, a draggable sheet on the
    // phone form, both on the root navigator; returns at once.
    function openInputHub(desktop, topOffset) {
        var barrier = Qt.rgba(0, 0, 0, 0.45)
        if (desktop) {
            hubEntry = Navigator.openDialog(Qt.resolvedUrl("InputHubDialog.qml").toString(), {}, null,
                                            { "insetX": 32, "insetY": 28, "barrierColor": barrier })
        } else {
            // Dragged down, the sheet closes the hub the way the hub's own
            // close control does.
            hubEntry = Navigator.openSheet(Qt.resolvedUrl("InputHubPhoneSheet.qml").toString(),
                                           { "topOffset": topOffset }, null,
                                           { "barrierColor": barrier, "draggable": true, "maxWidth": 1e6,
                                             "onDragDismiss": function (entry) { nav.closeInputHub(entry.content) } })
        }
        return hubEntry
    }

    // Closes the hub that holds `item`: its own dialog or sheet, never
    // whatever happens to be on top (a confirmation sheet opened above the
    // hub must stay). Without an open hub it does nothing.
    function closeInputHub(item) {
        var entry = item ? Navigator.entryOf(item) : null
        if (!entry)
            entry = hubEntry
        if (entry && !entry.closing)
            entry.close(undefined)
        if (entry === hubEntry)
            hubEntry = null
    }

    // Opens the confirmation sheet for one proposed transaction on the root
    // navigator; `onResult(saved)` gets true when the user saved it and
    // false when the sheet was cancelled or dismissed. The queue is the
    // caller's business.
    function showTransactionConfirmation(transaction, onResult) {
        var entry = Navigator.openSheet(Qt.resolvedUrl("widgets/TransactionConfirmationSheet.qml").toString(),
                                        { "transaction": transaction },
                                        function (result) {
                                            if (typeof onResult === "function")
                                                onResult(result === true)
                                        },
                                        { "barrierColor": Qt.rgba(0, 0, 0, 0.45) })
        if (!entry && typeof onResult === "function")
            onResult(false)
        return entry
    }
}
