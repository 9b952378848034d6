import QtQuick
import Qt5Compat.GraphicalEffects
import Fenvaro

// Draws the toast of AppToast at the top of the window, above everything.
Item {
    id: host
    property int _shownSerial: 0
    property real _progress: 1

    Connections {
        target: AppToast
        function onChanged() {
            if (AppToast.visible && AppToast.serial !== host._shownSerial) {
                host._shownSerial = AppToast.serial
                entry.restart()
            }
        }
    }

    NumberAnimation {
        id: entry
        target: host
        property: "_progress"
        from: 0
        to: 1
        duration: 300
    }

    property bool _built: false

    // Built with the first toast, so that none of it weighs on the start-up;
    // kept from then on. Unsized, it takes the toast's own size.
    Loader {
        active: AppToast.visible || host._built
        onLoaded: host._built = true
        sourceComponent: Component {
            Item {
                id: toast
                objectName: "appToast"
                visible: AppToast.visible
                x: 16
                width: host.width - 32
                height: card.height
                // Slides down from one toast height above its place while fading in.
                y: 12 - (1 - host._slide) * (height + 12)
                opacity: host._fade

                RectangularGlow {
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
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppText {
                            id: messageText
                            objectName: "appToastMessage"
                            width: row.width - kindIcon.width - closeIcon.width - row.spacing * 2
                            text: AppToast.message
                            wrapMode: Text.Wrap
                            color: "white"
                            size: 14
                            weight: Font.DemiBold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppIcon {
                            id: closeIcon
                            objectName: "appToastClose"
                            codePoint: Icons.x
                            size: 18
                            color: "white"
                            opacity: 0.8
                            anchors.verticalCenter: parent.verticalCenter
                            TapHandler {
                                onTapped: AppToast.dismiss()
                            }
                        }
                    }
                }
            }
        }
    }

    // Ease-out cubic for the slide, ease-out for the fade.
    readonly property real _slide: 1 - Math.pow(1 - _progress, 3)
    readonly property real _fade: 1 - (1 - _progress) * (1 - _progress)
}
