pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Ubah Foto Profil": closes its sheet with "camera" or "gallery"; a
// dismissal answers nothing.
Rectangle {
    id: sheet
    objectName: "avatarSourceSheet"
    implicitHeight: column.implicitHeight + 40
    color: Theme.colors.surface
    radius: 20
    // Only the top corners are round.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 20
        color: sheet.color
    }

    Column {
        id: column
        x: 20
        y: 20
        width: sheet.width - 40
        AppText {
            text: "Ubah Foto Profil"
            size: 16
            weight: Font.Bold
        }
        Item { width: 1; height: 20 }
        Repeater {
            model: [
                { "key": "camera", "label": "Kamera", "glyph": Icons.camera },
                { "key": "gallery", "label": "Galeri", "glyph": Icons.image }
            ]
            delegate: Rectangle {
                id: row
                required property var modelData
                objectName: "avatarSource_" + modelData.key
                width: column.width
                height: 56
                radius: 12
                color: rowArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
                AppIcon {
                    id: glyph
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: row.modelData.glyph
                    size: 22
                    color: Theme.colors.primary
                }
                AppText {
                    anchors.left: glyph.right
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label
                    size: 15
                    weight: Font.Medium
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Navigator.close(sheet, row.modelData.key)
                }
            }
        }
    }
}
