pragma Singleton
import QtQuick

// AppFormSheet.show(title, formComponent, props, onResult): opens the form
// inside AppFormBottomSheet as a modal sheet that may take the full height.
// The form closes it with its value through Navigator.close(form, value);
// onResult gets that value, or undefined when the sheet was dismissed.
QtObject {
    // Made on first use: a singleton naming the module's own types at load
    // time would make the module import itself in a cycle.
    property Component _frame: null
    function _component() {
        if (!_frame)
            _frame = Qt.createComponent(Qt.resolvedUrl("AppFormBottomSheet.qml"))
        return _frame
    }

    function show(title, formComponent, props, onResult, options) {
        var entry = Navigator.openSheet(_component(), { "title": title }, onResult, options || {})
        if (!entry)
            return null
        var comp = (typeof formComponent === "string") ? Qt.createComponent(formComponent) : formComponent
        var form = comp ? comp.createObject(entry.content.formParent, props || {}) : null
        if (!form) {
            console.warn("AppFormSheet: the form could not be created", comp ? comp.errorString() : "")
            entry.close(undefined)
            return null
        }
        if (form.width !== undefined)
            form.width = Qt.binding(function () { return entry.content.formParent.width })
        return entry
    }
}
