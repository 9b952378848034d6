import QtQuick
import Fenvaro

// Tab 3. Its title bar ends with the sync status badge, whose first watch
// starts the connection monitor.
PlaceholderScreen {
    title: "Profil Saya"
    SyncStatusIndicator {
        objectName: "syncStatusIndicator"
    }
}
