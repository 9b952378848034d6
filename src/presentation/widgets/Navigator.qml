pragma Singleton
import QtQuick

// The one root navigator, reached from every screen. Pages, dialogs and
// sheets stack in the order they were opened; each answers its opener's
// `onResult` once, with the value it closed with, or undefined when it was
// dismissed (back, Escape, the barrier, a drag down).
QtObject {
    // The AppNavigator item in the window; it registers itself here.
    // Typed Item: naming AppNavigator here would make the two types depend on
    // each other; the members used below are AppNavigator's own.
    property Item host: null
    // How many entries are open.
    readonly property int depth: host ? host.depth : 0 // qmllint disable type
    // Where controls put floating menus (above the entries, below the toast).
    readonly property Item overlay: host ? host.overlayLayer : null // qmllint disable type

    // Pushes a full page. `component` is a Component or a URL.
    // options: { opaque: true, barrierColor, duration: 300 }: a page that is
    // not opaque lies over a fading backdrop through which the page below
    // stays visible (an image viewer over the chat).
    function push(component, props, onResult, options) {
        return _open("page", component, props, onResult, options)
    }
    // Opens a modal dialog centred over everything.
    // options: { barrierDismissible: true, barrierColor }
    function openDialog(component, props, onResult, options) {
        return _open("dialog", component, props, onResult, options)
    }
    // Opens a modal bottom sheet whose content decides its own height (up to
    // the full height) and draws its own surface.
    // options: { barrierDismissible: true, draggable: true, barrierColor, maxWidth: 640,
    //            onDragDismiss(entry): what a drag down does instead of dismissing }
    function openSheet(component, props, onResult, options) {
        return _open("sheet", component, props, onResult, options)
    }
    // Closes the top entry with `result`.
    function pop(result) {
        if (host)
            host.closeTop(result) // qmllint disable type
    }
    // Closes the top entry without a value, as Escape does.
    function dismissTop() {
        if (host)
            host.dismissTop() // qmllint disable type
    }
    // Dismisses every open entry (the user signed out).
    function closeAll() {
        if (host)
            host.closeAll() // qmllint disable type
    }

    // Whether a frame that forces the light set is on screen (the desktop
    // sign-in frame): the entries, menus and toasts above it follow it.
    readonly property bool lightFrameShown: _lightFrames.length > 0
    property var _lightFrames: []
    function setLightFrame(frame, shown) {
        var list = _lightFrames.filter(f => f !== frame)
        if (shown)
            list.push(frame)
        if (list.length !== _lightFrames.length)
            _lightFrames = list
    }
    // Closes the entry that holds `item` with `result` (a form closing its sheet).
    function close(item, result) {
        var entry = entryOf(item)
        if (entry)
            entry.close(result)
    }
    // Closes the entry that holds `item` without a value ("Batal").
    function dismiss(item) {
        close(item, undefined)
    }
    // The entry that holds `item`, or null.
    function entryOf(item) {
        for (var p = item; p; p = p.parent) {
            if (p.isNavEntry === true)
                return p
        }
        return null
    }

    function _open(kind, component, props, onResult, options) {
        if (!host) {
            console.warn("Navigator: no AppNavigator in the window")
            return null
        }
        return host.open(kind, component, props, onResult, options)
    }
}
