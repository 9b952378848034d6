pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// Tab 2: every transaction of the user, newest first, narrowed by a search,
// a type and a category. The tab is built once and kept, so its filters stay
// while other tabs are shown. The filtering is the controller's.
Rectangle {
    id: page
    readonly property alias controller: ctl

    color: Theme.colors.background

    Item {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        AppBarTitle {
            objectName: "screenTitle"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "Riwayat Transaksi"
        }
    }

    HistoryController {
        id: ctl
        objectName: "historyController"
        // "Reset filter" empties the field too.
        onFiltersChanged: if (search.text !== searchQuery) search.text = searchQuery
    }

    ColumnLayout {
        id: body
        objectName: "historyBody"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(1000, page.width)
        spacing: 12

        // The search field.
        Rectangle {
            // A press on its glyph or its clear button keeps the typing going.
            readonly property bool isTextFieldBox: true
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 50
            radius: 14
            color: Theme.colors.surface
            border.width: search.activeFocus ? 1.5 : 1
            border.color: search.activeFocus ? Theme.colors.primary : Theme.colors.border

            AppIcon {
                id: searchGlyph
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                codePoint: Icons.search
                size: 20
                color: Theme.colors.textSecondary
            }
            TextInput {
                id: search
                objectName: "historySearchField"
                anchors.left: searchGlyph.right
                anchors.leftMargin: 10
                anchors.right: clear.visible ? clear.left : parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: Theme.colors.textPrimary
                selectionColor: Theme.alpha(Theme.colors.primary, 0.3)
                onTextChanged: ctl.searchQuery = text
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: search.text.length === 0
                    text: "Cari catatan atau kategori..."
                    size: 15
                    role: "textSecondary"
                    roleOpacity: 0.7
                }
            }
            Rectangle {
                id: clear
                objectName: "historySearchClear"
                visible: ctl.searchQuery.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                radius: 17
                color: clearArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: Icons.x
                    size: 18
                    color: Theme.colors.textSecondary
                }
                MouseArea {
                    id: clearArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: ctl.searchQuery = ""
                }
            }
        }

        // The chip row: type chips, a divider, "Semua" and the category pills.
        HorizontalScrollWheel {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            flickable: chipFlick
            Flickable {
                id: chipFlick
                objectName: "historyChipRow"
                width: body.width
                height: 40
                contentWidth: chips.width + 32
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    x: 16
                    height: parent.height
                    spacing: 8
                    Repeater {
                        model: [
                            { "label": "Semua", "value": 0, "role": "primary" },
                            { "label": "Keluar", "value": 1, "role": "expense" },
                            { "label": "Masuk", "value": 2, "role": "income" }
                        ]
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            readonly property bool selected: ctl.typeFilter === modelData.value
                            readonly property color tint: Theme.colors[modelData.role]
                            objectName: "historyTypeChip" + modelData.value
                            anchors.verticalCenter: parent.verticalCenter
                            height: 36
                            width: chipLabel.implicitWidth + 32
                            radius: 18
                            color: selected ? tint : Theme.colors.surface
                            border.width: selected ? 1.5 : 1
                            border.color: selected ? tint : Theme.colors.border
                            Behavior on color { ColorAnimation { duration: 150 } }
                            AppText {
                                id: chipLabel
                                anchors.centerIn: parent
                                text: chip.modelData.label
                                size: 14
                                weight: chip.selected ? Font.Bold : Font.Medium
                                color: chip.selected ? Theme.onFill(chip.tint) : Theme.colors.textSecondary
                            }
                            TapHandler { onTapped: ctl.selectType(chip.modelData.value) }
                        }
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 24
                        color: Theme.colors.border
                    }
                    HistoryPill {
                        objectName: "historyPillAll"
                        label: "Semua"
                        glyph: Icons.layoutGrid
                        tint: Theme.colors.primary
                        selected: !ctl.hasCategoryFilter
                        onTapped: ctl.clearCategory()
                    }
                    Repeater {
                        model: ctl.pills
                        delegate: HistoryPill {
                            required property var modelData
                            objectName: "historyPill_" + modelData.name
                            label: modelData.name
                            glyph: modelData.glyph
                            tint: modelData.color
                            selected: ctl.hasCategoryFilter && ctl.categoryFilter === modelData.name
                            onTapped: ctl.tapCategory(modelData.name)
                        }
                    }
                }
            }
        }

        // The list area, by the holder's state.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyDots {
                objectName: "historyBusy"
                anchors.centerIn: parent
                visible: ctl.loading
                size: 40
                color: Theme.colors.primary
            }
            AppText {
                objectName: "historyError"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: !ctl.loading && ctl.hasError
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Error: " + ctl.errorText
            }
            ColumnLayout {
                anchors.fill: parent
                visible: !ctl.loading && !ctl.hasError
                spacing: 8

                RowLayout {
                    objectName: "historyCountLine"
                    visible: ctl.filterActive
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 8
                    AppText {
                        objectName: "historyCountText"
                        Layout.fillWidth: true
                        text: ctl.countText
                        size: 13
                        role: "textSecondary"
                        elide: Text.ElideRight
                    }
                    AppButton {
                        objectName: "historyResetFilter"
                        kind: "text"
                        text: "Reset filter"
                        fontSize: 13
                        implicitHeight: 32
                        implicitWidth: 110
                        onClicked: ctl.resetFilters()
                    }
                }
                ListView {
                    id: list
                    objectName: "historyList"
                    visible: ctl.count > 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 12
                    model: ctl.model
                    boundsBehavior: Flickable.StopAtBounds
                    reuseItems: false
                    // No current row: a ListView keeps its current item's card alive
                    // wherever the view is, one card more than the rows it shows.
                    currentIndex: -1
                    // Room below the last card for the phone layout's floating buttons.
                    topMargin: 4
                    bottomMargin: 80
                    delegate: TransactionItemCard {
                        width: ListView.view.width - 32
                        x: 16
                        onEditRequested: (row) => Navigator.push(Qt.resolvedUrl("../input/EditTransactionPage.qml").toString(),
                                                                 { "transaction": ctl.model.get(row) })
                        onDeleteConfirmed: (id) => ctl.deleteTransaction(id)
                    }
                }
                Item {
                    objectName: "historyEmpty"
                    visible: ctl.count === 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 12
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            codePoint: Icons.folderOpen
                            size: 64
                            color: Theme.alpha(Theme.colors.textSecondary, 0.5)
                        }
                        AppText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "Tidak ada transaksi yang cocok"
                            size: 16
                            role: "textSecondary"
                            wrapMode: Text.Wrap
                        }
                        AppButton {
                            objectName: "historyClearAll"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: ctl.filterActive
                            kind: "text"
                            text: "Hapus semua filter"
                            fontSize: 14
                            implicitHeight: 36
                            implicitWidth: 180
                            onClicked: ctl.resetFilters()
                        }
                    }
                }
            }
        }
    }
}
