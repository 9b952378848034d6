pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// A row's popup menu of the budget and goals pages: the vertical dots open
// the shared "Ubah" / "Hapus" items; `chosen(value)` tells which was picked.
// Closing the menu any other way chooses nothing.
Item {
    id: root
    signal chosen(string value)
    // The shared item table: value, glyph, label and colour role.
    readonly property var items: [
        { "value": "edit", "glyph": Icons.pencil, "label": "Ubah", "role": "textPrimary" },
        { "value": "delete", "glyph": Icons.trash2, "label": "Hapus", "role": "expense" }
    ]
    readonly property bool open: _menu !== null
    property var _menu: null

    implicitWidth: 40
    implicitHeight: 40

    AppIcon {
        anchors.centerIn: parent
        codePoint: Icons.moreVertical
        size: 20
        color: Theme.alpha(Theme.colors.textSecondary, 0.6)
    }
    TapHandler { onTapped: root.openMenu() }

    function openMenu() {
        var layer = Navigator.overlay ? Navigator.overlay : (root.Window.window ? root.Window.window.contentItem : null)
        if (!layer || _menu)
            return
        _menu = menuComponent.createObject(layer, {})
    }
    // Picks an item by its value, as a tap on it does (tests, keyboard).
    function choose(value) {
        if (_menu)
            _menu.finish(value)
    }

    Component.onDestruction: {
        if (_menu)
            _menu.destroy()
    }

    Component {
        id: menuComponent
        Item {
            id: menuLayer
            objectName: "rowActionLayer"
            anchors.fill: parent
            z: 1000
            function finish(value) {
                root._menu = null
                menuLayer.destroy()
                if (value !== "")
                    root.chosen(value)
            }
            readonly property point anchorPos: root.mapToItem(menuLayer, 0, 0)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: menuLayer.finish("")
            }
            Rectangle {
                id: menu
                objectName: "rowActionMenu"
                width: 160
                height: column.height + 12
                x: Math.max(8, Math.min(menuLayer.anchorPos.x + root.width - width, menuLayer.width - width - 8))
                y: menuLayer.anchorPos.y + root.height + height + 8 > menuLayer.height ? menuLayer.anchorPos.y - height
                                                                               : menuLayer.anchorPos.y + root.height
                radius: 14
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.border
                // A press on the menu ends here: the items' own TapHandlers
                // hold only a passive grab, which would let the control under
                // the menu (a row's "Tabung Sekarang") take the same tap.
                TapHandler {
                    gesturePolicy: TapHandler.WithinBounds
                    grabPermissions: PointerHandler.ApprovesTakeOverByAnything
                }
                Column {
                    id: column
                    y: 6
                    width: parent.width
                    Repeater {
                        model: root.items
                        delegate: Item {
                            id: entry
                            required property var modelData
                            objectName: "rowAction_" + modelData.value
                            width: column.width
                            height: 48
                            Rectangle {
                                anchors.fill: parent
                                color: entryHover.hovered ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
                            }
                            Row {
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 12
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    codePoint: entry.modelData.glyph
                                    size: 18
                                    color: entry.modelData.role === "expense" ? Theme.colors.expense : Theme.colors.textPrimary
                                }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.modelData.label
                                    size: 15
                                    role: entry.modelData.role
                                }
                            }
                            HoverHandler { id: entryHover }
                            TapHandler { onTapped: menuLayer.finish(entry.modelData.value) }
                        }
                    }
                }
            }
        }
    }
}
