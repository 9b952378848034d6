import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
Rectangle {
    id: root
    property Item host
    objectName: "avatarBadge"
    width: 28
    height: 28
    radius: 14
    color: Theme.colors.primary
    border.width: 2
    border.color: Theme.colors.surface
    AppIcon {
        anchors.centerIn: parent
        codePoint: Icons.camera
        size: 12
        color: Theme.onPrimary
    }
}
