pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Upload Struk": the camera or the gallery. Closes with "camera" or
// "gallery"; the page picks the photo once the sheet is gone.
Rectangle {
    id: sheet
    objectName: "chatAttachSheet"
    implicitHeight: column.implicitHeight + 32
    color: Theme.colors.background
    radius: 20
    // Only the top corners are round: the sheet stands on the window's edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.radius
        color: parent.color
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 4
            radius: 2
            color: Theme.colors.border
        }
        AppText {
            text: "Upload Struk"
            size: 18
            weight: Font.Bold
            topPadding: 8
            bottomPadding: 8
        }
        Repeater {
            model: [
                { "name": "chatAttachCamera", "source": "camera", "glyph": Icons.camera,
                  "title": "Ambil Foto", "subtitle": "Foto struk langsung dari kamera" },
                { "name": "chatAttachGallery", "source": "gallery", "glyph": Icons.image,
                  "title": "Pilih dari Galeri", "subtitle": "Pilih foto struk yang sudah ada" }
            ]
            delegate: Rectangle {
                id: option
                required property var modelData
                objectName: modelData.name
                width: column.width
                height: 64
                radius: 12
                color: area.containsMouse ? Theme.alpha(Theme.colors.primary, 0.06) : "transparent"
                Rectangle {
                    id: tile
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 12
                    color: Theme.alpha(Theme.colors.primary, 0.1)
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: option.modelData.glyph
                        size: 22
                        color: Theme.colors.primary
                    }
                }
                Column {
                    anchors.left: tile.right
                    anchors.leftMargin: 14
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    // A narrow sheet shrinks the texts to the room beside the tile.
                    AppText {
                        width: Math.min(implicitWidth, parent.width - 4)
                        text: option.modelData.title
                        size: 15
                        weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: Math.min(implicitWidth, parent.width - 4)
                        text: option.modelData.subtitle
                        size: 12
                        role: "textSecondary"
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                    }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Navigator.close(sheet, option.modelData.source)
                }
            }
        }
    }
}
