import QtQuick
import Fenvaro

// Tab 2.
PlaceholderScreen {
    title: "Riwayat Transaksi"
}
