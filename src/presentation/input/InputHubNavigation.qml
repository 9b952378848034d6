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
            hubEntry = Navigator.openDialog(Qt.resolvedUrl("InputHubDialog.qml"), {}, null,
                                            { "insetX": 32, "insetY": 28, "barrierColor": barrier })
        } else {
            // The sheet drags itself by the hub's header and closes the hub
            // through closeInputHub; the entry only slides it in and out.
            hubEntry = Navigator.openSheet(Qt.resolvedUrl("InputHubPhoneSheet.qml"),
                                           { "topOffset": topOffset }, null,
                                           { "barrierColor": barrier, "draggable": false, "maxWidth": 1e6,
                                             "enterDuration": 280, "exitDuration": 280,
                                             "enterEasing": Easing.OutCubic, "exitEasing": Easing.InQuad,
                                             "barrierLabel": "Tutup catat transaksi" })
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

    // The drag scope of the phone sheet around `item`, or null (the desktop
    // dialog has none).
    function sheetScopeOf(item) {
        for (var p = item; p; p = p.parent) {
            if (p.isDraggableInputSheetScope === true)
                return p
        }
        return null
    }

    // Opens the category picker as a bottom sheet; `onSelected(name, glyph)`
    // runs once when the user picks a category, never on a close or on
    // "Kelola Kategori".
    function openCategoryPicker(isExpense, selectedCategory, onSelected) {
        return Navigator.openSheet(Qt.resolvedUrl("widgets/CategoryPickerSheet.qml"),
                                   { "isExpense": isExpense, "selectedCategory": selectedCategory },
                                   function (result) {
                                       if (result && typeof onSelected === "function")
                                           onSelected(result.name, result.glyph)
                                   })
    }

    // Opens the confirmation sheet for one proposed transaction on the root
    // navigator; `onResult(saved)` gets true when the user saved it and
    // false when the sheet was cancelled or dismissed. The queue is the
    // caller's business.
    function showTransactionConfirmation(transaction, onResult) {
        var entry = Navigator.openSheet(Qt.resolvedUrl("widgets/TransactionConfirmationSheet.qml"),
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
