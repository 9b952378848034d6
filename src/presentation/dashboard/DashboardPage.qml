import QtQuick
import Fenvaro

// Tab 0. `viewAll` is its "Lihat Semua": the main layout selects the
// history tab.
PlaceholderScreen {
    signal viewAll()
    title: "Dashboard"
}
