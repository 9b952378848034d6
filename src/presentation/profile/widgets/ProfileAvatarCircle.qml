import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
Item {
    id: root
    property Item host
    objectName: "profileAvatarCircle"
    width: 100
    height: 100
    Rectangle {
        anchors.fill: parent
        radius: 50
        color: Theme.colors.border
        border.width: 2
        border.color: Theme.alpha(Theme.colors.primary, 0.2)
    }
    ProfileRoundPicture {
        host: root.host
        id: circlePicture
        anchors.fill: parent
        anchors.margins: 2
        url: host.avatarUrl
        visible: !host.controller.isUploadingAvatar && host.avatarUrl !== ""
    }
    AppIcon {
        anchors.centerIn: parent
        visible: !host.controller.isUploadingAvatar && (host.avatarUrl === "" || circlePicture.failed)
        codePoint: Icons.user
        size: 48
        color: Theme.colors.textSecondary
    }
    BusyDots {
        objectName: "avatarBusy"
        anchors.centerIn: parent
        visible: host.controller.isUploadingAvatar
        size: 24
        color: Theme.colors.primary
    }
    ProfileCameraBadge {
        host: root.host
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !host.controller.isUploadingAvatar
    }
    MouseArea {
        objectName: "avatarTap"
        anchors.fill: parent
        enabled: !host.controller.isUploadingAvatar
        cursorShape: Qt.PointingHandCursor
        onClicked: host.openAvatarSheet()
    }
}
