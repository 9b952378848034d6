pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Target Menabung": the two goals due first with their progress and
// status lines; every link opens the goals page.
Rectangle {
    id: card
    objectName: "savingsGoalsCard"
    color: Theme.colors.surface
    border.color: Theme.colors.border
    border.width: 1
    radius: 20
    implicitHeight: body.implicitHeight + 40

    SavingsGoalsCardController { id: goals }

    // By address: the page is compiled when first opened, not with the dashboard.
    function openGoalsPage() { Navigator.push(Qt.resolvedUrl("../../savings_goals/SavingsGoalsPage.qml"), {}) }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 16

        DashboardCardHeader {
            Layout.fillWidth: true
            glyph: Icons.target
            title: "Target Menabung"
            manageName: "goalsManageButton"
            onManage: card.openGoalsPage()
        }

        BusyDots {
            objectName: "goalsBusy"
            visible: goals.state === "loading"
            Layout.alignment: Qt.AlignHCenter
            size: 32
            color: Theme.colors.primary
        }

        AppText {
            objectName: "goalsError"
            visible: goals.state === "error"
            Layout.fillWidth: true
            text: goals.errorText
            role: "expense"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        ColumnLayout {
            objectName: "goalsEmpty"
            visible: goals.state === "empty"
            Layout.fillWidth: true
            spacing: 16
            AppText {
                Layout.fillWidth: true
                text: "Belum ada target menabung. Buat target menabung untuk membeli laptop impian, dana darurat, dll."
                role: "textSecondary"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "goalsCreateButton"
                Layout.fillWidth: true
                kind: "outlined"
                iconCodePoint: Icons.plus
                text: "Buat Target pertama Anda"
                fontSize: 14
                onClicked: card.openGoalsPage()
            }
        }

        ColumnLayout {
            visible: goals.state === "data"
            Layout.fillWidth: true
            spacing: 20
            Repeater {
                model: goals.rows
                delegate: ColumnLayout {
                    id: goalRow
                    objectName: "goalRow"
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 20
                            color: Theme.alpha(goalRow.modelData.goalColor, 0.1)
                            AppIcon {
                                objectName: "goalRowIcon"
                                anchors.centerIn: parent
                                codePoint: goalRow.modelData.codePoint
                                size: 20
                                color: Theme.markOn(goalRow.modelData.goalColor, Theme.colors.surface)
                            }
                        }
                        AppText {
                            objectName: "goalRowName"
                            Layout.fillWidth: true
                            text: goalRow.modelData.name
                            size: 15
                            weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "goalRowPercent"
                            text: goalRow.modelData.percentText
                            size: 14
                            weight: Font.Bold
                            color: Theme.legibleOn(goalRow.modelData.accentColor, Theme.colors.surface)
                        }
                    }
                    AppText {
                        objectName: "goalRowStatus"
                        Layout.fillWidth: true
                        Layout.leftMargin: 52
                        text: goalRow.modelData.statusText
                        size: 12
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        maximumLineCount: 1
                        weight: goalRow.modelData.statusBold ? Font.Bold : Font.Normal
                        color: goalRow.modelData.statusRole !== ""
                               ? Theme.alpha(Theme.colors[goalRow.modelData.statusRole], goalRow.modelData.statusOpacity)
                               : goalRow.modelData.statusColor
                        elide: Text.ElideRight
                    }
                    CardProgressBar {
                        objectName: "goalRowBar"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        value: goalRow.modelData.bar
                        fillColor: goalRow.modelData.accentColor
                        sweeps: goalRow.modelData.reached
                    }
                    FigureLine {
                        Layout.fillWidth: true
                        first.objectName: "goalRowSaved"
                        first.text: goalRow.modelData.savedText
                        first.size: 13
                        first.weight: Font.Bold
                        first.color: goalRow.modelData.reached ? goalRow.modelData.accentColor : Theme.colors.textPrimary
                        second.objectName: "goalRowTarget"
                        second.text: goalRow.modelData.targetText
                        second.size: 12
                        second.role: "textSecondary"
                        second.roleOpacity: 0.7
                    }
                }
            }
        }

        AppButton {
            objectName: "goalsMoreButton"
            visible: goals.state === "data" && goals.moreCount > 0
            Layout.fillWidth: true
            kind: "text"
            iconCodePoint: Icons.arrowRight
            text: goals.moreText
            fontSize: 14
            onClicked: card.openGoalsPage()
        }
    }
}
