pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Anggaran Bulanan": this month's use of all budgets with the amount that
// may still be spent per day, every budget with its status, and the add,
// change and delete actions. The figures and the writes live in
// BudgetPageController; this file lays out.
Rectangle {
    id: page
    objectName: "budgetPage"
    readonly property string title: "Anggaran Bulanan"
    readonly property alias controller: ctl

    color: Theme.colors.background

    BudgetPageController {
        id: ctl
        shown: !(page._entry && page._entry.closing)
    }
    // The navigator entry holding this page; closing, it is no longer shown.
    property var _entry: null
    Component.onCompleted: _entry = Navigator.entryOf(page)
    // A sheet or dialog stands over the page: its floating button takes no
    // taps that land under the sheet.
    readonly property bool covered: Navigator.depth > 0 && _entry !== null && Navigator.host !== null
                                    && Navigator.host.topEntry() !== _entry // qmllint disable type

    // Closes this page's own entry, whatever has opened above it since.
    function back() { Navigator.close(page) }

    // The form over the page: a new budget without an id (0), else the
    // budget with that local id. Nothing waits for the sheet.
    function showAddEditBudgetDialog(budgetId) {
        var isNew = !(budgetId > 0)
        return AppFormSheet.show(isNew ? "Buat Anggaran Baru" : "Ubah Anggaran", formComponent,
                                 { "budgetId": isNew ? 0 : budgetId, "saver": ctl },
                                 function (result) {
                                     if (result && ctl)
                                         ctl.saveBudget(result.budgetId, result.category, result.amount,
                                                        result.threshold, result.period)
                                 })
    }
    function showDeleteConfirmDialog(budgetId, category) {
        return AppConfirmDialog.show({
            "title": "Hapus Anggaran?",
            "message": "Apakah Anda yakin ingin menghapus anggaran kategori \"" + category + "\"?",
            "confirmLabel": "Hapus",
            "icon": Icons.trash2
        }, function (confirmed) {
            if (confirmed === true && ctl)
                ctl.deleteBudget(budgetId)
        })
    }

    Component { id: formComponent; AddEditBudgetDialog {} }

    RowLayout {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        height: 56
        spacing: 4
        MouseArea {
            objectName: "pageBackButton"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            cursorShape: Qt.PointingHandCursor
            onClicked: page.back()
            AppIcon { anchors.centerIn: parent; codePoint: Icons.arrowLeft; size: 22; color: Theme.colors.textPrimary }
        }
        AppText {
            objectName: "pageTitle"
            Layout.fillWidth: true
            text: page.title
            size: 18
            weight: Font.Bold
            color: Theme.isDarkMode ? Theme.colors.primary : Theme.colors.primaryDark
            elide: Text.ElideRight
        }
    }

    BusyDots {
        objectName: "budgetPageBusy"
        visible: ctl.state === "loading"
        anchors.centerIn: parent
        size: 40
        color: Theme.colors.primary
    }

    AppText {
        objectName: "budgetPageError"
        visible: ctl.state === "error"
        anchors.centerIn: parent
        width: parent.width - 48
        text: ctl.errorText
        role: "expense"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Flickable {
        id: flick
        objectName: "budgetPageScroll"
        enabled: !page.covered
        visible: ctl.state === "data"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: body.implicitHeight + 40 + 88
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: body
            x: 20 + Math.max(0, (flick.width - 40 - width) / 2)
            y: 20
            width: Math.min(flick.width - 40, 800)
            spacing: 16

            // The summary card.
            Rectangle {
                id: summary
                objectName: "budgetSummaryCard"
                Layout.fillWidth: true
                implicitHeight: summaryColumn.implicitHeight + 40
                radius: 20
                border.width: 1
                border.color: Theme.alpha(Theme.colors.border, 0.65)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.isDarkMode ? Theme.alpha(Theme.colors.border, 0.8) : Theme.colors.surface }
                    GradientStop { position: 1; color: Theme.isDarkMode ? Theme.colors.surface : Theme.alpha(Theme.colors.border, 0.4) }
                }
                opacity: 0
                transform: Translate { id: summarySlide; y: summary.height / 10 }
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: summary; property: "opacity"; from: 0; to: 1; duration: 250 }
                    NumberAnimation { target: summarySlide; property: "y"; to: 0; duration: 250; easing.type: Easing.OutCubic }
                }

                ColumnLayout {
                    id: summaryColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 12
                    // The badge stands beside the daily figure while the
                    // figure keeps at least 16 pixels there, else under it.
                    GridLayout {
                        id: safeRow
                        Layout.fillWidth: true
                        columns: WidgetRules.shrinksBelow(width - columnSpacing - daysPill.implicitWidth,
                                                          dailySafe.implicitWidth, dailySafe.size, 16) ? 1 : 2
                        columnSpacing: 12
                        rowSpacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            AppText {
                                Layout.fillWidth: true
                                text: "Safe-to-Spend Harian"
                                size: 13
                                role: "textSecondary"
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 8
                                elide: Text.ElideRight
                            }
                            AppText {
                                id: dailySafe
                                objectName: "budgetPageDailySafe"
                                Layout.fillWidth: true
                                text: ctl.dailySafeText
                                size: 28
                                weight: Font.Bold
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 8
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        Rectangle {
                            id: daysPill
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: daysBadge.implicitWidth + 20
                            implicitHeight: daysBadge.implicitHeight + 10
                            radius: height / 2
                            color: Theme.alpha(ctl.usageColor, 0.1)
                            AppText {
                                id: daysBadge
                                objectName: "budgetPageDaysLeft"
                                anchors.centerIn: parent
                                text: ctl.daysLeftText
                                size: 12
                                weight: Font.Bold
                                color: ctl.usageColor
                            }
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 10
                        Rectangle { anchors.fill: parent; radius: 5; color: Theme.colors.border }
                        Rectangle {
                            objectName: "budgetPageUsageBar"
                            width: parent.width * ctl.usageBar
                            height: parent.height
                            radius: 5
                            color: ctl.usageColor
                        }
                    }
                    FigureLine {
                        Layout.fillWidth: true
                        first.objectName: "budgetPageSpent"
                        first.text: ctl.spentText + ctl.percentText
                        first.size: 13
                        first.weight: Font.Bold
                        second.objectName: "budgetPageLimit"
                        second.text: ctl.limitText
                        second.size: 13
                        second.role: "textSecondary"
                    }
                }
            }

            AppText {
                Layout.topMargin: 8
                text: "Batas Anggaran Kategori"
                size: 16
                weight: Font.Bold
            }

            ColumnLayout {
                id: listPart
                Layout.fillWidth: true
                spacing: 16
                SequentialAnimation on opacity {
                    running: true
                    // Hidden until the list fades in.
                    NumberAnimation { from: 0; to: 0; duration: 100 }
                    NumberAnimation { from: 0; to: 1; duration: 250 }
                }

                ColumnLayout {
                    objectName: "budgetPageEmpty"
                    visible: ctl.empty
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    spacing: 10
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        codePoint: Icons.piggyBank
                        size: 72
                        color: Theme.alpha(Theme.colors.textSecondary, 0.25)
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: "Belum ada anggaran bulanan."
                        size: 16
                        weight: Font.Bold
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: "Buat batas anggaran belanja bulanan per kategori untuk mengontrol pengeluaran Anda dengan lebih bijak."
                        size: 14
                        role: "textSecondary"
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                }

                Repeater {
                    model: ctl.rows
                    delegate: Rectangle {
                        id: budgetRow
                        objectName: "budgetPageRow"
                        required property var modelData
                        readonly property color statusColor: modelData.status === "over" ? Theme.colors.expense
                                                           : modelData.status === "near" ? "#F59E0B"
                                                           : Theme.colors.primary
                        Layout.fillWidth: true
                        implicitHeight: rowColumn.implicitHeight + 32
                        radius: 16
                        color: Theme.colors.surface
                        border.width: modelData.outlineWidth
                        border.color: modelData.status === "over" ? Theme.alpha(Theme.colors.expense, 0.4)
                                    : modelData.status === "near" ? Theme.alpha("#F59E0B", 0.4)
                                    : Theme.colors.border

                        ColumnLayout {
                            id: rowColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 16
                            spacing: 10
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                Rectangle {
                                    Layout.preferredWidth: 40
                                    Layout.preferredHeight: 40
                                    radius: 20
                                    color: Theme.alpha(budgetRow.statusColor, 0.1)
                                    AppIcon {
                                        objectName: "budgetPageRowIcon"
                                        anchors.centerIn: parent
                                        codePoint: budgetRow.modelData.glyph
                                        size: 20
                                        color: budgetRow.statusColor
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    AppText {
                                        objectName: "budgetPageRowName"
                                        Layout.fillWidth: true
                                        text: budgetRow.modelData.category
                                        size: 15
                                        weight: Font.Bold
                                        elide: Text.ElideRight
                                    }
                                    AppText {
                                        objectName: "budgetPageRowStatus"
                                        Layout.fillWidth: true
                                        text: budgetRow.modelData.statusText
                                        size: 12
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 8
                                        maximumLineCount: 1
                                        weight: budgetRow.modelData.statusBold ? Font.Bold : Font.Normal
                                        color: Theme.legibleOn(budgetRow.statusColor, budgetRow.color)
                                        elide: Text.ElideRight
                                    }
                                }
                                RowActionMenu {
                                    objectName: "budgetPageRowMenu"
                                    onChosen: (value) => {
                                        if (value === "edit")
                                            page.showAddEditBudgetDialog(budgetRow.modelData.localId)
                                        else if (value === "delete")
                                            page.showDeleteConfirmDialog(budgetRow.modelData.localId,
                                                                         budgetRow.modelData.category)
                                    }
                                }
                            }
                            Item {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 8
                                Rectangle { anchors.fill: parent; radius: 4; color: Theme.alpha(Theme.colors.border, 0.5) }
                                Rectangle {
                                    width: parent.width * budgetRow.modelData.bar
                                    height: parent.height
                                    radius: 4
                                    color: budgetRow.statusColor
                                }
                            }
                            FigureLine {
                                Layout.fillWidth: true
                                first.objectName: "budgetPageRowSpent"
                                first.text: budgetRow.modelData.spentText
                                first.size: 12
                                first.weight: Font.Bold
                                first.role: budgetRow.modelData.status === "over" ? "expense" : "textPrimary"
                                second.objectName: "budgetPageRowLimit"
                                second.text: budgetRow.modelData.limitText
                                second.size: 12
                                second.role: "textSecondary"
                            }
                        }
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "budgetAddButton"
        enabled: !page.covered
        opacity: 1 // covered is no reason to fade
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        kind: "primary"
        iconCodePoint: Icons.plus
        text: "Tambah Anggaran"
        fontSize: 15
        onClicked: page.showAddEditBudgetDialog(0)
    }
}
