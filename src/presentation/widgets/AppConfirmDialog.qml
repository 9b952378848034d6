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
        return Navigator.openDialog(_component(), {
            "title": args.title,
            "message": args.message,
            "confirmLabel": args.confirmLabel,
            "icon": args.icon !== undefined ? args.icon : 0xF10D
        }, onResult, { "barrierDismissible": true })
    }
}
