import QtQuick
import Fenvaro

// The shared button. "filled" (the theme's elevated button), "primary"
// (filled with primary, label in onPrimary), "outlined" and "text". While
// `busy` the label gives way to the four rotating dots and taps do nothing.
Item {
    id: root
    property string text
    property string kind: "filled"
    property bool busy: false
    property int iconCodePoint: 0
    property color accent: Theme.colors.primary
    // The leading glyph's colour; the label's unless the caller sets one.
    property color iconColor: _fg
    property real fontSize: 16
    // The label's own width, for a caller that lines the text up with its surroundings.
    readonly property real labelWidth: label.implicitWidth
    signal clicked()

    implicitWidth: Math.max(64, label.implicitWidth + 48 + (iconCodePoint ? 28 : 0))
    implicitHeight: Math.max(48, label.implicitHeight + 32)
    opacity: enabled ? 1 : 0.5

    readonly property color _fill: kind === "filled" ? Theme.buttonFill
                                  : kind === "primary" ? Theme.colors.primary
                                  : "transparent"
    readonly property color _fg: kind === "filled" ? Theme.buttonText
                                : kind === "primary" ? Theme.onPrimary
                                : accent

    Rectangle {
        anchors.fill: parent
        radius: Theme.buttonRadius
        color: root._fill
        border.width: root.kind === "outlined" ? 1.5 : 0
        border.color: Theme.alpha(root.accent, 0.4)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root._fg
            opacity: tap.pressed ? 0.12 : (hover.hovered ? 0.06 : 0)
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 8
        visible: !root.busy
        AppIcon {
            objectName: "buttonIcon"
            visible: root.iconCodePoint !== 0
            codePoint: root.iconCodePoint
            size: 20
            color: root.iconColor
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            id: label
            objectName: "buttonLabel"
            // A button narrower than its label shrinks the label to it.
            width: Math.max(0, Math.min(implicitWidth, root.width - 16 - (root.iconCodePoint ? 28 : 0)))
            text: root.text
            color: root._fg
            size: root.fontSize
            weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            maximumLineCount: 1
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    BusyDots {
        anchors.centerIn: parent
        visible: root.busy
        color: root._fg
        size: 22
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: tap
        enabled: root.enabled && !root.busy
        onTapped: root.clicked()
    }
}
