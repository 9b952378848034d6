pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The amount keypad: four rows of three keys and the save button. It keeps
// no amount of its own; each key pulses lightly, the save button medium.
Rectangle {
    id: pad
    objectName: "customNumpad"
    signal numberTapped(string key)
    signal deleteTapped()
    signal saveTapped()

    color: Theme.colors.surface
    implicitHeight: column.implicitHeight + 12 + 16

    CustomNumpadController {
        id: feedback
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.colors.border
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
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
