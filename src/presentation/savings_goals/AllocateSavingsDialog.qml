pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// The saving sheet: the cash balance handed over when it opened, what the
// goal still needs and the amount to put in; a goal that needs nothing more
// shows that instead. A valid amount closes the sheet with its digit text.
ColumnLayout {
    id: form
    objectName: "allocateForm"
    // The local id of the goal to save into.
    property real goalId: 0
    property alias cashBalance: ctl.cashBalance
    readonly property alias controller: ctl
    readonly property alias amountField: amount

    spacing: 12

    AllocateSavingsController { id: ctl; goalId: form.goalId } // qmllint disable type

    Component.onCompleted: {
        var entry = Navigator.entryOf(form)
        if (entry && entry.content && entry.content.title !== undefined)
            entry.content.title = Qt.binding(function () { return ctl.title })
        if (!ctl.reached)
            Qt.callLater(amount.focusInput) // qmllint disable type
    }

    function confirm() {
        var digits = ctl.validate(amount.text)
        if (digits !== "")
            Navigator.close(form, digits)
    }

    // The goal needs nothing more.
    ColumnLayout {
        objectName: "allocateReachedView"
        visible: ctl.reached
        Layout.fillWidth: true
        spacing: 16
        // A filled green disc with the check cut out in white.
        Rectangle {
            objectName: "allocateReachedBadge"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72
            radius: 36
            color: "#10B981"
            AppIcon {
                objectName: "allocateReachedCheck"
                anchors.centerIn: parent
                codePoint: Icons.check
                size: 40
                color: "white"
            }
        }
        AppText {
            objectName: "allocateReachedText"
            Layout.fillWidth: true
            text: ctl.reachedText
            size: 15
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "allocateCloseButton"
            Layout.fillWidth: true
            kind: "primary"
            text: "Tutup"
            onClicked: Navigator.dismiss(form)
        }
    }

    ColumnLayout {
        objectName: "allocateFormView"
        visible: !ctl.reached
        Layout.fillWidth: true
        spacing: 12
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: info.implicitHeight + 32
            radius: 14
            color: Theme.alpha(Theme.colors.primary, 0.06)
            border.width: 1
            border.color: Theme.alpha(Theme.colors.primary, 0.2)
            // Each label with its figure, the figure under the label where
            // the two have no room side by side.
            ColumnLayout {
                id: info
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 10
                FigureLine {
                    Layout.fillWidth: true
                    first.text: "Saldo Kas Sekarang:"
                    first.size: 13
                    first.role: "textSecondary"
                    second.objectName: "allocateCash"
                    second.text: ctl.cashText
                    second.size: 14
                    second.weight: Font.Bold
                    second.role: ctl.cashNegative ? "expense" : "income"
                }
                FigureLine {
                    Layout.fillWidth: true
                    first.text: "Sisa Kebutuhan Target:"
                    first.size: 13
                    first.role: "textSecondary"
                    second.objectName: "allocateRemaining"
                    second.text: ctl.remainingText
                    second.size: 14
                    second.weight: Font.Bold
                }
            }
        }
        AppText {
            Layout.topMargin: 4
            text: "NOMINAL TABUNGAN (RUPIAH)"
            size: 11
            weight: Font.Bold
            role: "textSecondary"
            font.letterSpacing: 1.2
        }
        AmountTextField {
            id: amount
            Layout.fillWidth: true
            inputObjectName: "allocateAmountInput"
            errorText: ctl.amountError
            onAccepted: form.confirm()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            AppButton {
                objectName: "allocateCancelButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: "outlined"
                text: "Batal"
                onClicked: Navigator.dismiss(form)
            }
            AppButton {
                objectName: "allocateConfirmButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: "primary"
                text: "Konfirmasi Tabung"
                onClicked: form.confirm()
            }
        }
    }
}
