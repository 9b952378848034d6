pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The category picker: a grid of the user's categories of one kind, the
// current choice highlighted. It closes its own sheet: with the picked
// { name, glyph }, or without a value for its close button, a dismissal and
// "Kelola Kategori" (which then opens the category management page).
Rectangle {
    id: sheet
    objectName: "categoryPickerSheet"
    property bool isExpense: true
    property string selectedCategory: ""

    readonly property real maxHeight: Window.height * 0.7
    implicitHeight: Math.min(maxHeight, content.implicitHeight)
    color: Theme.colors.surface
    radius: 24
    // Only the top corners are round.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 24
        color: sheet.color
    }

    CategoryPickerController {
        id: ctl
        objectName: "categoryPickerController"
        isExpense: sheet.isExpense
        windowWidth: sheet.Window.width
    }

    function pick(name, iconName) {
        if (ctl.finish())
            Navigator.close(sheet, { "name": name, "glyph": Icons.categoryCodePoint(iconName) })
    }
    function cancel() {
        if (ctl.finish())
            Navigator.dismiss(sheet)
    }
    function manageCategories() {
        if (!ctl.finish())
            return
        Navigator.dismiss(sheet)
        Navigator.push(Qt.resolvedUrl("../../profile/CategoryManagementPage.qml"), {})
    }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top

        Item {
            width: parent.width
            height: 20
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Theme.alpha(Theme.colors.textSecondary, 0.2)
            }
        }
        Item {
            width: parent.width
            height: 64
            Column {
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.right: closeButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    width: parent.width
                    text: "Pilih Kategori"
                    size: 18
                    weight: Font.Bold
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: "Pilih kategori transaksi di bawah ini"
                    size: 13
                    role: "textSecondary"
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                id: closeButton
                objectName: "categoryPickerClose"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 16
                color: Theme.alpha(Theme.colors.border, 0.5)
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: Icons.x
                    size: 18
                    color: Theme.colors.textSecondary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheet.cancel()
                }
            }
        }

        // The body takes what is left under the 70 % limit and scrolls.
        Item {
            id: body
            width: parent.width
            readonly property real fixedHeight: 20 + 64 + footer.height
            readonly property real wanted: ctl.categories && ctl.categories.count > 0 ? grid.height + 16 : 80
            height: Math.max(0, Math.min(wanted, sheet.maxHeight - fixedHeight))

            AppText {
                objectName: "categoryPickerEmpty"
                visible: !ctl.categories || ctl.categories.count === 0
                anchors.centerIn: parent
                text: "Tidak ada kategori tersedia"
                role: "textSecondary"
            }
            Flickable {
                id: scroller
                objectName: "categoryPickerScroll"
                visible: !!ctl.categories && ctl.categories.count > 0
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                contentHeight: grid.height + 16
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Grid {
                    id: grid
                    objectName: "categoryPickerGrid"
                    width: scroller.width
                    y: 4
                    columns: ctl.columns
                    spacing: 12
                    readonly property real tileSize: (width - spacing * (columns - 1)) / columns
                    Repeater {
                        model: ctl.categories
                        delegate: Item {
                            id: tile
                            required property string name
                            required property string iconName
                            required property color color
                            readonly property bool selected: name === sheet.selectedCategory
                            objectName: "categoryTile_" + name
                            width: grid.tileSize
                            height: grid.tileSize

                            Rectangle {
                                objectName: "categoryTileFill"
                                anchors.fill: parent
                                radius: 16
                                color: tile.selected ? Theme.alpha(tile.color, 0.12) : Theme.colors.surface
                                border.width: tile.selected ? 2 : 1
                                border.color: tile.selected ? tile.color : Theme.colors.border
                            }

                            Column {
                                anchors.centerIn: parent
                                width: parent.width - 12
                                spacing: 6
                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: Math.min(44, tile.height * 0.45)
                                    height: width
                                    radius: width / 2
                                    color: Theme.alpha(tile.color, tile.selected ? 0.2 : 0.08)
                                    AppIcon {
                                        anchors.centerIn: parent
                                        iconKey: tile.iconName
                                        size: parent.width * 0.5
                                        color: Theme.markOn(tile.color, Theme.colors.surface)
                                    }
                                }
                                AppText {
                                    objectName: "categoryTileName"
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: tile.name
                                    size: 12
                                    weight: tile.selected ? Font.Bold : Font.DemiBold
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 7
                                    maximumLineCount: 1
                                }
                            }
                            Rectangle {
                                objectName: "categoryTileBadge"
                                visible: tile.selected
                                anchors.top: parent.top
                                anchors.right: parent.right
                                anchors.topMargin: 8
                                anchors.rightMargin: 8
                                width: 18
                                height: 18
                                radius: 9
                                color: tile.color
                                AppIcon {
                                    anchors.centerIn: parent
                                    codePoint: Icons.check
                                    size: 12
                                    color: "white"
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: sheet.pick(tile.name, tile.iconName)
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: footer
            width: parent.width
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.colors.border
            }
            Item {
                width: parent.width
                height: 56
                Rectangle {
                    id: manage
                    objectName: "categoryPickerManage"
                    anchors.centerIn: parent
                    width: manageRow.implicitWidth + 24
                    height: 40
                    radius: 20
                    color: manageArea.containsMouse ? Theme.alpha(Theme.colors.primary, 0.08) : "transparent"
                    Row {
                        id: manageRow
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: Icons.cog
                            size: 18
                            color: Theme.colors.primary
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Kelola Kategori"
                            size: 14
                            weight: Font.DemiBold
                            role: "primary"
                        }
                    }
                    MouseArea {
                        id: manageArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: sheet.manageCategories()
                    }
                }
            }
        }
    }
}
