pragma Singleton
import QtQuick

// AppDatePicker.show({ firstDate, lastDate, initialDate, accent, accentText,
// title, confirmLabel }, onResult): onResult(Date) or undefined on cancel.
// AppDatePicker.showRange({ firstDate, lastDate, initialStart, initialEnd, lightScheme, ... },
// onResult): onResult({ start, end }) or undefined on cancel.
QtObject {
    // Made on first use: a singleton naming the module's own types at load
    // time would make the module import itself in a cycle.
    property Component _view: null
    function _component() {
        if (!_view)
            _view = Qt.createComponent(Qt.resolvedUrl("DatePickerView.qml"))
        return _view
    }

    function show(args, onResult) {
        var props = Object.assign({}, args || {})
        props.rangeMode = false
        return Navigator.openDialog(_component(), props, onResult, { "barrierDismissible": true })
    }

    function showRange(args, onResult) {
        var a = args || {}
        var props = Object.assign({}, a)
        delete props.initialStart
        props.initialDate = a.initialStart
        props.rangeMode = true
        return Navigator.openDialog(_component(), props, onResult, { "barrierDismissible": true })
    }
}
