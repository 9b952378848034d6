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
        url: root.host.avatarUrl // qmllint disable type
        visible: !root.host.controller.isUploadingAvatar && root.host.avatarUrl !== "" // qmllint disable type
    }
    AppIcon {
        anchors.centerIn: parent
        visible: !root.host.controller.isUploadingAvatar && (root.host.avatarUrl === "" || circlePicture.failed) // qmllint disable type
        codePoint: Icons.user
        size: 48
        color: Theme.colors.textSecondary
    }
    // While uploading: a turning arc, 24 across with a 2-pixel stroke.
    Canvas {
        id: spinner
        objectName: "avatarBusy"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: root.host.controller.isUploadingAvatar // qmllint disable type
        antialiasing: true
        readonly property color stroke: Theme.colors.primary
        onStrokeChanged: requestPaint()
        onPaint: {
            var g = spinner.getContext("2d")
            g.reset()
            g.lineWidth = 2
            g.lineCap = "round"
            g.strokeStyle = spinner.stroke
            g.beginPath()
            g.arc(spinner.width / 2, spinner.height / 2, spinner.width / 2 - 1, -Math.PI / 2, Math.PI, false)
            g.stroke()
        }
        rotation: spinnerClock.time % 1000 * 0.36
        EndlessClock {
            id: spinnerClock
            running: true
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
