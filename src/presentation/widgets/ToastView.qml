import QtQuick
import Fenvaro

// The toast of AppToast: its glyph, message and cross on the kind's colour.
// ToastHost makes it with the first toast.
Item {
    id: toast
    objectName: "appToast"
    visible: AppToast.visible
    // How far the entrance has gone, 0 to 1: the slide and the fade.
    property real slide: 1
    property real fade: 1

    x: 16
    height: card.height
    // Slides down from one toast height above its place while fading in.
    y: 12 - (1 - slide) * (height + 12)
    opacity: fade

    SoftGlow {
        anchors.fill: card
        anchors.topMargin: 4
        glowRadius: 10
        spread: 0.1
        cornerRadius: card.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.18)
    }

    Rectangle {
        id: card
        objectName: "appToastCard"
        width: parent.width
        height: row.implicitHeight + 28
        radius: 16
        color: Theme.colors[AppToast.colorRole] !== undefined ? Theme.colors[AppToast.colorRole] : Theme.colors.primary

        Row {
            id: row
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 12
            AppIcon {
                id: kindIcon
                codePoint: AppToast.iconCodePoint
                size: 22
                color: Theme.onFill(card.color)
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                id: messageText
                objectName: "appToastMessage"
                width: row.width - kindIcon.width - closeIcon.width - row.spacing * 2
                text: AppToast.message
                wrapMode: Text.Wrap
                color: Theme.onFill(card.color)
                size: 14
                weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                id: closeIcon
                objectName: "appToastClose"
                codePoint: Icons.x
                size: 18
                color: Theme.onFill(card.color)
                opacity: 0.8
                anchors.verticalCenter: parent.verticalCenter
                TapHandler {
                    onTapped: AppToast.dismiss()
                }
            }
        }
    }
}
