import QtQuick
import Fenvaro

// The amount field of the budget, goal and saving forms: the fixed prefix
// "Rp ", digits only, grouped in threes by "." as they are typed or pasted
// (AmountInputFormatter). The outline is primary while focused and expense
// while it shows a message; the message stands under the box.
Column {
    id: root
    property alias text: input.text
    property string errorText
    property string inputObjectName: "amountInput"
    readonly property bool inputFocused: input.activeFocus
    signal accepted()

    spacing: 6

    function focusInput() { input.forceActiveFocus() }

    // The value before the edit: what the formatter compares the edit with.
    property var _before: ({ "text": "", "start": 0, "end": 0 })
    property bool _applying: false
    function _remember() {
        _before = { "text": input.text, "start": input.selectionStart, "end": input.selectionEnd }
    }

    Rectangle {
        id: box
        readonly property bool isTextFieldBox: true
        width: root.width
        height: 54
        radius: 14
        color: Theme.colors.surface
        border.width: input.activeFocus || root.errorText !== "" ? 1.5 : 1
        border.color: root.errorText !== "" ? Theme.colors.expense
                     : input.activeFocus ? Theme.colors.primary : Theme.colors.border

        AppText {
            id: prefix
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Rp "
            size: 16
            weight: Font.Bold
            role: "textSecondary"
        }
        TextInput {
            id: input
            objectName: root.inputObjectName
            anchors.left: prefix.right
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            color: Theme.colors.textPrimary
            selectionColor: Theme.alpha(Theme.colors.primary, 0.35)
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            onAccepted: root.accepted()
            Component.onCompleted: root._remember()
            onTextEdited: {
                if (root._applying)
                    return
                var out = AmountInputFormatter.formatEdit(root._before.text, root._before.start, root._before.end,
                                                          text, cursorPosition, cursorPosition)
                root._applying = true
                if (out.text !== text)
                    text = out.text
                cursorPosition = out.cursor
                root._applying = false
                root._remember()
            }
            // Caret moves and programmatic texts become the next edit's "before".
            onCursorPositionChanged: if (!root._applying) Qt.callLater(root._remember) // qmllint disable type
            onSelectionStartChanged: if (!root._applying) Qt.callLater(root._remember) // qmllint disable type
            onSelectionEndChanged: if (!root._applying) Qt.callLater(root._remember) // qmllint disable type
        }
    }
    AppText {
        objectName: root.inputObjectName + "Error"
        visible: root.errorText !== ""
        width: root.width
        leftPadding: 12
        text: root.errorText
        size: 12
        role: "expense"
        wrapMode: Text.Wrap
    }
}
