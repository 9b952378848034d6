import QtQuick
import Fenvaro

// Draws the toast of AppToast at the top of the window, above everything.
Item {
    id: host
    property int _shownSerial: 0
    property real _progress: 1

    Connections {
        target: AppToast
        function onChanged() {
            if (AppToast.visible)
                host._build()
            if (AppToast.visible && AppToast.serial !== host._shownSerial) {
                host._shownSerial = AppToast.serial
                entry.restart()
            }
        }
    }

    NumberAnimation {
        id: entry
        target: host
        property: "_progress"
        from: 0
        to: 1
        duration: 300
    }

    // Made with the first toast, so that none of it weighs on the start-up;
    // kept from then on.
    property Item _toast: null
    function _build() {
        if (_toast)
            return
        _toast = Qt.createComponent(Qt.resolvedUrl("ToastView.qml")).createObject(host, {
            "width": Qt.binding(() => host.width - 32),
            "slide": Qt.binding(() => host._slide),
            "fade": Qt.binding(() => host._fade)
        })
    }
    Component.onCompleted: if (AppToast.visible) _build()

    // Ease-out cubic for the slide, ease-out for the fade.
    readonly property real _slide: 1 - Math.pow(1 - _progress, 3)
    readonly property real _fade: 1 - (1 - _progress) * (1 - _progress)
}
