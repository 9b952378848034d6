import QtQuick
import Fenvaro

// The desktop frame's back control of the registration and reset screens.
Item {
    id: root
    signal activated()
    width: 44
    height: 44
    AppIcon {
        anchors.centerIn: parent
        codePoint: Icons.arrowLeft
        size: 24
        color: Theme.colors.textPrimary
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.activated() }
    AppToolTip {
        visible: hover.hovered
        text: "Kembali"
    }
}
