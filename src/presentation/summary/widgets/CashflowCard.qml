pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Arus Kas Bulan Ini": the month's income, expense and net, as the
// controller computes them.
Rectangle {
    id: card
    objectName: "cashflowCard"
    required property SummaryController controller
    readonly property color netColor: controller.netNegative ? Theme.colors.expense : Theme.colors.income

    color: Theme.colors.surface
    border.color: Theme.colors.border
    radius: Theme.cardRadius
    implicitHeight: content.implicitHeight + 40

    // One labelled row: the tint at 6 % behind, its icon on a 12 % circle,
    // the label, and the amount in bold (never tinted); label and amount
    // shrink alike to fit, and the amount goes under the label where they
    // cannot stand side by side (FigureLine).
    component CashflowRowItem: Rectangle {
        id: row
        property string label
        property string amountText
        property color tint
        property int icon
        property string amountName

        Layout.fillWidth: true
        implicitHeight: Math.max(56, rowLine.implicitHeight + 20)
        radius: 12
        color: Theme.alpha(row.tint, 0.06)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 14
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 18
                color: Theme.alpha(row.tint, 0.12)
                AppIcon { anchors.centerIn: parent; codePoint: row.icon; size: 18; color: row.tint }
            }
            FigureLine {
                id: rowLine
                Layout.fillWidth: true
                spacing: 12
                first.text: row.label
                first.role: "textSecondary"
                first.size: 14
                second.objectName: row.amountName
                second.text: row.amountText
                second.size: 16
                second.weight: Font.Bold
            }
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        SummaryCardHeader {
            Layout.fillWidth: true
            glyph: Icons.barChart3
            title: "Arus Kas Bulan Ini"
        }
        CashflowRowItem {
            label: "Pemasukan"
            amountText: card.controller.incomeText
            tint: Theme.colors.income
            icon: Icons.arrowDownToLine
            amountName: "cashflowIncome"
        }
        CashflowRowItem {
            label: "Pengeluaran"
            amountText: card.controller.expenseText
            tint: Theme.colors.expense
            icon: Icons.arrowUpRight
            amountName: "cashflowExpense"
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.border }
        Rectangle {
            objectName: "cashflowNetBox"
            Layout.fillWidth: true
            implicitHeight: Math.max(52, netLine.implicitHeight + 20)
            radius: 12
            color: Theme.alpha(card.netColor, 0.08)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                AppIcon {
                    objectName: "cashflowNetIcon"
                    codePoint: Icons.alertCircle
                    iconKey: card.controller.netNegative ? "" : "wallet"
                    size: 18
                    color: card.netColor
                }
                FigureLine {
                    id: netLine
                    Layout.fillWidth: true
                    spacing: 10
                    first.text: "Saldo Bersih"
                    first.weight: Font.DemiBold
                    first.size: 14
                    second.objectName: "cashflowNet"
                    second.text: card.controller.netText
                    second.size: 17
                    second.weight: Font.Bold
                    second.color: card.netColor
                }
            }
        }
    }
}
