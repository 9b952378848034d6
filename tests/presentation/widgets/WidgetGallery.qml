pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// Every shared control on one page, plus openers for the stacked ones.
AppNavigator {
    id: nav

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        Column {
            id: column
            x: 20
            y: 24
            width: Math.min(nav.width - 40, 720)
            spacing: 18

            AppText {
                text: "Kontrol bersama"
                size: 22
                weight: Font.ExtraBold
            }
            Row {
                spacing: 12
                AppButton { text: "Simpan"; kind: "filled" }
                AppButton { text: "Batal"; kind: "primary" }
                AppButton { text: "Hapus"; kind: "outlined"; accent: Theme.colors.expense }
            }
            Row {
                spacing: 12
                AppButton { text: "Masuk"; busy: true; width: 140 }
                AppButton { text: "Tambah"; iconCodePoint: Icons.plus }
                BusyDots { color: Theme.colors.primary; size: 28; anchors.verticalCenter: parent.verticalCenter }
            }
            Flow {
                width: parent.width
                spacing: 10
                Repeater {
                    model: Icons.categoryKeys
                    Rectangle {
                        required property string modelData
                        width: 40; height: 40; radius: 12
                        color: Theme.colors.primaryContainer
                        AppIcon { anchors.centerIn: parent; iconKey: parent.modelData; size: 20; color: Theme.colors.primaryDark }
                    }
                }
            }
            CustomDropdown {
                id: dropdown
                objectName: "galleryDropdown"
                width: Math.min(parent.width, 320)
                value: "monthly"
                items: [{ value: "monthly", label: "Bulanan" }, { value: "weekly", label: "Mingguan" }, { value: "daily", label: "Harian" }]
                onSelected: (v) => value = v
            }
            Row {
                spacing: 10
                OvalColorSwatch { width: 46; height: 26; color: "#E53935"; isSelected: true }
                OvalColorSwatch { width: 46; height: 26; color: "#1E88E5" }
                OvalColorSwatch { width: 46; height: 26; color: "#43A047" }
                OvalColorSwatch { width: 46; height: 26; color: "#FB8C00" }
            }
            OvalColorPreviewRow {
                width: 180
                colors: [Theme.colors.primary, Theme.colors.primaryContainer, Theme.colors.income, Theme.colors.warning]
            }
            Rectangle {
                width: parent.width
                height: 56
                radius: 16
                color: Theme.inputFill
                VoiceWaveformVisualizer {
                    anchors.centerIn: parent
                    width: parent.width - 32
                    height: 32
                    soundLevel: 8
                    color: Theme.colors.primary
                }
            }
            Row {
                spacing: 8
                Repeater {
                    model: ["primary", "primaryDark", "primaryContainer", "background", "surface", "border",
                            "textPrimary", "textSecondary", "expense", "income", "warning"]
                    Rectangle {
                        required property string modelData
                        width: 26; height: 26; radius: 6
                        color: Theme.colors[modelData]
                        border.color: Theme.colors.border
                    }
                }
            }
        }
    }

    property Component samplePage: Component {
        Rectangle {
            color: Theme.colors.background
            AppText {
                anchors.centerIn: parent
                text: "Halaman"
                size: 20
            }
        }
    }
    property Component sampleForm: Component {
        Column {
            spacing: 12
            Rectangle {
                width: parent.width; height: 56; radius: 16
                color: Theme.inputFill
                AppText { x: 20; anchors.verticalCenter: parent.verticalCenter; text: "Rp 50.000"; size: 16 }
            }
            AppButton { width: parent.width; text: "Simpan" }
        }
    }

    function show(what) {
        if (what === "confirm")
            AppConfirmDialog.show({ title: "Hapus Transaksi?", message: "Transaksi ini akan dihapus permanen dan tidak dapat dikembalikan.", confirmLabel: "Hapus", icon: Icons.trash2 }, function () {})
        else if (what === "sheet")
            AppFormSheet.show("Ubah Nominal", sampleForm, {}, function () {})
        else if (what === "toast")
            AppToast.success("Transaksi berhasil disimpan")
        else if (what === "toastError")
            AppToast.error("Gagal menyimpan: koneksi terputus saat mengirim data ke server, coba lagi nanti")
        else if (what === "dropdown")
            dropdown.openMenu()
        else if (what === "datePicker")
            AppDatePicker.show({ firstDate: "2024-01-01", lastDate: "2025-03-20", initialDate: "2025-03-10" }, function () {})
        else if (what === "dateRange")
            AppDatePicker.showRange({ firstDate: "2024-01-01", lastDate: "2025-12-31", initialStart: "2025-03-03", initialEnd: "2025-03-12" }, function () {})
        else if (what === "pageOverDialog") {
            show("confirm")
            Navigator.push(samplePage, {}, function () {})
        }
    }
}
