import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
Rectangle {
    id: root
    property Item host
    objectName: "logoutButton"
    height: 52
    radius: 16
    color: logoutArea.containsMouse ? Theme.alpha(Theme.colors.textPrimary, 0.12) : Theme.colors.border
    Row {
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: Icons.logOut
            size: 18
            color: Theme.colors.textPrimary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Keluar Akun"
            size: 15
            weight: Font.Bold
        }
    }
    MouseArea {
        id: logoutArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.host.confirmLogout() // qmllint disable type
    }
}
