pragma Singleton
import QtQuick

// AppDatePicker.show({ firstDate, lastDate, initialDate, accent, accentText,
// title, confirmLabel }, onResult): onResult(day) or undefined on cancel.
// AppDatePicker.showRange({ firstDate, lastDate, initialStart, initialEnd, lightScheme, ... },
// onResult): onResult({ start, end }) or undefined on cancel.
// Every day, given or answered, is a "yyyy-MM-dd" text of the local
// calendar (never a Date: a C++ QDate arrives as midnight UTC).
QtObject {
    // Made on first use: a singleton naming the module's own types at load
    // time would make the module import itself in a cycle.
    property Component _view: null
    function _component() {
        if (!_view)
            _view = Qt.createComponent(Qt.resolvedUrl("DatePickerView.qml"))
        return _view
    }

    // An absent day is left out rather than handed over as undefined.
    function _withoutEmptyDays(props) {
        for (const key of ["firstDate", "lastDate", "initialDate", "initialEnd"]) {
            if (props[key] === undefined || props[key] === null)
                delete props[key]
        }
        return props
    }

    function show(args, onResult) {
        var props = _withoutEmptyDays(Object.assign({}, args || {}))
        props.rangeMode = false
        return Navigator.openDialog(_component(), props, onResult, { "barrierDismissible": true })
    }

    function showRange(args, onResult) {
        var a = args || {}
        var props = Object.assign({}, a)
        delete props.initialStart
        props.initialDate = a.initialStart
        _withoutEmptyDays(props)
        props.rangeMode = true
        return Navigator.openDialog(_component(), props, onResult, { "barrierDismissible": true })
    }
}
