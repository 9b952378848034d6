pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The licences of the libraries and fonts we ship, headed with the
// application's name and the version the about page held at the tap.
SubPageFrame {
    id: page
    objectName: "licencesPage"
    title: "Lisensi Sumber Terbuka"
    property string applicationName: "Fenvaro"
    property string version: "–"
    property var licences: []

    AppText {
        objectName: "licencesAppName"
        anchors.horizontalCenter: parent.horizontalCenter
        text: page.applicationName
        size: 24
        weight: Font.Bold
        role: "primaryDark"
    }
    AppText {
        objectName: "licencesVersion"
        anchors.horizontalCenter: parent.horizontalCenter
        text: page.version
        size: 14
        role: "textSecondary"
    }
    Item { width: 1; height: 20 }
    Repeater {
        model: page.licences
        delegate: Item {
            id: entry
            required property var modelData
            required property int index
            property bool open: false
            objectName: "licence_" + index
            width: parent ? parent.width : 0
            height: card.height + 12
            Rectangle {
                id: card
                width: parent.width
                height: head.height + (entry.open ? body.implicitHeight + 16 : 0)
                color: Theme.colors.surface
                radius: 16
                border.width: 1
                border.color: Theme.colors.border
                clip: true
                Item {
                    id: head
                    width: parent.width
                    height: Math.max(60, headText.implicitHeight + 24)
                    Column {
                        id: headText
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: arrow.left
                        anchors.verticalCenter: parent.verticalCenter
                        AppText {
                            width: parent.width
                            text: entry.modelData.name
                            size: 15
                            weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            width: parent.width
                            text: entry.modelData.licence
                            size: 12
                            role: "textSecondary"
                        }
                    }
                    AppIcon {
                        id: arrow
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: Icons.chevronDown
                        rotation: entry.open ? 180 : 0
                        color: Theme.colors.textSecondary
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: entry.open = !entry.open
                    }
                }
                AppText {
                    id: body
                    visible: entry.open
                    anchors.top: head.bottom
                    x: 16
                    width: parent.width - 32
                    text: entry.modelData.text
                    size: 11
                    role: "textSecondary"
                    wrapMode: Text.Wrap
                    font.family: "monospace"
                }
            }
        }
    }
}
