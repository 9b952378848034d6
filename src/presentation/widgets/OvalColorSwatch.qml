import QtQuick
import Fenvaro

// A pill-shaped colour chip. Selected: a white ring, a glow in its colour and
// a white check. It takes taps only when something listens to `tapped` once
// it is built (and `tappable` is not switched off); otherwise taps go on to
// what lies beneath. Without a width it takes the width its place gives it.
Item {
    id: root
    property color color: "gray"
    property bool isSelected: false
    property bool tappable: true
    signal tapped()
    property bool _listened: false
    Component.onCompleted: _listened = WidgetRules.hasListener(root, "tapped()")

    implicitWidth: 46
    implicitHeight: 26

    SoftGlow {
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
        codePoint: Icons.check
        size: 14
        color: "white"
    }

    TapHandler {
        enabled: root.tappable && root._listened
        onTapped: root.tapped()
    }
}
