import QtQuick
import QtQuick.Controls
import Fenvaro

// MyApp: the themed application whose home is the authentication gate.
// Theme mode and palette come from their holders; the theme runtime fades
// between them and keeps the title bar in step.
ApplicationWindow {
    id: window
    objectName: "myApp"
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Fenvaro"
    color: Theme.colors.background
    font.family: Theme.fontFamily

    AppNavigator {
        AuthGate {
            anchors.fill: parent
        }
    }
}
