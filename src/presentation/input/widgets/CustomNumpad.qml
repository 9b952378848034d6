pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The amount keypad: four rows of three keys and the save button. It keeps
// no amount of its own; each key pulses lightly, the save button medium.
// On a desktop the keyboard's digits, Backspace and Enter type on it too.
Rectangle {
    id: pad
    objectName: "customNumpad"
    signal numberTapped(string key)
    signal deleteTapped()
    signal saveTapped()
    // The rounding of the bottom corners (the desktop dialog's 24).
    property real bottomRadius: 0

    color: "transparent"
    implicitHeight: column.implicitHeight + 12 + 16

    // The panel: square at the top, rounded below as its host is.
    Rectangle {
        anchors.fill: parent
        radius: pad.bottomRadius
        color: Theme.colors.surface
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Math.min(parent.height, pad.bottomRadius + 1)
        color: Theme.colors.surface
    }

    // Also the desktop keyboard's way in: its digits, Backspace and Enter
    // stand for the keys below while no field is being typed in.
    CustomNumpadController {
        id: feedback
        objectName: "customNumpadController"
        pad: pad
        onNumberTyped: (key) => pad.numberTapped(key)
        onDeleteTyped: pad.deleteTapped()
        onSaveTyped: pad.saveTapped()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.colors.border
    }

    // On a wide window the keys keep to a keypad's width.
    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        width: Math.min(parent.width - 32, 560)
        anchors.topMargin: 12
        spacing: 4

        Grid {
            id: keys
            width: parent.width
            columns: 3
            rowSpacing: 4
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "000", "0", "del"]
                delegate: Item {
                    id: key
                    required property string modelData
                    readonly property bool isDelete: modelData === "del"
                    objectName: isDelete ? "numpadDelete" : "numpadKey_" + modelData
                    width: keys.width / 3
                    height: 40
                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: 4
                        anchors.rightMargin: 4
                        radius: 16
                        color: Theme.colors.textPrimary
                        opacity: keyArea.pressed ? 0.08 : (keyArea.containsMouse ? 0.04 : 0)
                    }
                    AppText {
                        visible: !key.isDelete
                        anchors.centerIn: parent
                        text: key.modelData
                        size: 20
                        weight: Font.Medium
                    }
                    AppIcon {
                        visible: key.isDelete
                        anchors.centerIn: parent
                        codePoint: Icons.deleteKey
                        size: 22
                        color: Theme.colors.textSecondary
                    }
                    MouseArea {
                        id: keyArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            feedback.keyPulse()
                            if (key.isDelete)
                                pad.deleteTapped()
                            else
                                pad.numberTapped(key.modelData)
                        }
                    }
                }
            }
        }
        Item {
            width: 1
            height: 4
        }
        AppButton {
            objectName: "numpadSave"
            width: parent.width
            height: 44
            kind: "primary"
            text: "Simpan Transaksi"
            fontSize: 15
            onClicked: {
                feedback.savePulse()
                pad.saveTapped()
            }
        }
    }
}
