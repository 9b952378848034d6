import QtQuick
import Fenvaro

// The category management page; for now its title bar with the way back.
PlaceholderScreen {
    id: page
    objectName: "categoryManagementPage"
    title: "Kelola Kategori"

    Rectangle {
        objectName: "categoryManagementBack"
        width: 36
        height: 36
        radius: 18
        color: backArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
        AppIcon {
            anchors.centerIn: parent
            codePoint: Icons.x
            size: 20
            color: Theme.colors.textSecondary
        }
        MouseArea {
            id: backArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: Navigator.dismiss(page)
        }
    }
}
