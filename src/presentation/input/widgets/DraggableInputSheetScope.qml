import QtQuick
import Fenvaro

// Placed by the phone sheet around the hub: the hub's drag header finds it
// (InputHubNavigation.sheetScopeOf) and hands it its drags.
Item {
    readonly property bool isDraggableInputSheetScope: true
    // The sheet's DraggableSheetController.
    property DraggableSheetController controller: null
    // How far the on-screen keyboard still reaches over the sheet, which
    // shrinks by the keyboard itself (only while it cannot shrink further).
    property real keyboardOverlap: 0

    function dragUpdate(dy) {
        if (controller)
            controller.dragUpdate(dy)
    }
    function dragEnd(velocity) {
        if (controller)
            controller.dragEnd(velocity)
    }
}
