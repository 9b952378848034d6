import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
ProfileCard {
    id: root
    property Item host
    iconCodePoint: Icons.palette
    title: "Tema Aplikasi"
    ThemeSelector {
        width: parent.width
        mode: ThemeNotifier.mode
    }
}
