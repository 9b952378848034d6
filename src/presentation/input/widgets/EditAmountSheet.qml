import QtQuick
import QtQuick.Controls
import Fenvaro

// The confirmation sheet's amount form: the amount grouped by "." as it is
// typed, validated on "Simpan" only, answered as digit text (a QML number
// rounds above 2^53).
Column {
    id: form
    objectName: "editAmountSheet"
    // The initial amount as digit text.
    property string amountText: "0"
    property string error: ""
    // What the field showed before the edit: an edit past the largest amount keeps it.
    property string _shown: ""
    spacing: 12

    EditAmountForm { id: rules }

    AppText {
        text: "NOMINAL (RUPIAH)"
        size: 11
        weight: Font.Bold
        font.letterSpacing: 1.5
        role: "textSecondary"
    }
    Rectangle {
        readonly property bool isTextFieldBox: true
        width: parent.width
        height: 56
        radius: 14
        color: Theme.colors.background
        border.width: field.activeFocus ? 2 : 1
        border.color: form.error !== "" ? Theme.colors.expense
                                        : (field.activeFocus ? Theme.colors.primary : Theme.colors.border)
        AppText {
            id: prefix
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Rp "
            size: 20
            weight: Font.Bold
            role: "textSecondary"
        }
        TextField {
            id: field
            objectName: "editAmountField"
            anchors.left: prefix.right
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            background: null
            leftPadding: 0
            rightPadding: 0
            color: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.bold: true
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            Component.onCompleted: {
                text = rules.initialText(form.amountText)
                form._shown = text
                cursorPosition = length
                forceActiveFocus()
            }
            // Every edit is rewritten: digits only, grouped, caret at the end.
            onTextEdited: {
                var formatted = rules.format(form._shown, text)
                if (formatted !== text)
                    text = formatted
                cursorPosition = length
                form._shown = text
            }
            onAccepted: form.submit()
        }
    }
    AppText {
        objectName: "editAmountError"
        visible: form.error !== ""
        text: form.error
        size: 12
        role: "expense"
    }
    Row {
        width: parent.width
        spacing: 12
        AppButton {
            objectName: "editAmountCancel"
            width: (parent.width - parent.spacing) / 2
            height: 48
            kind: "outlined"
            text: "Batal"
            onClicked: Navigator.dismiss(form)
        }
        AppButton {
            objectName: "editAmountSave"
            width: (parent.width - parent.spacing) / 2
            height: 48
            kind: "primary"
            text: "Simpan"
            onClicked: form.submit()
        }
    }

    function submit() {
        form.error = rules.validate(field.text)
        if (form.error === "")
            Navigator.close(form, rules.digits(field.text))
    }
}
