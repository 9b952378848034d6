import QtQuick
import Fenvaro

// A tappable text in primary ("Lupa kata sandi?", "Daftar Sekarang").
AppText {
    id: root
    property bool active: true
    signal activated()
    role: "primary"
    size: 14
    weight: Font.Bold
    opacity: root.active ? 1 : 0.6
    TapHandler {
        enabled: root.active
        onTapped: root.activated()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
