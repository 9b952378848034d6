import QtQuick
import Fenvaro

// The hub's "Manual" tab: the amount typed on the keypad, the type switch,
// the category chip and the save, which stores the transaction at once and
// closes the hub that holds the tab.
Item {
    id: tab
    objectName: "manualInputTab"
    // Set by the hub: the rounding of its bottom corners.
    property real bottomRadius: 0

    ManualInputController {
        id: ctl
        objectName: "manualInputController"
        onSaved: InputHubNavigation.closeInputHub(tab)
    }

    Item {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: numpad.top

        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16

            TransactionTypeSwitch {
                objectName: "manualTypeSwitch"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(280, parent.width)
                isExpense: ctl.isExpense
                onSelected: (expense) => ctl.selectType(expense)
            }
            AppText {
                objectName: "manualAmount"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: ctl.amountDisplay
                size: ctl.amountFontSize
                weight: Font.Bold
                font.letterSpacing: -1.5
                role: ctl.isExpense ? "textPrimary" : "income"
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                id: chip
                objectName: "manualCategoryChip"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, chipRow.implicitWidth + 32)
                height: 40
                radius: 20
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.border
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: ctl.chipGlyph
                        size: 16
                        color: ctl.chipColorRole !== "" ? Theme.colors[ctl.chipColorRole] : Theme.markOn(ctl.chipColor, Theme.colors.surface)
                    }
                    AppText {
                        objectName: "manualCategoryLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, chip.parent.width - 80)
                        text: ctl.chipLabel
                        size: 14
                        weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: Icons.chevronDown
                        size: 16
                        color: Theme.colors.textSecondary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: InputHubNavigation.openCategoryPicker(ctl.isExpense, ctl.selectedCategory,
                                                                     function (name, glyph) {
                                                                         if (tab && ctl)
                                                                             ctl.pickCategory(name)
                                                                     })
                }
            }
        }
    }

    CustomNumpad {
        id: numpad
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        bottomRadius: tab.bottomRadius
        onNumberTapped: (key) => ctl.tapKey(key)
        onDeleteTapped: ctl.deleteKey()
        onSaveTapped: ctl.save()
    }
}
