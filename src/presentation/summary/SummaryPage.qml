import QtQuick
import Fenvaro

// Tab 1; keeps room at the end of its content for the phone's floating buttons.
PlaceholderScreen {
    title: "Ringkasan & Wawasan"
    readonly property real endClearance: PlatformLayout.mobileFabClearance
}
