import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Fenvaro"

    Label {
        anchors.centerIn: parent
        text: "Fenvaro"
        font.family: "Plus Jakarta Sans"
        font.pixelSize: 48
        font.weight: Font.ExtraBold
    }
}
