pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// Chooses one of the six palettes. Each entry previews the light variant's
// primary, primaryContainer, expense and income colours (also in dark mode).
// The selection follows the holder's published palette, never the tap.
HorizontalScrollWheel {
    id: root
    objectName: "paletteSelector"
    implicitHeight: 96
    flickable: list

    // The selected card's shadow falls 4 below it and fades out over 10
    // around it, past the 96 of the strip. The list's clip reaches that far
    // out on every side, so the shadow shows whole, while the cards rest
    // where they would without it.
    readonly property real shadowOffset: 4
    readonly property real shadowRadius: 10
    // The strip's own room under each card.
    readonly property real cardBottomRoom: 8
    readonly property real sideRoom: shadowRadius
    readonly property real topRoom: shadowRadius - shadowOffset
    readonly property real bottomRoom: shadowOffset + shadowRadius - cardBottomRoom

    readonly property var entries: [
        { "name": "Autumn Gold", "colors": ["#6D5E0F", "#F8E287", "#BA1A1A", "#43664E"] },
        { "name": "Desert Warm", "colors": ["#855318", "#FFFDCB", "#BA1A1A", "#404B24"] },
        { "name": "Orchid Purple", "colors": ["#6F528A", "#F0DBFF", "#BA1A1A", "#2A7B5B"] },
        { "name": "Rose Crimson", "colors": ["#8B4A62", "#FFD9E3", "#BA1A1A", "#2A7B5B"] },
        { "name": "Sage Emerald", "colors": ["#37693D", "#B8F0B8", "#BA1A1A", "#37693D"] },
        { "name": "Sage Olive", "colors": ["#466730", "#C7EEA9", "#BA1A1A", "#466730"] }
    ]

    ListView {
        id: list
        objectName: "paletteList"
        anchors.fill: parent
        anchors.leftMargin: -root.sideRoom
        anchors.rightMargin: -root.sideRoom
        anchors.topMargin: -root.topRoom
        anchors.bottomMargin: -root.bottomRoom
        orientation: ListView.Horizontal
        spacing: 12
        // The shadow's room before the first entry; after the last, four
        // pixels and the shadow's room.
        leftMargin: root.sideRoom
        rightMargin: 4 + root.sideRoom
        boundsBehavior: Flickable.DragOverBounds
        // Draggable even when every entry fits.
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        model: root.entries
        delegate: Item {
            id: entry
            required property var modelData
            required property int index
            readonly property bool selected: PaletteNotifier.palette === index
            objectName: "paletteEntry_" + index
            width: 154
            height: list.height
            SoftGlow {
                objectName: "paletteShadow"
                anchors.fill: frame
                anchors.topMargin: root.shadowOffset
                anchors.bottomMargin: -root.shadowOffset
                visible: entry.selected
                glowRadius: root.shadowRadius
                spread: 0
                cornerRadius: frame.radius + glowRadius
                color: Theme.alpha(Theme.colors.primary, 0.10)
            }
            Rectangle {
                id: frame
                objectName: "paletteFrame"
                anchors.fill: parent
                anchors.topMargin: root.topRoom
                anchors.bottomMargin: root.cardBottomRoom + root.bottomRoom
                radius: 16
                color: entry.selected ? Theme.alpha(Theme.colors.primary, 0.08) : Theme.colors.surface
                border.width: entry.selected ? 2 : 1
                border.color: entry.selected ? Theme.colors.primary : Theme.colors.border
                Behavior on color { ColorAnimation { duration: 250 } }
                Behavior on border.color { ColorAnimation { duration: 250 } }
                Column {
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    OvalColorPreviewRow {
                        width: parent.width
                        height: 22
                        colors: entry.modelData.colors
                    }
                    Row {
                        width: parent.width
                        spacing: 4
                        AppText {
                            objectName: "paletteName"
                            width: Math.min(implicitWidth, parent.width - (check.visible ? 18 : 0))
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.name
                            size: 12
                            weight: entry.selected ? Font.Bold : Font.DemiBold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        AppIcon {
                            id: check
                            objectName: "paletteCheck"
                            visible: entry.selected
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: Icons.checkCircle2
                            size: 14
                            color: Theme.colors.primary
                        }
                    }
                }
            }
            MouseArea {
                anchors.fill: frame
                cursorShape: Qt.PointingHandCursor
                onClicked: PaletteNotifier.setPaletteIndex(entry.index)
            }
        }
    }
}
