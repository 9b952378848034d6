pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Fenvaro

// The budget form inside the shared form sheet: the expense category, the
// limit, the warning line and the period. It checks only on save, then
// closes its sheet with the values; the page stores them.
ColumnLayout {
    id: form
    objectName: "budgetForm"
    // The local id of the budget to change; 0 for a new one.
    property real budgetId: 0
    // The page that stores what this form hands over. While it is still
    // storing an earlier budget (its push can take a while) the form stays open
    // and its button busy, so nothing typed here is dropped.
    property BudgetPageController saver: null
    readonly property bool busy: saver !== null && saver.saving
    readonly property alias controller: ctl
    readonly property alias amountField: amount

    spacing: 10

    BudgetFormController { id: ctl; budgetId: form.budgetId } // qmllint disable type

    // An edit looks its category's icon up once the sheet is drawn.
    Component.onCompleted: {
        amount.text = ctl.initialAmount
        if (ctl.selectedCategory !== "")
            Qt.callLater(ctl.lookupCategoryInfo) // qmllint disable type
    }

    function showCategoryPicker() {
        InputHubNavigation.openCategoryPicker(true, ctl.selectedCategory, function (name, glyph) {
            ctl.pickCategory(name, glyph)
        })
    }
    function save() {
        if (form.busy)
            return
        var result = ctl.validate(amount.text)
        if (result.category === undefined) // qmllint disable type
            return
        Navigator.close(form, result)
    }

    component Label: AppText {
        size: 11
        weight: Font.Bold
        role: "textSecondary"
        font.letterSpacing: 1.2
        font.capitalization: Font.AllUppercase
    }

    Label { text: "KATEGORI ANGGARAN" }
    Rectangle {
        objectName: "budgetCategoryField"
        Layout.fillWidth: true
        implicitHeight: 60
        radius: 14
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 18
                color: ctl.categoryGlyph !== 0 ? Theme.alpha(Theme.colors.primary, 0.12) : Theme.alpha("#808080", 0.12)
                AppIcon {
                    objectName: "budgetCategoryIcon"
                    anchors.centerIn: parent
                    codePoint: ctl.categoryGlyph !== 0 ? ctl.categoryGlyph : Icons.tag
                    size: 18
                    color: ctl.categoryGlyph !== 0 ? Theme.colors.primary : Theme.colors.textSecondary
                }
            }
            AppText {
                objectName: "budgetCategoryName"
                Layout.fillWidth: true
                text: ctl.selectedCategory !== "" ? ctl.selectedCategory : "Pilih Kategori"
                size: 15
                weight: ctl.selectedCategory !== "" ? Font.Bold : Font.Normal
                role: ctl.selectedCategory !== "" ? "textPrimary" : "textSecondary"
                elide: Text.ElideRight
            }
            AppIcon { codePoint: Icons.chevronRight; size: 18; color: Theme.colors.textSecondary }
        }
        TapHandler { onTapped: form.showCategoryPicker() }
    }

    Label { Layout.topMargin: 6; text: "BATAS ANGGARAN (NOMINAL)" }
    AmountTextField {
        id: amount
        Layout.fillWidth: true
        inputObjectName: "budgetAmountInput"
        errorText: ctl.amountError
        onAccepted: form.save()
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 6
        // On a narrow sheet the caption shrinks to leave the figure its room.
        Label {
            Layout.fillWidth: true
            text: "BATAS PERINGATAN NOTIFIKASI"
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 7
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            objectName: "budgetThresholdText"
            text: ctl.thresholdText
            size: 14
            weight: Font.Bold
            role: "primary"
        }
    }
    Basic.Slider {
        id: slider
        objectName: "budgetThresholdSlider"
        Layout.fillWidth: true
        from: 0.5
        to: 0.95
        stepSize: 0.05
        snapMode: Basic.Slider.SnapAlways
        value: ctl.warningThreshold
        onMoved: ctl.moveThreshold(value)
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Theme.alpha(Theme.colors.primary, 0.2)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.colors.primary
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 20
            height: 20
            radius: 10
            color: Theme.colors.primary
            // The value bubble over the handle; its label is its only child.
            Rectangle {
                visible: slider.pressed
                anchors.bottom: parent.top
                anchors.bottomMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                width: children[0].implicitWidth + 14
                height: children[0].implicitHeight + 8
                radius: 8
                color: Theme.colors.primary
                AppText { anchors.centerIn: parent; text: ctl.thresholdText; size: 12; color: Theme.onPrimary }
            }
        }
    }

    Label { Layout.topMargin: 6; text: "PERIODE ANGGARAN" }
    CustomDropdown {
        objectName: "budgetPeriodDropdown"
        Layout.fillWidth: true
        items: ctl.periodItems
        value: ctl.period
        onSelected: (value) => ctl.period = value
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 12
        spacing: 12
        AppButton {
            objectName: "budgetCancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            kind: "outlined"
            text: "Batal"
            onClicked: Navigator.dismiss(form)
        }
        AppButton {
            objectName: "budgetSaveButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            kind: "primary"
            busy: form.busy
            text: ctl.isNew ? "Buat Anggaran" : "Simpan"
            onClicked: form.save()
        }
    }
}
