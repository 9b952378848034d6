import QtQuick
import Fenvaro

// The hub's header. Inside the phone sheet its whole area, gaps included,
// drags the sheet; without a scope (the desktop dialog) it is plain.
Item {
    id: header
    // The sheet's scope, or null.
    property DraggableInputSheetScope scope: null
    property real _last: 0

    DragHandler {
        id: drag
        enabled: header.scope !== null
        target: null
        xAxis.enabled: false
        onActiveChanged: {
            if (active) {
                header._last = 0
                return
            }
            if (header.scope)
                header.scope.dragEnd(centroid.velocity.y)
        }
        onTranslationChanged: {
            if (!active || !header.scope)
                return
            header.scope.dragUpdate(translation.y - header._last)
            header._last = translation.y
        }
    }
}
