import QtQuick
import Fenvaro

// The phone form's content of the hub's sheet.
DraggableInputSheet {
    InputHubPage {
        anchors.fill: parent
        color: "transparent"
    }
}
