import QtQuick
import Fenvaro

// Placed by the phone sheet around the hub: the hub's drag header finds it
// (InputHubNavigation.sheetScopeOf) and hands it its drags.
Item {
    readonly property bool isDraggableInputSheetScope: true
    // The sheet's DraggableSheetController.
    property DraggableSheetController controller: null

    function dragUpdate(dy) {
        if (controller)
            controller.dragUpdate(dy)
    }
    function dragEnd(velocity) {
        if (controller)
            controller.dragEnd(velocity)
    }
}
