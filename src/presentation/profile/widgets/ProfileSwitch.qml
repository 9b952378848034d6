import QtQuick
import Fenvaro

// An on/off switch that shows only `checked`, which its owner binds to the
// holder's state; a tap asks for the other value through toggleRequested.
Item {
    id: root
    property bool checked: false
    signal toggleRequested(bool wanted)

    implicitWidth: 52
    implicitHeight: 32
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? Theme.colors.primary : Theme.colors.border
        border.width: root.checked ? 0 : 2
        border.color: Theme.alpha(Theme.colors.textSecondary, 0.5)
        Behavior on color { ColorAnimation { duration: 150 } }
        Rectangle {
            objectName: "switchThumb"
            width: root.checked ? 24 : 16
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: root.checked ? parent.width - width - 4 : 8
            color: root.checked ? Theme.onPrimary : Theme.alpha(Theme.colors.textSecondary, 0.8)
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggleRequested(!root.checked)
    }
}
