pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// The goal form inside the shared form sheet: name, target, deadline, icon
// and colour. It checks only on save, then closes its sheet with the values;
// the page stores them.
ColumnLayout {
    id: form
    objectName: "goalForm"
    // The local id of the goal to change; 0 for a new one.
    property real goalId: 0
    // The page that stores what this form hands over. While it is still
    // storing an earlier goal (its push can take a while) the form stays open
    // and its button busy, so nothing typed here is dropped.
    property SavingsGoalsPageController saver: null
    readonly property bool busy: saver !== null && saver.saving
    readonly property alias controller: ctl
    readonly property alias nameField: nameInput
    readonly property alias amountField: amount

    spacing: 10

    GoalFormController { id: ctl; goalId: form.goalId } // qmllint disable type

    Component.onCompleted: {
        nameInput.text = ctl.initialName
        amount.text = ctl.initialAmount
    }

    function selectDate() {
        var args = ctl.pickerArgs()
        args.accent = Theme.colors.primary
        args.accentText = Theme.isDarkMode ? Theme.colors.background : "white"
        return AppDatePicker.show(args, function (day) {
            if (day !== undefined && day !== null && ctl)
                ctl.pickDate(day)
        })
    }
    function save() {
        if (form.busy)
            return
        var result = ctl.validate(nameInput.text, amount.text)
        if (result.name === undefined) // qmllint disable type
            return
        Navigator.close(form, result)
    }

    component Label: AppText {
        size: 11
        weight: Font.Bold
        role: "textSecondary"
        font.letterSpacing: 1.2
    }

    Label { text: "NAMA TARGET" }
    Rectangle {
        readonly property bool isTextFieldBox: true
        Layout.fillWidth: true
        implicitHeight: 54
        radius: 14
        color: Theme.colors.surface
        border.width: nameInput.activeFocus || ctl.nameError !== "" ? 1.5 : 1
        border.color: ctl.nameError !== "" ? Theme.colors.expense
                     : nameInput.activeFocus ? Theme.colors.primary : Theme.colors.border
        TextInput {
            id: nameInput
            objectName: "goalNameInput"
            maximumLength: TextLimits.goalNameLength
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            color: Theme.colors.textPrimary
            selectionColor: Theme.alpha(Theme.colors.primary, 0.35)
            font.family: Theme.fontFamily
            font.pixelSize: 15
            inputMethodHints: Qt.ImhNone
            selectByMouse: true
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: nameInput.text.length === 0
                text: "Beli Laptop, Dana Darurat..."
                color: Theme.alpha(Theme.colors.textSecondary, 0.7)
                font: nameInput.font
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
    }
    AppText {
        objectName: "goalNameInputError"
        visible: ctl.nameError !== ""
        Layout.fillWidth: true
        leftPadding: 12
        text: ctl.nameError
        size: 12
        role: "expense"
    }

    Label { Layout.topMargin: 6; text: "NOMINAL TARGET (RUPIAH)" }
    AmountTextField {
        id: amount
        Layout.fillWidth: true
        inputObjectName: "goalAmountInput"
        errorText: ctl.amountError
    }

    Label { Layout.topMargin: 6; text: "TENGGAT WAKTU" }
    Rectangle {
        objectName: "goalDeadlineField"
        Layout.fillWidth: true
        implicitHeight: 54
        radius: 14
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            AppText {
                objectName: "goalDeadlineText"
                Layout.fillWidth: true
                text: ctl.deadlineText
                size: 15
                weight: Font.Medium
            }
            AppIcon { codePoint: Icons.calendar; size: 20; color: Theme.colors.primary }
        }
        TapHandler { onTapped: form.selectDate() }
    }

    Label { Layout.topMargin: 6; text: "PILIH IKON" }
    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: 44
        contentWidth: iconRow.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        Row {
            id: iconRow
            spacing: 8
            Repeater {
                model: ctl.icons
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    readonly property bool chosen: ctl.iconName === modelData.key
                    objectName: "goalIcon_" + modelData.key
                    width: 44
                    height: 44
                    radius: 12
                    color: chosen ? Theme.alpha(Theme.colors.primary, 0.1) : "transparent"
                    border.width: chosen ? 2 : 1
                    border.color: chosen ? Theme.colors.primary : Theme.colors.border
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: tile.modelData.codePoint
                        size: 20
                        color: tile.chosen ? Theme.colors.primary : Theme.colors.textSecondary
                    }
                    TapHandler { onTapped: ctl.iconName = tile.modelData.key }
                }
            }
        }
    }

    Label { Layout.topMargin: 6; text: "PILIH WARNA" }
    Flickable {
        Layout.fillWidth: true
        // The margins keep the chosen swatch's glow inside the clip.
        Layout.preferredHeight: 48
        contentWidth: colorRow.implicitWidth + 16
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        Row {
            id: colorRow
            x: 8
            y: 8
            spacing: 10
            Repeater {
                model: ctl.colors
                delegate: OvalColorSwatch {
                    id: swatch
                    required property var modelData
                    objectName: "goalColorSwatch"
                    width: 32
                    height: 32
                    color: modelData.color
                    isSelected: ctl.colorValue === modelData.value
                    onTapped: ctl.colorValue = swatch.modelData.value
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 12
        spacing: 12
        AppButton {
            objectName: "goalCancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            kind: "outlined"
            text: "Batal"
            onClicked: Navigator.dismiss(form)
        }
        AppButton {
            objectName: "goalSaveButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            kind: "primary"
            busy: form.busy
            text: ctl.isNew ? "Buat Target" : "Simpan"
            onClicked: form.save()
        }
    }
}
