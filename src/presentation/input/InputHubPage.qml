import QtQuick
import Fenvaro

// The hub in which the user records a transaction; fills the box its host
// gives it and closes itself through closeInputHub.
PlaceholderScreen {
    id: hub
    objectName: "inputHubPage"
    title: "Catat Transaksi"

    Rectangle {
        objectName: "inputHubCloseButton"
        width: 36
        height: 36
        radius: 18
        color: closeArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
        AppIcon {
            anchors.centerIn: parent
            codePoint: Icons.x
            size: 20
            color: Theme.colors.textSecondary
        }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: InputHubNavigation.closeInputHub(hub)
        }
    }
}
