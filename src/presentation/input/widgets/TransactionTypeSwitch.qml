pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The expense-or-income switch: two equal segments on a pill; a tap on
// either, the selected one too, reports its value.
Rectangle {
    id: root
    property bool isExpense: true
    property real fillOpacity: 1
    property real labelSize: 14
    signal selected(bool expense)

    implicitWidth: 280
    implicitHeight: 44
    radius: 12
    color: fillOpacity < 1 ? Theme.alpha(Theme.colors.border, fillOpacity) : Theme.colors.border

    Row {
        anchors.fill: parent
        anchors.margins: 4
        Repeater {
            model: [
                { "label": "Pengeluaran", "expense": true, "role": "expense", "name": "typeExpense" },
                { "label": "Pemasukan", "expense": false, "role": "income", "name": "typeIncome" }
            ]
            delegate: Item {
                id: seg
                required property var modelData
                readonly property bool on: root.isExpense === modelData.expense
                objectName: modelData.name
                width: (root.width - 8) / 2
                height: root.height - 8
                // The faint shadow under the selected segment.
                Rectangle {
                    visible: seg.on
                    anchors.fill: parent
                    anchors.topMargin: 2
                    anchors.bottomMargin: -2
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.05)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: seg.on ? Theme.colors.surface : "transparent"
                }
                // A narrow switch shrinks its labels to their segments.
                AppText {
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, seg.width - 8)
                    horizontalAlignment: Text.AlignHCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    text: seg.modelData.label
                    size: root.labelSize
                    weight: seg.on ? Font.Bold : Font.Medium
                    role: seg.on ? seg.modelData.role : "textSecondary"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.selected(seg.modelData.expense)
                }
            }
        }
    }
}
