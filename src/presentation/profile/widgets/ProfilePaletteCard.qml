import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
ProfileCard {
    id: root
    property Item host
    iconCodePoint: Icons.sparkles
    title: "Skema Warna Aplikasi"
    PaletteSelector { width: parent.width }
}
