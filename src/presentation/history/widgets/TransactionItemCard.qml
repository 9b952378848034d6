pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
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
    // under them: beside them only while both show whole there
    // (WidgetRules.figuresStack with no shrinking beside them).
    readonly property real textRoom: width - 32 - 44 - 14
    readonly property bool amountStacked: WidgetRules.figuresStack(
        textRoom, 14, Math.max(titleMetrics.advanceWidth, dateMetrics.advanceWidth), amountMetrics.advanceWidth + 1,
        16, 16)
    // Beside the texts at most 35 % of the window, under them the texts'
    // width; a longer text shrinks instead of wrapping.
    readonly property real amountWidth: Math.min(Math.ceil(amountMetrics.advanceWidth) + 1,
                                                 amountStacked ? textRoom
                                                               : (Window.width > 0 ? Window.width : width) * 0.35)

    // The row is placed by bindings, not by a grid layout, which keeps the
    // cells of the choice it was made with. A component of its own: the
    // content is built late and may hold no ids of the card's.
    contentItem: CardRow {}

    component CardRow: Item {
        id: rowItem
        implicitHeight: Math.max(44, texts.height + (card.amountStacked ? 4 + amount.height : 0))
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: 44
            height: 44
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
        Column {
            id: texts
            x: 16 + 44 + 14
            y: (rowItem.height - rowItem.implicitHeight) / 2
            width: card.amountStacked ? card.textRoom : card.textRoom - 14 - card.amountWidth
            spacing: 2
            AppText {
                objectName: "transactionCardTitle"
                width: parent.width
                text: card.title
                size: 15
                weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                objectName: "transactionCardDate"
                width: parent.width
                text: card.dateText
                size: 12
                role: "textSecondary"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                objectName: "transactionCardNote"
                width: parent.width
                visible: card.noteText.length > 0
                text: card.noteText
                size: 12
                role: "textSecondary"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppText {
            id: amount
            objectName: "transactionCardAmount"
            width: card.amountWidth
            height: 22
            x: card.amountStacked ? texts.x : rowItem.width - 16 - width
            y: card.amountStacked ? texts.y + texts.height + 4 : (rowItem.height - height) / 2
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
