import QtQuick
import Fenvaro

// The desktop host of the hub: at most 520 by 720, rounded with radius 24.
Item {
    id: host
    objectName: "inputHubDialog"
    width: parent ? Math.min(520, parent.width) : 520
    height: parent ? Math.min(720, parent.height) : 720

    InputHubPage {
        anchors.fill: parent
        inDialog: true
        clip: true
    }
}
