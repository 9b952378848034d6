import QtQuick
import Fenvaro

// Stand-in for the main layout until it is built.
Rectangle {
    objectName: "mainLayoutPage"
    color: Theme.colors.background
    Text {
        anchors.centerIn: parent
        text: "Fenvaro"
        color: Theme.colors.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 48
        font.weight: Font.ExtraBold
    }
}
