pragma Singleton
import QtQuick

// AppConfirmDialog.show({ title, message, confirmLabel, icon }, onResult):
// onResult(true) for the confirming button, false for "Batal", undefined
// when dismissed (a tap outside, Escape). Act only on exactly true.
QtObject {
    // Made on first use: a singleton naming the module's own types at load
    // time would make the module import itself in a cycle.
    property Component _view: null
    function _component() {
        if (!_view)
            _view = Qt.createComponent(Qt.resolvedUrl("ConfirmDialogView.qml"))
        return _view
    }

    function show(args, onResult) {
        const props = {
            "title": args.title,
            "message": args.message,
            "confirmLabel": args.confirmLabel
        }
        // Without an icon of its own the dialog shows its default, the alert sign.
        if (args.icon !== undefined)
            props.icon = args.icon
        return Navigator.openDialog(_component(), props, onResult, { "barrierDismissible": true })
    }
}
