pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenvaro

// One history row: the category's glyph and colour, the title, the day, the
// shortened note and the signed amount (the history's model gives them). A
// tap asks to edit; a swipe from the end towards the start over the expense
// band asks to delete, and only a confirmed answer lets the card go.
SwipeDelegate {
    id: card
    required property int index
    required property var localId
    required property string title
    required property string dateText
    required property string noteText
    required property string amountText
    required property bool isExpense
    required property int glyph
    required property var glyphColor
    required property string colorRole
    signal editRequested(int row)
    signal deleteConfirmed(var id)

    objectName: "transactionItemCard_" + localId
    readonly property color accent: glyphColor !== undefined && glyphColor !== null ? glyphColor : Theme.colors[colorRole]
    readonly property bool asking: _asking
    // Whether the row is in the database yet (an add still running has no id).
    readonly property bool stored: localId !== undefined && localId !== null
    property bool _asking: false

    padding: 0
    clip: true
    implicitHeight: implicitContentHeight + 32
    // Only from the end towards the start: no swipe.left.
    swipe.transition: Transition { NumberAnimation { properties: "position"; duration: 220; easing.type: Easing.OutCubic } }

    background: Rectangle {
        radius: 16
        color: Theme.colors.surface
        border.color: Theme.colors.border
        border.width: 1
    }

    swipe.right: Component {
        Rectangle {
            objectName: "transactionDeleteBand"
            width: card.width
            height: card.height
            radius: 16
            color: Theme.colors.expense
            AppIcon {
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                codePoint: Icons.trash2
                size: 24
                color: Theme.onFill(Theme.colors.expense)
            }
        }
    }

    // Sizes the amount and the texts beside it; out here, as the content
    // holds no ids.
    TextMetrics {
        id: amountMetrics
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Bold
        text: card.amountText
    }
    TextMetrics {
        id: titleMetrics
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: card.title
    }
    TextMetrics {
        id: dateMetrics
        font.family: Theme.fontFamily
        font.pixelSize: 12
        text: card.dateText
    }
    // The texts' room beside the glyph tile, and whether the amount stands
    // under them, where beside them it would shrink too far
    // (WidgetRules.figureLine).
    readonly property real textRoom: width - 32 - 44 - 14
    readonly property bool amountStacked: WidgetRules.figuresStack(
        textRoom, 14, Math.min(Math.max(titleMetrics.advanceWidth, dateMetrics.advanceWidth), textRoom / 2),
        amountMetrics.advanceWidth + 1, 15, 11)

    // The row is the content's only child.
    contentItem: Item {
        implicitHeight: children[0].implicitHeight
        // The amount at the right of the texts, or under them.
        GridLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            columnSpacing: 14
            rowSpacing: 4
            Rectangle {
                Layout.row: 0
                Layout.column: 0
                Layout.rowSpan: card.amountStacked ? 2 : 1
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                radius: 12
                color: Theme.alpha(card.accent, 0.10)
                AppIcon {
                    objectName: "transactionCardGlyph"
                    anchors.centerIn: parent
                    codePoint: card.glyph
                    size: 20
                    color: Theme.markOn(card.accent, Theme.colors.surface)
                }
            }
            ColumnLayout {
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "transactionCardTitle"
                    Layout.fillWidth: true
                    text: card.title
                    size: 15
                    weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    objectName: "transactionCardDate"
                    Layout.fillWidth: true
                    text: card.dateText
                    size: 12
                    role: "textSecondary"
                }
                AppText {
                    objectName: "transactionCardNote"
                    Layout.fillWidth: true
                    visible: card.noteText.length > 0
                    text: card.noteText
                    size: 12
                    role: "textSecondary"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            AppText {
                objectName: "transactionCardAmount"
                // Beside the texts at most 35 % of the window, under them the
                // texts' width; a longer text shrinks instead of wrapping.
                Layout.row: card.amountStacked ? 1 : 0
                Layout.column: card.amountStacked ? 1 : 2
                Layout.preferredWidth: Math.min(Math.ceil(amountMetrics.advanceWidth) + 1,
                                                card.amountStacked ? card.textRoom
                                                                : (card.Window.width > 0 ? card.Window.width : card.width) * 0.35)
                Layout.preferredHeight: 22
                horizontalAlignment: card.amountStacked ? Text.AlignLeft : Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: card.amountText
                size: 16
                weight: Font.Bold
                role: card.isExpense ? "expense" : "income"
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
            }
        }
    }

    onClicked: card.editRequested(card.index)
    swipe.onCompleted: card.askDelete()

    function askDelete() {
        if (_asking)
            return
        _asking = true
        AppConfirmDialog.show({
            "title": "Hapus Transaksi?",
            "message": "Apakah Anda yakin ingin menghapus transaksi ini? Tindakan ini tidak dapat dibatalkan.",
            "confirmLabel": "Hapus",
            "icon": Icons.trash2
        }, function (result) {
            card._asking = false
            // A row still being stored has no id yet: there is nothing to
            // delete, so it slides back like a cancelled one.
            if (result === true && card.stored)
                card.deleteConfirmed(card.localId)
            else
                card.swipe.close()
        })
    }
}
