pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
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
            implicitHeight: rowLayout.implicitHeight + 2 * pad
            height: implicitHeight
            radius: 16
            color: Theme.colors.surface
            border.color: Theme.colors.border
            border.width: 1

            // The amount stands at the right of the texts, or under them
            // where it would shrink too far beside them.
            GridLayout {
                id: rowLayout
                readonly property real textRoom: width - tile.Layout.preferredWidth - columnSpacing
                readonly property bool stacked: WidgetRules.figuresStack(
                    textRoom, columnSpacing, Math.min(Math.max(rowTitle.implicitWidth, rowDate.implicitWidth),
                                                      textRoom / 2),
                    amountMetrics.advanceWidth + 1, rowTitle.size, 11)
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: row.pad
                columnSpacing: recent.two ? 12 : 16
                rowSpacing: 4
                Rectangle {
                    id: tile
                    readonly property real iconSize: recent.two ? 20 : 24
                    readonly property real tilePad: recent.two ? 10 : 12
                    Layout.row: 0
                    Layout.column: 0
                    Layout.rowSpan: rowLayout.stacked ? 2 : 1
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: iconSize + 2 * tilePad
                    Layout.preferredHeight: iconSize + 2 * tilePad
                    radius: 12
                    color: Theme.colors.border
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: row.modelData.isExpense ? Icons.arrowUpRight : Icons.arrowDownToLine
                        size: parent.iconSize
                        color: Theme.colors.textSecondary
                    }
                }
                ColumnLayout {
                    Layout.row: 0
                    Layout.column: 1
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        id: rowTitle
                        objectName: "recentRowTitle"
                        Layout.fillWidth: true
                        text: row.modelData.title
                        size: recent.two ? 14 : 16
                        weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        id: rowDate
                        objectName: "recentRowDate"
                        Layout.fillWidth: true
                        text: row.modelData.dateText
                        size: recent.two ? 11 : 13
                        role: "textSecondary"
                    }
                }
                AppText {
                    id: amount
                    objectName: "recentRowAmount"
                    TextMetrics {
                        id: amountMetrics
                        font: amount.font
                        text: amount.text
                    }
                    Layout.row: rowLayout.stacked ? 1 : 0
                    Layout.column: rowLayout.stacked ? 1 : 2
                    Layout.preferredWidth: Math.min(Math.ceil(amountMetrics.advanceWidth) + 1,
                                                    rowLayout.stacked ? rowLayout.textRoom : row.width * 0.45)
                    Layout.preferredHeight: recent.two ? 24 : 22
                    text: row.modelData.amountText
                    size: recent.two ? 18 : 16
                    weight: Font.Bold
                    role: row.modelData.isExpense ? "expense" : "income"
                    horizontalAlignment: rowLayout.stacked ? Text.AlignLeft : Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                }
            }
        }
    }
}
