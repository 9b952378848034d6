pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Anggaran Bulanan": this month's use of all budgets, the daily safe
// amount and the first two budgets; every link opens the budget page.
Rectangle {
    id: card
    objectName: "budgetProgressCard"
    color: Theme.colors.surface
    border.color: Theme.colors.border
    border.width: 1
    radius: 20
    implicitHeight: body.implicitHeight + 40

    BudgetProgressCardController { id: figures }

    // By address: the page is compiled when first opened, not with the dashboard.
    function openBudgetPage() { Navigator.push(Qt.resolvedUrl("../../budget/BudgetPage.qml"), {}) }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 16

        DashboardCardHeader {
            Layout.fillWidth: true
            glyph: Icons.piggyBank
            title: "Anggaran Bulanan"
            manageName: "budgetManageButton"
            onManage: card.openBudgetPage()
        }

        BusyDots {
            objectName: "budgetBusy"
            visible: figures.state === "loading"
            Layout.alignment: Qt.AlignHCenter
            size: 32
            color: Theme.colors.primary
        }

        AppText {
            objectName: "budgetError"
            visible: figures.state === "error"
            Layout.fillWidth: true
            text: figures.errorText
            role: "expense"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        ColumnLayout {
            objectName: "budgetEmpty"
            visible: figures.state === "empty"
            Layout.fillWidth: true
            spacing: 16
            AppText {
                Layout.fillWidth: true
                text: "Belum ada anggaran bulanan. Atur anggaran untuk melacak pengeluaran Anda."
                role: "textSecondary"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "budgetCreateButton"
                Layout.fillWidth: true
                kind: "outlined"
                iconCodePoint: Icons.plus
                text: "Buat Anggaran pertama Anda"
                fontSize: 14
                onClicked: card.openBudgetPage()
            }
        }

        // The summary box.
        Rectangle {
            objectName: "budgetSummary"
            visible: figures.state === "data"
            Layout.fillWidth: true
            implicitHeight: summary.implicitHeight + 32
            radius: 16
            color: Theme.alpha(Theme.colors.primary, 0.05)
            border.color: Theme.alpha(Theme.colors.border, 0.8)
            border.width: 1

            ColumnLayout {
                id: summary
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    AppText {
                        Layout.fillWidth: true
                        text: "Total Penggunaan"
                        size: 13
                        role: "textSecondary"
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    AppText {
                        objectName: "budgetTotalPercent"
                        text: figures.percentText
                        size: 18
                        weight: Font.Bold
                        color: figures.usageColor
                    }
                }
                CardProgressBar {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 10
                    value: figures.usageBar
                    fillColor: figures.usageColor
                }
                FigureLine {
                    Layout.fillWidth: true
                    first.objectName: "budgetSpent"
                    first.text: figures.spentText
                    first.size: 14
                    first.weight: Font.Bold
                    second.objectName: "budgetLimit"
                    second.text: figures.limitText
                    second.size: 12
                    second.role: "textSecondary"
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.border }
                // The days left stand under the daily figure where beside it
                // the figure would shrink below 12 pixels.
                // Measured on the summary's width, which its anchors fix: the
                // grid's own width follows the columns this chooses.
                GridLayout {
                    id: dailyRow
                    readonly property bool stacked: WidgetRules.shrinksBelow(
                        summary.width - 20 - 2 * columnSpacing - daysLeft.implicitWidth,
                        dailySafe.implicitWidth, dailySafe.size, 12)
                    Layout.fillWidth: true
                    columns: stacked ? 2 : 3
                    columnSpacing: 10
                    rowSpacing: 4
                    AppIcon {
                        Layout.row: 0
                        Layout.column: 0
                        codePoint: Icons.calendarClock
                        size: 20
                        color: Theme.colors.primary
                    }
                    // A column, not a layout: the wrapped caption's height
                    // follows each width it is given.
                    Column {
                        id: dailyColumn
                        Layout.row: 0
                        Layout.column: 1
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            width: dailyColumn.width
                            text: "Batas Aman Belanja Harian"
                            size: 12
                            role: "textSecondary"
                            wrapMode: Text.WordWrap
                        }
                        AppText {
                            id: dailySafe
                            objectName: "budgetDailySafe"
                            width: dailyColumn.width
                            text: figures.dailySafeText
                            size: 15
                            weight: Font.Bold
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    AppText {
                        id: daysLeft
                        Layout.row: dailyRow.stacked ? 1 : 0
                        Layout.column: dailyRow.stacked ? 1 : 2
                        objectName: "budgetDaysLeft"
                        text: figures.daysLeftText
                        size: 12
                        weight: Font.DemiBold
                        role: "textSecondary"
                    }
                }
            }
        }

        RowLayout {
            visible: figures.state === "data"
            Layout.fillWidth: true
            spacing: 12
            AppText { text: "Anggaran per Kategori"; size: 14; weight: Font.DemiBold }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.border }
        }

        ColumnLayout {
            visible: figures.state === "data"
            Layout.fillWidth: true
            spacing: 16
            Repeater {
                model: figures.rows
                delegate: ColumnLayout {
                    id: budgetRow
                    objectName: "budgetRow"
                    required property var modelData
                    readonly property color iconColor: modelData.iconColor.valid ? modelData.iconColor : Theme.colors.primary
                    Layout.fillWidth: true
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Rectangle {
                            Layout.preferredWidth: 32
                            Layout.preferredHeight: 32
                            radius: 16
                            color: Theme.alpha(budgetRow.iconColor, 0.1)
                            AppIcon {
                                objectName: "budgetRowIcon"
                                anchors.centerIn: parent
                                iconKey: budgetRow.modelData.iconKey
                                size: 16
                                color: Theme.markOn(budgetRow.iconColor, Theme.colors.surface)
                            }
                        }
                        AppText {
                            objectName: "budgetRowName"
                            Layout.fillWidth: true
                            text: budgetRow.modelData.category
                            size: 14
                            weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "budgetRowPercent"
                            text: budgetRow.modelData.percentText
                            size: 14
                            weight: Font.Bold
                            color: budgetRow.modelData.color
                        }
                    }
                    CardProgressBar {
                        objectName: "budgetRowBar"
                        Layout.fillWidth: true
                        value: budgetRow.modelData.bar
                        fillColor: budgetRow.modelData.color
                        pulses: budgetRow.modelData.pulses
                    }
                    FigureLine {
                        Layout.fillWidth: true
                        first.objectName: "budgetRowSpent"
                        first.text: budgetRow.modelData.spentText
                        first.size: 12
                        first.role: "textSecondary"
                        second.objectName: "budgetRowLimit"
                        second.text: budgetRow.modelData.limitText
                        second.size: 12
                        second.role: "textSecondary"
                    }
                }
            }
        }

        AppButton {
            objectName: "budgetMoreButton"
            visible: figures.state === "data" && figures.moreCount > 0
            Layout.fillWidth: true
            kind: "text"
            iconCodePoint: Icons.arrowRight
            text: figures.moreText
            fontSize: 14
            onClicked: card.openBudgetPage()
        }
    }
}
