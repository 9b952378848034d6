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
        onTapped: root.host.openPage("CategoryManagementPage.qml") // qmllint disable type
    }
    ProfileMenuItem {
        objectName: "menuExport"
        width: parent.width
        iconCodePoint: Icons.fileDown
        title: "Ekspor Data Keuangan"
        onTapped: root.host.openPage("ExportDataPage.qml") // qmllint disable type
    }
    ProfileMenuItem {
        objectName: "menuPrivacy"
        width: parent.width
        iconCodePoint: Icons.shieldCheck
        title: "Privasi & Keamanan"
        onTapped: root.host.openPage("PrivacySecurityPage.qml") // qmllint disable type
    }
    ProfileMenuItem {
        objectName: "menuHelp"
        width: parent.width
        iconCodePoint: Icons.helpCircle
        title: "Bantuan & Dukungan"
        onTapped: root.host.openPage("HelpSupportPage.qml") // qmllint disable type
    }
    ProfileMenuItem {
        objectName: "menuAbout"
        width: parent.width
        iconCodePoint: Icons.info
        title: "Tentang Aplikasi"
        onTapped: root.host.openPage("AboutPage.qml") // qmllint disable type
    }
}
