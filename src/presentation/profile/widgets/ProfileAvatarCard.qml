import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
Rectangle {
    id: root
    property Item host
    objectName: "profileAvatarCard"
    implicitHeight: Math.max(88, texts.implicitHeight) + 40
    color: Theme.colors.surface
    radius: 20
    border.width: 1
    border.color: Theme.colors.border
    Item {
        id: avatar
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 88
        height: 88
        Rectangle {
            anchors.fill: parent
            radius: 44
            color: Theme.colors.primaryContainer
        }
        ProfileRoundPicture {
            host: root.host
            anchors.fill: parent
            url: root.host.avatarUrl // qmllint disable type
            visible: root.host.avatarUrl !== "" // qmllint disable type
        }
        AppIcon {
            anchors.centerIn: parent
            visible: root.host.avatarUrl === "" // qmllint disable type
            codePoint: Icons.user
            size: 40
            color: Theme.colors.primary
        }
        Rectangle {
            anchors.fill: parent
            radius: 44
            color: "transparent"
            border.width: 2.5
            border.color: Theme.colors.primary
        }
        Rectangle {
            anchors.fill: parent
            radius: 44
            visible: root.host.controller.isUploadingAvatar // qmllint disable type
            color: Qt.rgba(0, 0, 0, 0.4)
            BusyDots {
                objectName: "avatarBusy"
                anchors.centerIn: parent
                size: 28
                color: "white"
            }
        }
        ProfileCameraBadge {
            host: root.host
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !root.host.controller.isUploadingAvatar // qmllint disable type
        }
        MouseArea {
            objectName: "avatarTap"
            anchors.fill: parent
            enabled: !root.host.controller.isUploadingAvatar // qmllint disable type
            cursorShape: Qt.PointingHandCursor
            onClicked: root.host.openAvatarSheet() // qmllint disable type
        }
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            objectName: "profileName"
            width: parent.width
            text: root.host.userName // qmllint disable type
            size: 20
            weight: Font.Bold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        Item { width: 1; height: 8 }
        TextEdit {
            objectName: "profileEmail"
            width: parent.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            text: root.host.userEmail // qmllint disable type
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.colors.textSecondary
            selectionColor: Theme.alpha(Theme.colors.primary, 0.3)
            wrapMode: TextEdit.WrapAnywhere
        }
        Item { width: 1; height: 12 }
        Rectangle {
            objectName: "changeAvatarButton"
            width: changeRow.implicitWidth + 16
            height: 32
            radius: 8
            enabled: !root.host.controller.isUploadingAvatar // qmllint disable type
            opacity: enabled ? 1 : 0.5
            color: changeArea.containsMouse ? Theme.alpha(Theme.colors.primary, 0.08) : "transparent"
            Row {
                id: changeRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: Icons.camera
                    size: 16
                    color: Theme.colors.primary
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Ubah foto profil"
                    size: 13
                    weight: Font.DemiBold
                    role: "primary"
                }
            }
            MouseArea {
                id: changeArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.host.openAvatarSheet() // qmllint disable type
            }
        }
    }
}
