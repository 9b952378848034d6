import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
Column {
    id: root
    property Item host
    spacing: 10
    ProfileMenuItem {
        objectName: "menuCategories"
        width: parent.width
        iconCodePoint: Icons.layoutGrid
        title: "Kelola Kategori"
        onTapped: host.openPage("CategoryManagementPage.qml")
    }
    ProfileMenuItem {
        objectName: "menuExport"
        width: parent.width
        iconCodePoint: Icons.fileDown
        title: "Ekspor Data Keuangan"
        onTapped: host.openPage("ExportDataPage.qml")
    }
    ProfileMenuItem {
        objectName: "menuPrivacy"
        width: parent.width
        iconCodePoint: Icons.shieldCheck
        title: "Privasi & Keamanan"
        onTapped: host.openPage("PrivacySecurityPage.qml")
    }
    ProfileMenuItem {
        objectName: "menuHelp"
        width: parent.width
        iconCodePoint: Icons.helpCircle
        title: "Bantuan & Dukungan"
        onTapped: host.openPage("HelpSupportPage.qml")
    }
    ProfileMenuItem {
        objectName: "menuAbout"
        width: parent.width
        iconCodePoint: Icons.info
        title: "Tentang Aplikasi"
        onTapped: host.openPage("AboutPage.qml")
    }
}
