pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Kelola Kategori": the user's expense and income categories in two tabs,
// delete (all but "Lainnya") after a confirmation, and the add sheet. Every
// write goes through the category holder; the page keeps no list.
Rectangle {
    id: page
    objectName: "categoryManagementPage"
    color: Theme.colors.background
    property int currentTab: 0
    readonly property alias controller: ctl
    readonly property var holder: App.categoryProvider
    // On a wide window the tabs and their lists keep the profile tab's width, centred.
    readonly property real maxWidth: 1000

    CategoryManagementController {
        id: ctl
        objectName: "categoryManagementController"
    }

    function confirmDelete(localId, name) {
        AppConfirmDialog.show({
            "title": "Hapus Kategori?",
            "message": "Apakah Anda yakin ingin menghapus kategori \"" + name
                       + "\"? Transaksi lama dengan kategori ini tidak akan hilang, tapi akan diset ke ikon standar.",
            "confirmLabel": "Hapus",
            "icon": Icons.trash2
        }, function (result) {
            if (result === true)
                ctl.deleteCategory(localId, name)
        })
    }
    function openAddSheet() {
        Navigator.openSheet(Qt.resolvedUrl("AddCategorySheet.qml"), { "isExpense": page.currentTab === 0 },
                            function (value) {
                                if (value && value.name !== undefined)
                                    ctl.addCategory(value.name, value.isExpense, value.iconName, value.color)
                            })
    }

    Item {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        Rectangle {
            id: back
            objectName: "categoryManagementBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: backArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.arrowLeft
                size: 22
                color: Theme.colors.textPrimary
            }
            MouseArea {
                id: backArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.dismiss(page)
            }
        }
        AppBarTitle {
            objectName: "screenTitle"
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "Kelola Kategori"
        }
    }

    Row {
        id: tabBar
        anchors.top: appBar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(page.maxWidth, parent.width)
        height: 48
        Repeater {
            model: ["Pengeluaran", "Pemasukan"]
            delegate: Item {
                id: tab
                required property string modelData
                required property int index
                readonly property bool selected: page.currentTab === index
                objectName: "categoryTab_" + index
                width: tabBar.width / 2
                height: tabBar.height
                AppText {
                    anchors.centerIn: parent
                    text: tab.modelData
                    size: 14
                    weight: tab.selected ? Font.Bold : Font.Medium
                    role: tab.selected ? "primary" : "textSecondary"
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 32
                    height: 3
                    radius: 1.5
                    visible: tab.selected
                    color: Theme.colors.primary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.currentTab = tab.index
                }
            }
        }
    }
    Rectangle {
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Theme.colors.border
    }

    Item {
        id: body
        anchors.top: tabBar.bottom
        anchors.topMargin: 1
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(page.maxWidth, parent.width)
        anchors.bottom: parent.bottom

        BusyDots {
            objectName: "categoriesLoading"
            anchors.centerIn: parent
            visible: page.holder !== null && page.holder.loading
            size: 40
            color: Theme.colors.primary
        }
        AppText {
            objectName: "categoriesError"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: page.holder !== null && page.holder.hasError
            text: page.holder ? "Gagal memuat kategori: " + page.holder.errorText : ""
            role: "expense"
        }
        ListView {
            id: pages
            objectName: "categoryPages"
            anchors.fill: parent
            visible: page.holder !== null && !page.holder.loading && !page.holder.hasError
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 250
            clip: true
            currentIndex: page.currentTab
            onCurrentIndexChanged: page.currentTab = currentIndex
            model: 2
            delegate: Item {
                id: tabPage
                required property int index
                width: pages.width
                height: pages.height
                readonly property var categories: page.holder
                    ? (index === 0 ? page.holder.expenseCategories : page.holder.incomeCategories) : null
                AppText {
                    objectName: "categoriesEmpty_" + tabPage.index
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: "Belum ada kategori kustom"
                    role: "textSecondary"
                }
                ListView {
                    id: list
                    objectName: "categoryList_" + tabPage.index
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    topMargin: 16
                    bottomMargin: 96
                    spacing: 12
                    clip: true
                    model: tabPage.categories
                    delegate: Item {
                        id: card
                        required property var localId
                        required property string name
                        required property string iconName
                        required property color color
                        readonly property bool locked: ctl.isLocked(name)
                        objectName: "categoryRow"
                        width: list.width
                        height: 64
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: Theme.colors.surface
                            border.width: 1
                            border.color: Theme.colors.border
                        }
                        Rectangle {
                            id: circle
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            radius: 20
                            color: Theme.alpha(card.color, 0.12)
                            AppIcon {
                                anchors.centerIn: parent
                                iconKey: card.iconName
                                size: 18
                                color: Theme.markOn(card.color, Theme.colors.surface)
                            }
                        }
                        AppText {
                            objectName: "categoryName"
                            anchors.left: circle.right
                            anchors.leftMargin: 14
                            anchors.right: trailing.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.name
                            size: 15
                            weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Item {
                            id: trailing
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            AppIcon {
                                objectName: "categoryLock"
                                anchors.centerIn: parent
                                visible: card.locked
                                codePoint: Icons.lock
                                size: 18
                                color: Theme.alpha(Theme.colors.textSecondary, 0.5)
                            }
                            Rectangle {
                                objectName: "categoryDelete"
                                anchors.fill: parent
                                radius: 20
                                visible: !card.locked
                                color: deleteArea.containsMouse ? Theme.alpha(Theme.colors.expense, 0.1) : "transparent"
                                AppIcon {
                                    anchors.centerIn: parent
                                    codePoint: Icons.trash2
                                    size: 20
                                    color: Theme.colors.expense
                                }
                                MouseArea {
                                    id: deleteArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: page.confirmDelete(card.localId, card.name)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "addCategoryButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: addRow.implicitWidth + 40
        height: 52
        radius: 26
        color: Theme.colors.primary
        Row {
            id: addRow
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: Icons.plus
                size: 20
                color: Theme.onPrimary
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Tambah Kategori"
                size: 15
                weight: Font.Bold
                color: Theme.onPrimary
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: page.openAddSheet()
        }
    }
}
