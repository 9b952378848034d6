pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// A palette's colours as a row of equal-width, untappable pills 5 apart.
Item {
    id: root
    property var colors: []
    implicitHeight: 22
    implicitWidth: 120

    Row {
        id: row
        anchors.fill: parent
        spacing: 5
        Repeater {
            model: root.colors
            OvalColorSwatch {
                required property var modelData
                width: (row.width - row.spacing * (root.colors.length - 1)) / root.colors.length
                height: row.height
                color: modelData
                isSelected: false
                tappable: false
            }
        }
    }
}
