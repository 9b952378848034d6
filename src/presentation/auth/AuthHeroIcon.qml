import QtQuick
import Fenvaro

// The large tinted icon circle of the reset screen; scales in once.
Rectangle {
    id: root
    property int codePoint: 0
    property color accent: Theme.colors.primary
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    width: 96
    height: 96
    radius: 48
    color: Theme.alpha(accent, 0.12)
    NumberAnimation on scale { from: 0; to: 1; duration: 500; easing.type: Easing.OutBack; running: true }
    AppIcon {
        anchors.centerIn: parent
        codePoint: root.codePoint
        size: 44
        color: root.accent
    }
}
