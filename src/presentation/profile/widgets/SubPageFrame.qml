import QtQuick
import Fenvaro

// A page pushed from the profile menu: an app bar with the way back and the
// title over a vertically scrolling column. The column's items go in as
// children; `inset` is the left and right margin, `topInset` and
// `bottomInset` the room above and below. On a wide window the column keeps
// the profile tab's width, centred.
Rectangle {
    id: frame
    property string title
    property real inset: 16
    property real topInset: 20
    property real bottomInset: 20
    // The widest the page's area gets, as on the profile tab.
    property real maxWidth: 1000
    property alias flickable: scroller
    default property alias content: column.data

    color: Theme.colors.background

    Item {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        Rectangle {
            id: back
            objectName: "subPageBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: backArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.arrowLeft
                size: 22
                color: Theme.colors.textPrimary
            }
            MouseArea {
                id: backArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.dismiss(frame)
            }
        }
        AppBarTitle {
            objectName: "screenTitle"
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: frame.title
        }
    }

    Flickable {
        id: scroller
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.height + frame.topInset + frame.bottomInset
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            objectName: "subPageColumn"
            width: Math.min(frame.maxWidth, scroller.width) - 2 * frame.inset
            x: (scroller.width - width) / 2
            y: frame.topInset
        }
    }
}
