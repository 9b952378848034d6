import QtQuick
import Fenvaro

// The box a chart shows over the touched point or bar: its figure on the
// theme's border colour, at most 120 wide with its margins. A larger figure
// shrinks to that box rather than losing digits. The chart places it.
Rectangle {
    id: tip
    property alias text: label.text
    property alias textObjectName: label.objectName
    width: Math.min(120, label.implicitWidth + 16)
    height: label.implicitHeight + 10
    radius: 8
    color: Theme.colors.border
    AppText {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, tip.width - 16)
        height: implicitHeight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 7
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        size: 12
        weight: Font.Bold
    }
}
