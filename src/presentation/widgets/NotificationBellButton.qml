import QtQuick
import Fenvaro

// The dashboard's bell: the count of the last day's notices, and the
// notification page on a tap.
Item {
    id: root
    readonly property var holder: App.notificationProvider
    implicitWidth: 44
    implicitHeight: 44

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.containsMouse ? Theme.alpha(Theme.colors.textSecondary, 0.12) : "transparent"
    }
    AppIcon {
        anchors.centerIn: parent
        codePoint: Icons.bell
        size: 22
        color: Theme.colors.textSecondary
    }
    Rectangle {
        id: badge
        objectName: "notificationBadge"
        visible: root.holder !== null && root.holder.badgeText !== ""
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        height: 18
        width: Math.max(18, badgeLabel.implicitWidth + 8)
        radius: 9
        color: Theme.colors.expense
        AppText {
            id: badgeLabel
            anchors.centerIn: parent
            text: root.holder ? root.holder.badgeText : ""
            color: Theme.onFill(badge.color)
            weight: Font.Bold
            size: 10
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: Navigator.push(Qt.resolvedUrl("../notification/NotificationPage.qml"))
    }
    AppToolTip {
        visible: mouse.containsMouse
        text: "Notifikasi"
    }
}
