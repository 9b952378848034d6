import QtQuick
import Fenvaro

// The frame of a small form shown from the bottom: a surface panel with
// rounded top corners, a grab handle, the bold title, then the form. It
// scrolls when taller than the room and keeps the focused field above the
// on-screen keyboard.
Item {
    id: root
    property string title
    default property alias form: formColumn.data
    readonly property Item formParent: formColumn
    readonly property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type

    implicitWidth: 390
    implicitHeight: Math.ceil(contentColumn.implicitHeight) + 24 + keyboardInset

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.surface
        radius: 24
        // Square off the bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.bottomMargin: 24 + root.keyboardInset
        contentWidth: width
        contentHeight: contentColumn.implicitHeight
        boundsBehavior: Flickable.DragOverBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: contentColumn
            width: flick.width
            Item {
                width: parent.width
                height: 28
                Rectangle {
                    objectName: "sheetHandle"
                    anchors.centerIn: parent
                    width: 40
                    height: 4
                    radius: 2
                    color: Theme.colors.border
                }
            }
            AppText {
                x: 24
                width: parent.width - 48
                text: root.title
                visible: text !== ""
                wrapMode: Text.Wrap
                size: 18
                weight: Font.Bold
            }
            Item { width: 1; height: root.title !== "" ? 16 : 0 }
            Column {
                id: formColumn
                x: 24
                width: parent.width - 48
                spacing: 12
            }
        }
    }
}
