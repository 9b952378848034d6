pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Transaksi Terakhir": the five newest rows, sized by the layout.
Column {
    id: recent
    required property DashboardController controller
    signal viewAll()
    objectName: "recentTransactions"
    readonly property bool two: recent.controller.twoColumns
    spacing: 12
    opacity: 0
    Component.onCompleted: fadeIn.start()
    SequentialAnimation {
        id: fadeIn
        PauseAnimation { duration: 80 }
        NumberAnimation { target: recent; property: "opacity"; from: 0; to: 1; duration: 220 }
    }

    // The link's text ends on the rows' right edge; its pressed tint
    // reaches a little past it.
    Item {
        width: recent.width
        height: viewAll.height
        AppText {
            anchors.left: parent.left
            anchors.right: viewAll.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Transaksi Terakhir"
            size: 18
            weight: Font.Bold
            elide: Text.ElideRight
        }
        AppButton {
            id: viewAll
            objectName: "viewAllLink"
            readonly property real inset: 12
            anchors.right: parent.right
            anchors.rightMargin: -inset
            kind: "text"
            text: "Lihat Semua"
            fontSize: 14
            height: 36
            width: labelWidth + 2 * inset
            onClicked: recent.viewAll()
        }
    }
    BusyDots {
        objectName: "recentBusy"
        visible: recent.controller.recentLoading
        size: 40
        color: Theme.colors.primary
    }
    AppText {
        objectName: "recentEmpty"
        visible: !recent.controller.recentLoading && recent.controller.recent.length === 0
        text: "Belum ada transaksi"
        role: "textSecondary"
    }
    Repeater {
        model: recent.controller.recentLoading ? [] : recent.controller.recent
        delegate: Rectangle {
            id: row
            objectName: "recentRow"
            required property var modelData
            readonly property real pad: recent.two ? 12 : 16
            width: recent.width
            height: implicitHeight
            radius: 16
            color: Theme.colors.surface
            border.color: Theme.colors.border
            border.width: 1

            // The amount stands at the right of the texts while both show
            // whole there, else under them (WidgetRules.figuresStack with no
            // shrinking beside them). Placed by bindings, not by a grid
            // layout, which keeps the cells of the choice it was made with.
            readonly property real gap: recent.two ? 12 : 16
            readonly property real textX: pad + tile.width + gap
            readonly property real textRoom: width - textX - pad
            readonly property bool stacked: WidgetRules.figuresStack(
                textRoom, gap, Math.max(rowTitle.implicitWidth, rowDate.implicitWidth),
                amountMetrics.advanceWidth + 1, amount.size, amount.size)
            readonly property real amountWidth: Math.min(Math.ceil(amountMetrics.advanceWidth) + 1,
                                                         stacked ? textRoom : width * 0.45)
            readonly property real textsHeight: texts.height + (stacked ? 4 + amount.height : 0)
            implicitHeight: Math.max(tile.height, textsHeight) + 2 * pad
            Rectangle {
                id: tile
                readonly property real iconSize: recent.two ? 20 : 24
                readonly property real tilePad: recent.two ? 10 : 12
                x: row.pad
                anchors.verticalCenter: parent.verticalCenter
                width: iconSize + 2 * tilePad
                height: iconSize + 2 * tilePad
                radius: 12
                color: Theme.colors.border
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: row.modelData.isExpense ? Icons.arrowUpRight : Icons.arrowDownToLine
                    size: parent.iconSize
                    color: Theme.colors.textSecondary
                }
            }
            Column {
                id: texts
                x: row.textX
                y: (row.height - row.textsHeight) / 2
                width: row.stacked ? row.textRoom : row.textRoom - row.gap - row.amountWidth
                spacing: 2
                AppText {
                    id: rowTitle
                    objectName: "recentRowTitle"
                    width: parent.width
                    text: row.modelData.title
                    size: recent.two ? 14 : 16
                    weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    id: rowDate
                    objectName: "recentRowDate"
                    width: parent.width
                    text: row.modelData.dateText
                    size: recent.two ? 11 : 13
                    role: "textSecondary"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            AppText {
                id: amount
                objectName: "recentRowAmount"
                TextMetrics {
                    id: amountMetrics
                    font.family: amount.font.family
                    font.pixelSize: amount.size
                    font.weight: amount.font.weight
                    text: amount.text
                }
                width: row.amountWidth
                height: recent.two ? 24 : 22
                x: row.stacked ? row.textX : row.width - row.pad - width
                y: row.stacked ? texts.y + texts.height + 4 : (row.height - height) / 2
                text: row.modelData.amountText
                size: recent.two ? 18 : 16
                weight: Font.Bold
                role: row.modelData.isExpense ? "expense" : "income"
                horizontalAlignment: row.stacked ? Text.AlignLeft : Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
            }
        }
    }
}
