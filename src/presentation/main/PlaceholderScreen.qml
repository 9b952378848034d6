import QtQuick
import Fenvaro

// A screen that, for now, shows only its title in a top bar over the
// background; the tab pages and hosted screens start from it.
Rectangle {
    id: screen
    property string title
    // Extra items at the right end of the title bar.
    default property alias trailing: trailingRow.data
    property alias titleBar: bar

    color: Theme.colors.background

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64

        AppBarTitle {

            objectName: "screenTitle"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: trailingRow.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: screen.title
        }
        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
        }
    }
}
