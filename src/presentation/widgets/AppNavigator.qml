import QtQuick
import Fenvaro

// The root of the window's content: the main layout as its children, then
// every pushed page, dialog and sheet in the order opened, then floating
// menus, then the toast above all.
Item {
    id: root
    default property alias content: base.data
    readonly property int depth: _depth
    readonly property Item overlayLayer: overlay
    property int _depth: 0

    anchors.fill: parent

    Item {
        id: base
        anchors.fill: parent
    }
    // While a light sign-in frame is shown, what opens above it is light too.
    Item {
        id: stack
        anchors.fill: parent
        Theme.forceLight: Navigator.lightFrameShown
    }
    Item {
        id: overlay
        anchors.fill: parent
        Theme.forceLight: Navigator.lightFrameShown
    }
    ToastHost {
        anchors.fill: parent
        Theme.forceLight: Navigator.lightFrameShown
    }

    Component {
        id: pageEntry
        NavPageEntry {}
    }
    Component {
        id: dialogEntry
        NavDialogEntry {}
    }
    Component {
        id: sheetEntry
        NavSheetEntry {}
    }

    // The keyboard focus follows what is shown and what is on top.
    KeyboardFocusRule {
        id: focusRule
        home: root
        entryLayer: stack
    }

    Shortcut {
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        enabled: root._depth > 0
        onActivated: root.dismissTop()
    }

    function open(kind, component, props, onResult, options) {
        // Anything but a Component is an address: a string, or a url value
        // (what Qt.resolvedUrl hands back, which is no JavaScript string).
        var comp = (component && typeof component.createObject === "function")
                ? component : Qt.createComponent(String(component))
        if (!comp || comp.status === Component.Error) {
            console.warn("Navigator: cannot open", comp ? comp.errorString() : component)
            return null
        }
        var entryComp = kind === "page" ? pageEntry : (kind === "dialog" ? dialogEntry : sheetEntry)
        var entry = entryComp.createObject(stack, {
            "resultCallback": onResult || null,
            "options": options || {}
        })
        var item = comp.createObject(entry.contentParent, props || {})
        if (!item) {
            console.warn("Navigator: the content could not be created")
            entry.destroy()
            return null
        }
        entry.content = item
        entry.finished.connect(function () {
            root._depth = root._openEntries().length
            entry.destroy()
        })
        entry.closed.connect(function () {
            root._depth = root._openEntries().length
        })
        root._depth = root._openEntries().length
        entry.start()
        focusRule.entriesChanged()
        return entry
    }

    function _openEntries() {
        var list = []
        for (var i = 0; i < stack.children.length; ++i) {
            var e = stack.children[i]
            if (e.isNavEntry === true && !e.closing)
                list.push(e)
        }
        return list
    }

    function topEntry() {
        var list = _openEntries()
        return list.length > 0 ? list[list.length - 1] : null
    }

    function closeTop(result) {
        var e = topEntry()
        if (e)
            e.close(result)
    }

    function dismissTop() {
        var e = topEntry()
        if (e && e.dismissible)
            e.close(undefined)
    }

    // Dismisses every open entry, the top one first.
    function closeAll() {
        var list = _openEntries()
        for (var i = list.length - 1; i >= 0; --i)
            list[i].close(undefined)
    }

    Component.onCompleted: Navigator.host = root
    Component.onDestruction: {
        if (Navigator.host === root)
            Navigator.host = null
    }
}
