import QtQuick
import QtQuick.Shapes
import Fenvaro

// The frame of the three sign-in screens. Up to 600 wide it is the phone
// page in the application's theme; above 600 a white desktop page in the
// light set of the current palette with the form in a centred box; from 960
// the brand panel takes the left half. The content is one item that stays
// the same across arrangements, so typed text and a running request survive
// a resize.
Item {
    id: shell
    objectName: "authShell"
    // Whether the phone page shows the top bar with the back arrow.
    property bool hasBack: false
    default property alias contentData: box.data
    readonly property bool desktop: PlatformLayout.isAuthDesktop
    readonly property bool split: PlatformLayout.useAuthSplitPanel
    signal back()

    Theme.forceLight: shell.desktop

    // Dialogs and toasts open on the root navigator, above this frame: they
    // take its light set while it shows.
    readonly property bool _lightFrame: shell.desktop && shell.visible
    on_LightFrameChanged: Navigator.setLightFrame(shell, _lightFrame)
    Component.onCompleted: Navigator.setLightFrame(shell, _lightFrame)
    Component.onDestruction: Navigator.setLightFrame(shell, false)

    Rectangle {
        anchors.fill: parent
        color: shell.desktop ? "#FFFFFF" : Theme.colors.background
    }

    AuthBrandPanel {
        id: brand
        objectName: "authBrandPanel"
        visible: shell.split
        width: shell.split ? Math.round(shell.width / 2) : 0
        height: shell.height
    }

    Item {
        id: side
        x: brand.width
        width: shell.width - brand.width
        height: shell.height

        Item {
            id: topBar
            visible: !shell.desktop && shell.hasBack
            width: parent.width
            height: visible ? 56 : 0
            Item {
                objectName: "authBackButton"
                width: 48
                height: 48
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: Icons.arrowLeft
                    size: 24
                    color: Theme.colors.textPrimary
                }
                TapHandler { onTapped: shell.back() }
            }
        }

        Flickable {
            id: flick
            anchors.top: topBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, box.height + 48)
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: box
                objectName: "authFormBox"
                readonly property real maxWidth: shell.split ? 400 : (shell.desktop ? 440 : 10000)
                width: Math.min(maxWidth, flick.width - 48)
                height: childrenRect.height
                x: (flick.width - width) / 2
                // A short form stands in the middle; a long one scrolls.
                y: Math.max(24, (flick.height - height) / 2)
            }
        }
    }
}
