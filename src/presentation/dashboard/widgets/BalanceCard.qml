pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// The balance card: income-coloured for a balance of 0 or more, else
// expense-coloured; its text dark or white by the card's luminance.
Item {
    id: balance
    required property DashboardController controller
    objectName: "balanceCard"
    readonly property color cardColor: balance.controller.surplus ? Theme.colors.income : Theme.colors.expense
    readonly property color mainText: balance.controller.mainTextOn(cardColor)
    readonly property color secondaryText: balance.controller.secondaryTextOn(cardColor)
    // The two sub-amounts share one size: the largest, from 15 down to 9,
    // at which both fit their halves. Where not even 9 fits side by side the
    // halves stand one above the other, each as wide as the card.
    readonly property var subFigures: WidgetRules.pairedFigures(content.width, 2 * halves.columnSpacing + 1, income.lead,
                                                                [income.fullWidth, expense.fullWidth], 15, 9)
    readonly property bool subItemsStacked: subFigures.stacked
    readonly property real subAmountSize: subFigures.size
    implicitHeight: content.implicitHeight + 48
    height: implicitHeight
    opacity: 0
    Component.onCompleted: fadeIn.start()
    NumberAnimation { id: fadeIn; target: balance; property: "opacity"; from: 0; to: 1; duration: 220 }

    // A diagonal fade from the full card colour at the top left to 88 % at
    // the bottom right: the page shows through by up to 12 %.
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: balance.cardColor
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Theme.alpha(Theme.colors.background, 0) }
            GradientStop { position: 1.0; color: Theme.alpha(Theme.colors.background, 0.06) }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.alpha(Theme.colors.background, 0) }
            GradientStop { position: 1.0; color: Theme.alpha(Theme.colors.background, 0.06) }
        }
    }
    // The decorative disc, cut off by the top and right edges; its radius
    // keeps it inside the rounded corner, so a plain clip is enough.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            width: 148
            height: 148
            radius: 74
            x: parent.width - 60 - 74
            y: 60 - 74
            color: Qt.rgba(1, 1, 1, 0.08)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.15)
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "Total Saldo"
                size: 14
                color: balance.secondaryText
                elide: Text.ElideRight
            }
            Rectangle {
                implicitWidth: badgeRow.implicitWidth + 20
                implicitHeight: 28
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.2)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: balance.controller.surplus ? Icons.trendingUp : Icons.trendingDown
                        size: 14
                        color: balance.mainText
                    }
                    AppText {
                        objectName: "balanceBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        text: balance.controller.surplus ? "Surplus" : "Defisit"
                        size: 12
                        weight: Font.Bold
                        color: balance.mainText
                    }
                }
            }
        }
        AppText {
            objectName: "balanceAmount"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            text: balance.controller.balanceText
            size: 34
            weight: Font.Bold
            color: balance.mainText
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 14
            verticalAlignment: Text.AlignVCenter
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Qt.rgba(1, 1, 1, 0.2) }
        // A positioner, not a grid layout: a layout given a new column count
        // by a resize keeps the cells it placed for the old one.
        Grid {
            id: halves
            objectName: "balanceHalves"
            Layout.fillWidth: true
            readonly property real half: balance.subItemsStacked ? width : (width - 2 * columnSpacing - 1) / 2
            columns: balance.subItemsStacked ? 1 : 3
            columnSpacing: 12
            rowSpacing: 12
            verticalItemAlignment: Grid.AlignVCenter
            BalanceSubItem {
                id: income
                width: halves.half
                glyph: Icons.arrowDownToLine
                label: "Pemasukan"
                amountText: balance.controller.incomeText
                amountName: "balanceIncome"
                amountSize: balance.subAmountSize
                mainText: balance.mainText
                secondaryText: balance.secondaryText
            }
            Rectangle {
                visible: !balance.subItemsStacked
                width: 1
                height: 36
                color: Qt.rgba(1, 1, 1, 0.2)
            }
            BalanceSubItem {
                id: expense
                width: halves.half
                glyph: Icons.arrowUpRight
                label: "Pengeluaran"
                amountText: balance.controller.expenseText
                amountName: "balanceExpense"
                amountSize: balance.subAmountSize
                mainText: balance.mainText
                secondaryText: balance.secondaryText
            }
        }
    }

    // One half of the balance card's bottom row, in the card's text colours.
    component BalanceSubItem: RowLayout {
        id: sub
        property int glyph: 0
        property string label
        property string amountText
        property string amountName
        property color mainText
        property color secondaryText
        property real amountSize: 15
        // The amount's width at full size, and the room before it (the icon tile and the gap).
        readonly property real fullWidth: fullSize.advanceWidth
        readonly property real lead: 36 + spacing
        spacing: 10
        TextMetrics {
            id: fullSize
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            text: sub.amountText
        }
        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 18
            color: Qt.rgba(1, 1, 1, 0.2)
            AppIcon { anchors.centerIn: parent; codePoint: sub.glyph; size: 18; color: sub.mainText }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: sub.label
                size: 12
                color: sub.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                id: amount
                objectName: sub.amountName
                Layout.fillWidth: true
                Layout.preferredHeight: 22
                text: sub.amountText
                size: sub.amountSize
                weight: Font.Bold
                color: sub.mainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
