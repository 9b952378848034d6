import QtQuick
import Fenvaro

// A tappable text in primary ("Lupa kata sandi?", "Daftar Sekarang").
Text {
    id: root
    property bool active: true
    signal activated()
    color: Theme.colors.primary
    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.Bold
    opacity: root.active ? 1 : 0.6
    TapHandler {
        enabled: root.active
        onTapped: root.activated()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
