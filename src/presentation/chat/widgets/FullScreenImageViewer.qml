import QtQuick
import Fenvaro

// A receipt photo over the chat: fitted whole, zoomed from 1x to 4x with the
// wheel or a pinch and panned while zoomed. The close button or a tap
// anywhere closes it.
Item {
    id: root
    objectName: "fullScreenImageViewer"
    property string imagePath: ""
    readonly property real minZoom: 1
    readonly property real maxZoom: 4
    readonly property alias zoom: holder.zoom

    function close() { Navigator.dismiss(root) }

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: Math.max(width, holder.width * holder.zoom)
        contentHeight: Math.max(height, holder.height * holder.zoom)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: holder.zoom > 1

        Item {
            id: holder
            property real zoom: 1
            width: view.width
            height: view.height
            transformOrigin: Item.TopLeft
            scale: zoom
            x: (view.contentWidth - width * zoom) / 2
            y: (view.contentHeight - height * zoom) / 2
            Image {
                objectName: "fullScreenImage"
                anchors.fill: parent
                source: ChatImageFiles.url(root.imagePath)
                fillMode: Image.PreserveAspectFit
                asynchronous: false
            }
        }
        PinchArea {
            anchors.fill: parent
            property real startZoom: 1
            onPinchStarted: startZoom = holder.zoom
            onPinchUpdated: (pinch) => holder.zoom = Math.max(root.minZoom, Math.min(root.maxZoom, startZoom * pinch.scale))
            MouseArea {
                anchors.fill: parent
                onClicked: root.close()
                onWheel: (wheel) => {
                    const factor = wheel.angleDelta.y > 0 ? 1.15 : 1 / 1.15
                    holder.zoom = Math.max(root.minZoom, Math.min(root.maxZoom, holder.zoom * factor))
                }
            }
        }
    }

    Rectangle {
        objectName: "fullScreenImageClose"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 8
        width: 40
        height: 40
        radius: 20
        color: Qt.rgba(0, 0, 0, 0.4)
        AppIcon {
            anchors.centerIn: parent
            codePoint: Icons.x
            size: 22
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.close()
        }
    }
}
