pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The confirmation sheet of one proposed transaction: a working copy whose
// every field a tap edits, saved through the transaction holder. It closes
// with true once the transaction is stored, with false on "Batal", and
// without a value when dismissed; while it saves it cannot be dismissed.
Rectangle {
    id: sheet
    objectName: "transactionConfirmationSheet"
    property var transaction: ({})

    implicitHeight: column.implicitHeight + 24 + 24
    color: Theme.colors.surface
    radius: 28
    // Only the top corners are round.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.radius
        color: parent.color
    }
    MouseArea { anchors.fill: parent }

    TransactionConfirmationController {
        id: ctl
        objectName: "confirmationController"
        transaction: sheet.transaction
        onSaved: Navigator.close(sheet, true)
    }

    // Its entry follows the saving flag: no barrier, Escape or drag then.
    property var _entry: null
    Component.onCompleted: {
        _entry = Navigator.entryOf(sheet)
        if (!_entry)
            return
        _entry.dismissible = Qt.binding(() => !ctl.saving)
        if (_entry.draggable !== undefined)
            _entry.draggable = Qt.binding(() => !ctl.saving)
        _entry.closed.connect(ctl.markClosed)
    }

    function editAmount() {
        AppFormSheet.show("Edit Nominal", Qt.createComponent(Qt.resolvedUrl("EditAmountSheet.qml")),
                          { "amountText": ctl.amountText },
                          function (digits) {
                              if (ctl && typeof digits === "string")
                                  ctl.applyAmount(digits)
                          })
    }
    function editNote() {
        AppFormSheet.show("Edit Catatan", Qt.createComponent(Qt.resolvedUrl("EditNoteSheet.qml")), { "note": ctl.note },
                          function (text) {
                              if (ctl && typeof text === "string")
                                  ctl.applyNote(text)
                          })
    }
    function editDate() {
        AppDatePicker.show({ "firstDate": ctl.pickerFirstDay(), "lastDate": ctl.pickerLastDay(),
                             "initialDate": ctl.pickerInitialDay() },
                           function (picked) {
                               if (ctl && picked)
                                   ctl.applyDay(picked)
                           })
    }
    function editCategory() {
        InputHubNavigation.openCategoryPicker(ctl.isExpense, ctl.category, function (name, glyph) {
            if (ctl)
                ctl.applyCategory(name)
        })
    }

    Column {
        id: column
        x: 24
        y: 12
        width: parent.width - 48
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 4
            radius: 2
            color: Theme.colors.border
        }
        Item { width: 1; height: 20 }
        Item {
            width: parent.width
            height: 28
            AppIcon {
                id: headerIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                codePoint: Icons.clipboardCheck
                size: 22
                color: Theme.colors.primary
            }
            AppText {
                anchors.left: headerIcon.right
                anchors.leftMargin: 10
                anchors.right: hint.left
                anchors.verticalCenter: parent.verticalCenter
                text: "Konfirmasi Transaksi"
                size: 18
                weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppText {
                id: hint
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Tap untuk edit"
                size: 12
                role: "textSecondary"
            }
        }
        Item { width: 1; height: 20 }

        Column {
            width: parent.width
            spacing: 10
            EditableRow {
                objectName: "confirmTypeRow"
                glyph: ctl.isExpense ? Icons.trendingDown : Icons.trendingUp
                glyphColor: ctl.isExpense ? Theme.colors.expense : Theme.colors.income
                label: "Tipe"
                value: ctl.isExpense ? "Pengeluaran" : "Pemasukan"
                valueColor: ctl.isExpense ? Theme.colors.expense : Theme.colors.income
                onTapped: ctl.toggleType()
            }
            EditableRow {
                objectName: "confirmAmountRow"
                glyph: Icons.coins
                label: "Nominal"
                value: ctl.amountDisplay
                valueColor: ctl.isExpense ? Theme.colors.expense : Theme.colors.income
                valueFontSize: 20
                onTapped: sheet.editAmount()
            }
            EditableRow {
                objectName: "confirmCategoryRow"
                glyph: ctl.categoryGlyph
                label: "Kategori"
                value: ctl.category
                onTapped: sheet.editCategory()
            }
            EditableRow {
                objectName: "confirmDateRow"
                glyph: Icons.calendar
                label: "Tanggal"
                value: ctl.dateText
                onTapped: sheet.editDate()
            }
            EditableRow {
                objectName: "confirmNoteRow"
                glyph: Icons.stickyNote
                label: "Catatan"
                value: ctl.noteDisplay
                valueColor: ctl.note === "" ? Theme.colors.textSecondary : Theme.colors.textPrimary
                onTapped: sheet.editNote()
            }
        }
        Item { width: 1; height: 24 }

        Row {
            width: parent.width
            spacing: 12
            readonly property real unit: (width - spacing) / 3
            AppButton {
                objectName: "confirmCancelButton"
                width: parent.unit
                height: 52
                kind: "outlined"
                text: "Batal"
                enabled: !ctl.saving
                onClicked: Navigator.close(sheet, false)
            }
            Rectangle {
                objectName: "confirmSaveButton"
                width: parent.unit * 2
                height: 52
                radius: Theme.buttonRadius
                color: Theme.colors.primary
                opacity: ctl.saving ? 0.7 : 1
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Item {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !ctl.saving
                            codePoint: Icons.check
                            size: 18
                            color: Theme.onPrimary
                        }
                        BusyDots {
                            objectName: "confirmSaveBusy"
                            anchors.centerIn: parent
                            visible: ctl.saving
                            size: 18
                            color: Theme.onPrimary
                        }
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Simpan"
                        size: 16
                        weight: Font.Bold
                        color: Theme.onPrimary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !ctl.saving
                    cursorShape: Qt.PointingHandCursor
                    onClicked: ctl.save()
                }
            }
        }
    }

    component EditableRow: Rectangle {
        id: row
        property int glyph: 0
        property color glyphColor: Theme.colors.primary
        property string label
        property string value
        property color valueColor: Theme.colors.textPrimary
        property real valueFontSize: 14
        signal tapped()
        // The amount goes under its label where beside it it would shrink
        // below 12 pixels.
        readonly property bool stacked: valueFontSize > 14
                                        && WidgetRules.shrinksBelow(editIcon.x - 8 - rowLabel.x - rowLabel.implicitWidth - 8,
                                                                    valueText.implicitWidth, valueFontSize, 12)
        width: parent ? parent.width : 0
        height: stacked ? rowLabel.implicitHeight + valueText.implicitHeight + 26
                        : Math.max(56, valueText.implicitHeight + 24)
        radius: 14
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.primary
            opacity: rowArea.pressed ? 0.1 : (rowArea.containsMouse ? 0.04 : 0)
        }
        AppIcon {
            id: rowIcon
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            codePoint: row.glyph
            size: 20
            color: row.glyphColor
        }
        AppText {
            id: rowLabel
            x: rowIcon.x + rowIcon.width + 12
            y: row.stacked ? 12 : (row.height - height) / 2
            text: row.label + ":"
            size: 14
            role: "textSecondary"
        }
        AppText {
            id: valueText
            objectName: row.objectName + "Value"
            x: row.stacked ? rowLabel.x : rowLabel.x + rowLabel.width + 8
            y: row.stacked ? rowLabel.y + rowLabel.height + 2 : (row.height - height) / 2
            width: editIcon.x - 8 - x
            height: implicitHeight
            horizontalAlignment: row.stacked ? Text.AlignLeft : Text.AlignRight
            text: row.value
            color: row.valueColor
            size: row.valueFontSize
            weight: Font.DemiBold
            // The amount keeps to one line and shrinks to it; the words of
            // the other rows wrap, and shrink where a word alone is wider.
            wrapMode: row.valueFontSize > 14 ? Text.NoWrap : Text.WordWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppIcon {
            id: editIcon
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            codePoint: Icons.pencil
            size: 14
            color: Theme.colors.textSecondary
        }
        MouseArea {
            id: rowArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.tapped()
        }
    }
}
