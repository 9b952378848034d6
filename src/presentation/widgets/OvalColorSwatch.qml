import QtQuick
import Qt5Compat.GraphicalEffects
import Fenvaro

// A pill-shaped colour chip. Selected: a white ring, a glow in its colour and
// a white check. Without an onTap handler connected (`tappable` false) it
// ignores taps. Without a width it takes the width its place gives it.
Item {
    id: root
    property color color: "gray"
    property bool isSelected: false
    property bool tappable: true
    signal tapped()

    implicitWidth: 46
    implicitHeight: 26

    RectangularGlow {
        visible: root.isSelected
        anchors.fill: pill
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        glowRadius: 8
        spread: 0
        cornerRadius: pill.radius + glowRadius
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.45)
    }

    Rectangle {
        id: pill
        anchors.fill: parent
        radius: height / 2
        color: root.color
        border.width: root.isSelected ? 2.5 : 1.2
        border.color: root.isSelected ? "white" : Qt.rgba(1, 1, 1, 0.75)
    }

    AppIcon {
        objectName: "swatchCheck"
        anchors.centerIn: parent
        visible: root.isSelected
        codePoint: 0xF1EE
        size: 14
        color: "white"
    }

    TapHandler {
        enabled: root.tappable
        onTapped: root.tapped()
    }
}
