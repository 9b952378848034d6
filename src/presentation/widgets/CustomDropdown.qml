pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The application's selection field. `items` is a list of { value, label };
// picking a row emits selected(value); the owner stores the value and sets
// `value` itself. The menu opens below the box, or above it when the window
// leaves too little room below.
Item {
    id: root
    property var value
    property var items: []
    signal selected(var value)

    readonly property int chosenIndex: WidgetRules.dropdownChosenIndex(items.map(i => i.value), value)
    readonly property bool open: _menu !== null
    property var _menu: null

    implicitWidth: 200
    implicitHeight: 52

    Rectangle {
        id: box
        anchors.fill: parent
        radius: 14
        color: Theme.colors.surface
        border.width: 1.2
        border.color: root.open ? Theme.alpha(Theme.colors.primary, 0.6) : Theme.colors.border
        Behavior on border.color { ColorAnimation { duration: 200 } }

        AppText {
            objectName: "dropdownLabel"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.items.length > 0 ? root.items[Math.max(0, root.chosenIndex)].label : ""
            elide: Text.ElideRight
            size: 15
            weight: Font.Medium
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            codePoint: Icons.chevronDown
            size: 20
            color: Theme.colors.textSecondary
            rotation: root.open ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        }
        TapHandler {
            onTapped: root.toggleMenu()
        }
    }

    function toggleMenu() {
        if (_menu)
            _menu.closeMenu()
        else
            openMenu()
    }

    function openMenu() {
        var layer = Navigator.overlay ? Navigator.overlay : (root.Window.window ? root.Window.window.contentItem : null)
        if (!layer || items.length === 0)
            return
        _menu = menuComponent.createObject(layer, {})
    }

    Component.onDestruction: {
        if (_menu)
            _menu.destroy()
    }

    Component {
        id: menuComponent
        Item {
            id: menuLayer
            anchors.fill: parent
            z: 1000
            property bool closing: false
            // Where the box is; looked up again before every frame, so the
            // menu follows the box when the page under it scrolls or moves.
            property point boxPos: root.mapToItem(menuLayer, 0, 0)
            function followBox() {
                var p = root.mapToItem(menuLayer, 0, 0)
                if (p.x !== boxPos.x || p.y !== boxPos.y)
                    boxPos = p
            }
            Connections {
                target: root.Window.window
                function onAfterAnimating() { menuLayer.followBox() }
            }
            readonly property bool upward: WidgetRules.dropdownOpensUpward(menuLayer.height, boxPos.y, root.height, root.items.length)
            property real expand

            // A press anywhere else closes the menu and still goes on to
            // whatever lies beneath (the press is declined, not consumed).
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: (mouse) => {
                    menuLayer.closeMenu()
                    mouse.accepted = false
                }
            }

            Rectangle {
                id: menu
                objectName: "dropdownMenu"
                x: menuLayer.boxPos.x
                width: root.width
                readonly property real fullHeight: Math.min(250, list.contentHeight + 12)
                height: fullHeight * menuLayer.expand
                y: menuLayer.upward ? menuLayer.boxPos.y - 6 - height : menuLayer.boxPos.y + root.height + 6
                opacity: menuLayer.expand
                radius: 14
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.border
                clip: true
                // A press on the menu ends here: the rows' TapHandlers hold
                // only a passive grab, which would let the control under the
                // menu take the same tap.
                TapHandler {
                    gesturePolicy: TapHandler.WithinBounds
                    grabPermissions: PointerHandler.ApprovesTakeOverByAnything
                }

                ListView {
                    id: list
                    y: 6
                    x: 1
                    width: parent.width - 2
                    height: menu.fullHeight - 12
                    model: root.items
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    delegate: Item {
                        id: row
                        required property var modelData
                        required property int index
                        width: list.width
                        height: 48
                        readonly property bool chosen: index === root.chosenIndex
                        Rectangle {
                            anchors.fill: parent
                            color: row.chosen ? Theme.alpha(Theme.colors.primary, 0.1)
                                              : (rowHover.hovered ? Theme.alpha(Theme.colors.border, 0.6) : "transparent")
                        }
                        AppText {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.right: check.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.label
                            elide: Text.ElideRight
                            color: row.chosen ? Theme.brandText : Theme.colors.textPrimary
                            size: 15
                            weight: row.chosen ? Font.Bold : Font.Normal
                        }
                        AppIcon {
                            id: check
                            visible: row.chosen
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: Icons.check
                            size: 18
                            color: Theme.colors.primary
                        }
                        Rectangle {
                            visible: row.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.colors.border
                        }
                        HoverHandler { id: rowHover }
                        TapHandler {
                            onTapped: {
                                root.selected(row.modelData.value)
                                menuLayer.closeMenu()
                            }
                        }
                    }
                }
            }

            NumberAnimation on expand {
                id: opening
                from: 0
                to: 1
                duration: 200
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                id: closingAnim
                target: menuLayer
                property: "expand"
                to: 0
                duration: 200
                easing.type: Easing.InOutQuad
                onFinished: {
                    root._menu = null
                    menuLayer.destroy()
                }
            }

            // While it closes the menu stays "open", so a tap on the box
            // asks again for closing and never reopens it.
            function closeMenu() {
                if (closing)
                    return
                closing = true
                opening.stop()
                closingAnim.start()
            }
        }
    }
}
