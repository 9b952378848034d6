import QtQuick
import Fenvaro

// The assistant chat: a page of its own, or (isEmbedded) the desktop chat
// panel, whose close control hides the panel.
PlaceholderScreen {
    id: page
    property bool isEmbedded: false
    title: "Fenvaro AI"
    // Inside the panel the panel's own rounded box is the background.
    color: isEmbedded ? "transparent" : Theme.colors.background

    Rectangle {
        objectName: "chatCloseButton"
        width: 36
        height: 36
        radius: 18
        color: closeArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
        AppIcon {
            anchors.centerIn: parent
            codePoint: Icons.x
            size: 20
            color: Theme.colors.textSecondary
        }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (page.isEmbedded)
                    App.desktopChatPanelProvider.open = false
                else
                    Navigator.dismiss(page)
            }
        }
    }
}
