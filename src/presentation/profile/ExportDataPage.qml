pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Ekspor Lanjutan": the user's transactions, narrowed by period, type and
// category, written as CSV or JSON and handed to the share layer. Pushed from
// the profile menu; the choices live as long as the page.
Rectangle {
    id: page
    objectName: "exportDataPage"
    readonly property alias controller: ctl

    color: Theme.colors.background

    ExportDataController {
        id: ctl
        objectName: "exportDataController"
    }

    function selectCustomDateRange() {
        var args = {
            "firstDate": ctl.firstPickableDate(),
            "lastDate": ctl.lastPickableDate(),
            "lightScheme": true
        }
        if (ctl.hasCustomRange) {
            args.initialStart = ctl.customStartDay
            args.initialEnd = ctl.customEndDay
        }
        AppDatePicker.showRange(args, function (range) {
            if (range && range.start && range.end)
                ctl.setCustomRange(range.start, range.end)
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
            objectName: "exportBackButton"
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
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Ekspor Lanjutan"
        }
    }

    Flickable {
        id: scroller
        objectName: "exportScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: (scroller.width - width) / 2
            y: 8
            width: Math.min(720, scroller.width - 40)
            spacing: 14

            component SectionHeader: AppText {
                Layout.topMargin: 8
                size: 15
                weight: Font.Bold
                role: "primary"
            }

            SectionHeader { text: "Format File Ekspor" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: [
                        { "title": "CSV", "description": "Comma Separated Values (.csv) untuk Excel" },
                        { "title": "JSON", "description": "JavaScript Object Notation (.json) untuk Developer" }
                    ]
                    delegate: Rectangle {
                        id: formatCard
                        required property var modelData
                        readonly property bool chosen: ctl.format === modelData.title
                        objectName: "exportFormat" + modelData.title
                        // As tall as the taller card's text needs; both share the row's height.
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        Layout.preferredHeight: formatColumn.implicitHeight + 28
                        radius: 16
                        color: chosen ? Qt.tint(Theme.colors.surface, Theme.alpha(Theme.colors.primary, 0.12)) : Theme.colors.surface
                        border.width: chosen ? 1.5 : 1
                        border.color: chosen ? Theme.alpha(Theme.colors.primary, 0.4) : Theme.colors.border
                        Behavior on color { ColorAnimation { duration: 200 } }
                        ColumnLayout {
                            id: formatColumn
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 6
                            RowLayout {
                                Layout.fillWidth: true
                                AppText {
                                    Layout.fillWidth: true
                                    text: formatCard.modelData.title
                                    size: 17
                                    weight: Font.Bold
                                }
                                AppIcon {
                                    codePoint: formatCard.chosen ? Icons.checkCircle2 : Icons.circle
                                    size: 20
                                    color: formatCard.chosen ? Theme.colors.primary : Theme.alpha(Theme.colors.textSecondary, 0.5)
                                }
                            }
                            AppText {
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                text: formatCard.modelData.description
                                size: 12
                                role: "textSecondary"
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                        }
                        TapHandler { onTapped: ctl.format = formatCard.modelData.title }
                    }
                }
            }

            SectionHeader { text: "Rentang Waktu" }
            CustomDropdown {
                objectName: "exportPeriodDropdown"
                Layout.fillWidth: true
                value: ctl.period
                items: [
                    { "value": "ALL", "label": "Semua Waktu" },
                    { "value": "THIS_MONTH", "label": "Bulan Ini" },
                    { "value": "LAST_30_DAYS", "label": "30 Hari Terakhir" },
                    { "value": "CUSTOM", "label": "Rentang Kustom (Pilih Tanggal)" }
                ]
                onSelected: (value) => ctl.period = value
            }
            Rectangle {
                objectName: "exportCustomRange"
                visible: ctl.period === "CUSTOM"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                radius: 14
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.border
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 10
                    AppIcon { codePoint: Icons.calendarRange; size: 20; color: Theme.colors.primary }
                    AppText {
                        objectName: "exportCustomRangeText"
                        Layout.fillWidth: true
                        text: ctl.customRangeText
                        size: 14
                        weight: Font.Medium
                        elide: Text.ElideRight
                    }
                    AppIcon { codePoint: Icons.chevronRight; size: 18; color: Theme.colors.textSecondary }
                }
                TapHandler { onTapped: page.selectCustomDateRange() }
            }

            SectionHeader { text: "Tipe Transaksi" }
            CustomDropdown {
                objectName: "exportTypeDropdown"
                Layout.fillWidth: true
                value: ctl.type
                items: [
                    { "value": "ALL", "label": "Semua Transaksi" },
                    { "value": "INCOME", "label": "Pemasukan Saja" },
                    { "value": "EXPENSE", "label": "Pengeluaran Saja" }
                ]
                onSelected: (value) => ctl.type = value
            }

            SectionHeader { text: "Saring Kategori" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: ctl.categoryOptions
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        readonly property bool ticked: ctl.selectedCategories.indexOf(chip.modelData) >= 0 // qmllint disable type
                        objectName: "exportCategoryChip_" + modelData
                        height: 36
                        width: chipRow.implicitWidth + 24
                        radius: 10
                        color: ticked ? Qt.tint(Theme.colors.surface, Theme.alpha(Theme.colors.primary, 0.10)) : Theme.colors.surface
                        border.width: 1
                        border.color: ticked ? Theme.colors.primary : Theme.colors.border
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: chip.ticked
                                codePoint: Icons.check
                                size: 14
                                color: Theme.colors.primary
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData
                                size: 13
                                weight: chip.ticked ? Font.Bold : Font.Normal
                                role: chip.ticked ? "primary" : "textSecondary"
                            }
                        }
                        TapHandler { onTapped: ctl.toggleCategory(chip.modelData) }
                    }
                }
            }

            Rectangle {
                objectName: "exportSummary"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.preferredHeight: summary.implicitHeight + 32
                radius: 16
                color: Theme.colors.border
                ColumnLayout {
                    id: summary
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    spacing: 10
                    RowLayout {
                        spacing: 8
                        AppIcon { codePoint: Icons.info; size: 18; color: Theme.colors.primary }
                        AppText { text: "Ringkasan Data Terfilter"; size: 14; weight: Font.Bold }
                    }
                    // A label and its figure, the figure under the label
                    // where the two have no room side by side.
                    component SummaryItem: FigureLine {
                        id: summaryItem
                        property string label
                        property string value
                        property string valueRole: "textPrimary"
                        property string valueName
                        Layout.fillWidth: true
                        first.text: summaryItem.label
                        first.size: 13
                        first.role: "textSecondary"
                        second.objectName: summaryItem.valueName
                        second.text: summaryItem.value
                        second.size: 14
                        second.weight: Font.Bold
                        second.role: summaryItem.valueRole
                    }
                    SummaryItem { label: "Jumlah Transaksi"; value: ctl.count + " transaksi"; valueName: "exportSummaryCount" }
                    SummaryItem { label: "Total Pemasukan"; value: ctl.incomeText; valueRole: "income"; valueName: "exportSummaryIncome" }
                    SummaryItem { label: "Total Pengeluaran"; value: ctl.expenseText; valueRole: "expense"; valueName: "exportSummaryExpense" }
                }
            }

            Rectangle {
                id: exportButton
                objectName: "exportButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.preferredHeight: 52
                radius: Theme.buttonRadius
                color: Theme.colors.primary
                opacity: ctl.exporting ? 0.8 : 1
                RowLayout {
                    anchors.centerIn: parent
                    spacing: 10
                    BusyDots {
                        visible: ctl.exporting
                        size: 20
                        color: Theme.onPrimary
                    }
                    AppIcon {
                        visible: !ctl.exporting
                        codePoint: Icons.share2
                        size: 20
                        color: Theme.onPrimary
                    }
                    AppText {
                        objectName: "exportButtonText"
                        text: ctl.exporting ? "Memproses Ekspor..." : "Ekspor & Bagikan"
                        size: 16
                        weight: Font.Bold
                        color: Theme.onPrimary
                    }
                }
                TapHandler {
                    enabled: !ctl.exporting
                    onTapped: ctl.exportAndShare()
                }
            }
        }
    }
}
