pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Target Menabung": every savings goal under a card that sums them up, and
// where goals are created, changed, deleted and saved into. The figures and
// the writes live in SavingsGoalsPageController; this file lays out.
Rectangle {
    id: page
    objectName: "savingsGoalsPage"
    readonly property string title: "Target Menabung"
    readonly property alias controller: ctl

    color: Theme.colors.background

    SavingsGoalsPageController {
        id: ctl
        shown: !(page._entry && page._entry.closing)
    }
    // The navigator entry holding this page; closing, it is no longer shown.
    property var _entry: null
    Component.onCompleted: _entry = Navigator.entryOf(page)
    // A sheet or dialog stands over the page: its floating button takes no
    // taps that land under the sheet.
    readonly property bool covered: Navigator.depth > 0 && _entry !== null && Navigator.host !== null
                                    && Navigator.host.topEntry() !== _entry // qmllint disable type

    // Closes this page's own entry, whatever has opened above it since.
    function back() { Navigator.close(page) }

    function showAddEditGoalDialog(goalId) {
        var isNew = !(goalId > 0)
        return AppFormSheet.show(isNew ? "Buat Target Menabung" : "Ubah Target Menabung", goalForm,
                                 { "goalId": isNew ? 0 : goalId, "saver": ctl },
                                 function (result) {
                                     if (result && ctl)
                                         ctl.saveGoal(result.goalId, result.name, result.amount, result.deadline,
                                                      result.iconName, result.colorValue)
                                 })
    }
    function showDeleteConfirmDialog(goalId, name) {
        return AppConfirmDialog.show({
            "title": "Hapus Target?",
            "message": "Apakah Anda yakin ingin menghapus target menabung \"" + name + "\"?",
            "confirmLabel": "Hapus",
            "icon": Icons.trash2
        }, function (confirmed) {
            if (confirmed === true && ctl)
                ctl.deleteGoal(goalId)
        })
    }
    // The sheet gets the cash balance of this build; it does not follow later changes.
    function showAllocateSavingsDialog(goalId) {
        var sheet = AppFormSheet.show("", allocateForm, { "goalId": goalId, "cashBalance": ctl.cashBalance },
                                      function (amount) {
                                          if (amount !== undefined && amount !== "" && ctl)
                                              ctl.allocate(goalId, amount)
                                      })
        return sheet
    }

    Component { id: goalForm; AddEditGoalDialog {} }
    Component { id: allocateForm; AllocateSavingsDialog {} }

    RowLayout {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        height: 56
        spacing: 4
        MouseArea {
            objectName: "pageBackButton"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            cursorShape: Qt.PointingHandCursor
            onClicked: page.back()
            AppIcon { anchors.centerIn: parent; codePoint: Icons.arrowLeft; size: 22; color: Theme.colors.textPrimary }
        }
        AppText {
            objectName: "pageTitle"
            Layout.fillWidth: true
            text: page.title
            size: 18
            weight: Font.Bold
            color: Theme.isDarkMode ? Theme.colors.primary : Theme.colors.primaryDark
            elide: Text.ElideRight
        }
    }

    BusyDots {
        objectName: "goalsPageBusy"
        visible: ctl.state === "loading"
        anchors.centerIn: parent
        size: 40
        color: Theme.colors.primary
    }

    AppText {
        objectName: "goalsPageError"
        visible: ctl.state === "error"
        anchors.centerIn: parent
        width: parent.width - 48
        text: ctl.errorText
        role: "expense"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Flickable {
        id: flick
        objectName: "goalsPageScroll"
        enabled: !page.covered
        visible: ctl.state === "data"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: body.implicitHeight + 40 + 88
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: body
            x: 20 + Math.max(0, (flick.width - 40 - width) / 2)
            y: 20
            width: Math.min(flick.width - 40, 800)
            spacing: 16

            Rectangle {
                id: summary
                objectName: "goalsSummaryCard"
                Layout.fillWidth: true
                implicitHeight: summaryColumn.implicitHeight + 40
                radius: 20
                border.width: 1
                border.color: Theme.alpha(Theme.colors.border, 0.65)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.isDarkMode ? Theme.alpha(Theme.colors.border, 0.8) : Theme.colors.surface }
                    GradientStop { position: 1; color: Theme.isDarkMode ? Theme.colors.surface : Theme.alpha(Theme.colors.border, 0.4) }
                }
                opacity: 0
                transform: Translate { id: summarySlide; y: summary.height / 10 }
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: summary; property: "opacity"; from: 0; to: 1; duration: 250 }
                    NumberAnimation { target: summarySlide; property: "y"; to: 0; duration: 250; easing.type: Easing.OutCubic }
                }
                readonly property color accent: ctl.summaryReached ? "#10B981" : Theme.colors.primary

                ColumnLayout {
                    id: summaryColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 10
                    AppText { text: "Akumulasi Tabungan Anda"; size: 13; role: "textSecondary" }
                    AppText {
                        objectName: "goalsTotalSaved"
                        Layout.fillWidth: true
                        text: ctl.totalSavedText
                        size: 28
                        weight: Font.Bold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 14
                        elide: Text.ElideRight
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 8
                        Rectangle { anchors.fill: parent; radius: 4; color: Theme.colors.border }
                        Rectangle {
                            objectName: "goalsSummaryBar"
                            width: parent.width * ctl.summaryBar
                            height: parent.height
                            radius: 4
                            color: summary.accent
                        }
                    }
                    // "Terkumpul" and the total target share the line; both shrink alike when they do not fit.
                    FigureLine {
                        Layout.fillWidth: true
                        first.objectName: "goalsCollected"
                        first.text: ctl.collectedText
                        first.size: 13
                        first.weight: Font.Bold
                        first.color: ctl.summaryReached ? "#10B981" : Theme.colors.textPrimary
                        second.objectName: "goalsTotalTarget"
                        second.text: ctl.totalTargetText
                        second.size: 13
                        second.role: "textSecondary"
                    }
                }
            }

            AppText {
                Layout.topMargin: 8
                text: "Daftar Target Tabungan"
                size: 16
                weight: Font.Bold
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 16
                SequentialAnimation on opacity {
                    running: true
                    // Hidden until the list fades in.
                    NumberAnimation { from: 0; to: 0; duration: 150 }
                    NumberAnimation { from: 0; to: 1; duration: 250 }
                }

                ColumnLayout {
                    objectName: "goalsPageEmpty"
                    visible: ctl.empty
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    spacing: 10
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        codePoint: Icons.target
                        size: 72
                        color: Theme.alpha(Theme.colors.textSecondary, 0.25)
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: "Belum ada target menabung."
                        size: 16
                        weight: Font.Bold
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: "Buat target finansial Anda seperti membeli gadget baru, tabungan liburan, atau dana darurat di sini."
                        size: 14
                        role: "textSecondary"
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                }

                Repeater {
                    model: ctl.rows
                    delegate: Rectangle {
                        id: goalRow
                        objectName: "goalsPageRow"
                        required property var modelData
                        readonly property color statusColor: modelData.statusRole !== ""
                                                             ? Theme.alpha(Theme.colors[modelData.statusRole], modelData.statusOpacity)
                                                             : modelData.statusColor
                        Layout.fillWidth: true
                        implicitHeight: rowColumn.implicitHeight + 32
                        radius: 16
                        color: Theme.colors.surface
                        border.width: 1
                        border.color: Theme.colors.border

                        ColumnLayout {
                            id: rowColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 16
                            spacing: 12
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                Rectangle {
                                    Layout.preferredWidth: 44
                                    Layout.preferredHeight: 44
                                    radius: 22
                                    color: Theme.alpha(goalRow.modelData.goalColor, 0.12)
                                    AppIcon {
                                        objectName: "goalsPageRowIcon"
                                        anchors.centerIn: parent
                                        codePoint: goalRow.modelData.codePoint
                                        size: 22
                                        color: Theme.markOn(goalRow.modelData.goalColor, Theme.colors.surface)
                                    }
                                }
                                // A column, not a layout: the wrapped status's
                                // height follows each width it is given.
                                Column {
                                    id: nameColumn
                                    Layout.fillWidth: true
                                    spacing: 2
                                    AppText {
                                        objectName: "goalsPageRowName"
                                        width: nameColumn.width
                                        text: goalRow.modelData.name
                                        size: 15
                                        weight: Font.Bold
                                        elide: Text.ElideRight
                                    }
                                    AppText {
                                        objectName: "goalsPageRowStatus"
                                        width: nameColumn.width
                                        text: goalRow.modelData.statusText
                                        size: 12
                                        weight: goalRow.modelData.statusBold ? Font.Bold : Font.Normal
                                        color: goalRow.statusColor
                                        wrapMode: Text.WordWrap
                                    }
                                }
                                RowActionMenu {
                                    objectName: "goalsPageRowMenu"
                                    onChosen: (value) => {
                                        if (value === "edit")
                                            page.showAddEditGoalDialog(goalRow.modelData.localId)
                                        else if (value === "delete")
                                            page.showDeleteConfirmDialog(goalRow.modelData.localId,
                                                                         goalRow.modelData.name)
                                    }
                                }
                            }
                            CardProgressBar {
                                objectName: "goalsPageRowBar"
                                Layout.fillWidth: true
                                implicitHeight: 10
                                value: goalRow.modelData.bar
                                fillColor: goalRow.modelData.accentColor
                                sweeps: goalRow.modelData.reached
                            }
                            FigureLine {
                                Layout.fillWidth: true
                                first.objectName: "goalsPageRowSaved"
                                first.text: goalRow.modelData.savedText
                                first.size: 13
                                first.weight: Font.Bold
                                first.color: goalRow.modelData.reached ? "#10B981" : Theme.colors.textPrimary
                                second.objectName: "goalsPageRowTarget"
                                second.text: goalRow.modelData.targetText
                                second.size: 12
                                second.role: "textSecondary"
                            }
                            AppButton {
                                objectName: "goalsPageSaveButton"
                                visible: goalRow.modelData.canSave
                                Layout.fillWidth: true
                                kind: "primary"
                                iconCodePoint: Icons.piggyBank
                                text: "Tabung Sekarang"
                                fontSize: 15
                                onClicked: page.showAllocateSavingsDialog(goalRow.modelData.localId)
                            }
                        }
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "goalsAddButton"
        enabled: !page.covered
        opacity: 1 // covered is no reason to fade
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        kind: "primary"
        iconCodePoint: Icons.plus
        text: "Buat Target Baru"
        fontSize: 15
        onClicked: page.showAddEditGoalDialog(0)
    }
}
