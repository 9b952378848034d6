pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Privasi & Keamanan": the biometric lock switch, where the data lives, and
// the two destructive actions (chat history, every transaction).
SubPageFrame {
    id: page
    objectName: "privacySecurityPage"
    title: "Privasi & Keamanan"
    readonly property alias controller: ctl

    PrivacySecurityController {
        id: ctl
        objectName: "privacySecurityController"
        // Read once the page stands, as the store is opened: until then the
        // card shows its busy look.
        Component.onCompleted: Qt.callLater(ctl.loadSettings) // qmllint disable type
    }

    function confirmClearChat() {
        AppConfirmDialog.show({
            "title": "Hapus Semua Chat?",
            "message": "Tindakan ini akan menghapus seluruh percakapan Anda dengan Fenvaro AI dari database lokal. Tindakan ini tidak dapat dibatalkan.",
            "confirmLabel": "Hapus",
            "icon": Icons.trash2
        }, function (result) {
            if (result === true)
                ctl.clearChatHistory()
        })
    }
    function confirmReset() {
        AppConfirmDialog.show({
            "title": "Reset Semua Data?",
            "message": "Semua transaksi Anda akan dihapus secara permanen dari perangkat ini. Tindakan ini tidak bisa dibatalkan.",
            "confirmLabel": "Reset",
            "icon": Icons.alertTriangle
        }, function (result) {
            if (result === true)
                ctl.resetTransactions()
        })
    }

    component CardFrame: Rectangle {
        default property alias rows: rowsColumn.data
        width: parent ? parent.width : 0
        implicitHeight: rowsColumn.implicitHeight
        color: Theme.colors.surface
        radius: 20
        border.width: 1
        border.color: Theme.colors.border
        clip: true
        Column {
            id: rowsColumn
            width: parent.width
        }
    }
    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.colors.border
    }
    component IconTile: Rectangle {
        property int codePoint
        property color tint: Theme.colors.primary
        width: 36
        height: 36
        radius: 10
        color: Theme.colors.border
        AppIcon {
            anchors.centerIn: parent
            codePoint: parent.codePoint
            size: 20
            color: parent.tint
        }
    }
    component InfoTile: Item {
        id: info
        property int codePoint
        property string title
        property string text
        width: parent ? parent.width : 0
        implicitHeight: Math.max(36, infoTexts.implicitHeight) + 40
        IconTile {
            id: infoIcon
            x: 20
            y: 20
            codePoint: info.codePoint
        }
        Column {
            id: infoTexts
            anchors.left: infoIcon.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 20
            y: 20
            spacing: 6
            AppText {
                width: parent.width
                text: info.title
                size: 15
                weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            AppText {
                objectName: "privacyTileText"
                width: parent.width
                text: info.text
                size: 13
                lineHeightFactor: 1.4
                role: "textSecondary"
                wrapMode: Text.Wrap
            }
        }
    }
    component ActionRow: Item {
        id: action
        property int codePoint
        property string title
        property string subtitle
        signal tapped()
        width: parent ? parent.width : 0
        implicitHeight: Math.max(36, actionTexts.implicitHeight) + 32
        Rectangle {
            anchors.fill: parent
            color: actionArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.5) : "transparent"
        }
        IconTile {
            id: actionIcon
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            codePoint: action.codePoint
            tint: Theme.colors.expense
        }
        Column {
            id: actionTexts
            anchors.left: actionIcon.right
            anchors.leftMargin: 16
            anchors.right: chevron.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                text: action.title
                size: 15
                weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            AppText {
                width: parent.width
                text: action.subtitle
                size: 12
                role: "textSecondary"
                wrapMode: Text.Wrap
            }
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            codePoint: Icons.chevronRight
            size: 16
            color: Theme.colors.textSecondary
        }
        MouseArea {
            id: actionArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: action.tapped()
        }
    }

    SectionCaption { width: parent.width; text: "Keamanan Aplikasi" }
    Item { width: 1; height: 12 }
    CardFrame {
        Item {
            width: parent.width
            height: 70
            visible: ctl.isLoading
            BusyDots {
                objectName: "biometricLoading"
                anchors.centerIn: parent
                size: 30
                color: Theme.colors.primary
            }
        }
        Item {
            width: parent.width
            visible: !ctl.isLoading
            implicitHeight: Math.max(36, switchTexts.implicitHeight) + 32
            IconTile {
                id: fingerprint
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                codePoint: Icons.fingerprint
            }
            Column {
                id: switchTexts
                anchors.left: fingerprint.right
                anchors.leftMargin: 16
                anchors.right: biometricSwitch.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    width: parent.width
                    text: "Kunci Biometrik (Sidik Jari / Wajah)"
                    size: 15
                    weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    text: "Gunakan sistem biometrik perangkat untuk membuka aplikasi."
                    size: 12
                    role: "textSecondary"
                    wrapMode: Text.Wrap
                }
            }
            ProfileSwitch {
                id: biometricSwitch
                objectName: "biometricSwitch"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                checked: ctl.useBiometric
                onToggleRequested: (wanted) => ctl.toggleBiometric(wanted)
            }
        }
    }
    Item { width: 1; height: 32 }
    SectionCaption { width: parent.width; text: "Penyimpanan & Sinkronisasi" }
    Item { width: 1; height: 12 }
    CardFrame {
        InfoTile {
            codePoint: Icons.smartphone
            title: "Data Utama di Perangkat"
            text: "Transaksi, anggaran, target, dan kategori disimpan langsung di perangkat Anda. Aplikasi tetap berfungsi penuh tanpa koneksi internet."
        }
        Divider {}
        InfoTile {
            codePoint: Icons.cloud
            title: "Sinkronisasi Cloud"
            text: "Data disinkronkan secara otomatis agar konsisten antar perangkat. Server dikelola sendiri oleh Fenvaro dan tidak dibagikan ke pihak ketiga."
        }
        Divider {}
        InfoTile {
            codePoint: Icons.bot
            title: "Pengolahan AI"
            text: "Fitur chat dan scan struk memproses data melalui layanan AI yang terenkripsi. Fenvaro tidak menyimpan prompt atau riwayat percakapan Anda di server manapun."
        }
        Divider {}
        InfoTile {
            codePoint: Icons.lock
            title: "Enkripsi & Isolasi Akun"
            text: "Setiap akun terisolasi sepenuhnya — data Anda tidak dapat diakses oleh pengguna lain. Seluruh komunikasi ke server menggunakan koneksi terenkripsi."
        }
    }
    Item { width: 1; height: 32 }
    SectionCaption { width: parent.width; text: "Kelola Data" }
    Item { width: 1; height: 12 }
    CardFrame {
        ActionRow {
            objectName: "clearChatRow"
            codePoint: Icons.trash2
            title: "Hapus Riwayat Chat AI"
            subtitle: "Bersihkan seluruh percakapan dengan asisten keuangan."
            onTapped: page.confirmClearChat()
        }
        Divider {}
        ActionRow {
            objectName: "resetTransactionsRow"
            codePoint: Icons.alertTriangle
            title: "Reset Semua Transaksi"
            subtitle: "Hapus seluruh data transaksi secara permanen (lokal & cloud)."
            onTapped: page.confirmReset()
        }
    }
    Item { width: 1; height: 40 }
    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        codePoint: Icons.shieldCheck
        size: 36
        color: Theme.alpha(Theme.colors.textSecondary, 0.5)
    }
    Item { width: 1; height: 8 }
    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Fenvaro berkomitmen penuh untuk melindungi data pribadi dan privasi finansial Anda."
        size: 12
        lineHeightFactor: 1.4
        role: "textSecondary"
    }
}
