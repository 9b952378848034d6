import QtQuick
import Fenvaro

// The confirmation sheet of one proposed transaction. It closes with true
// once the transaction is stored, and without a value when dismissed.
Rectangle {
    id: sheet
    objectName: "transactionConfirmationSheet"
    property var transaction: ({})

    implicitHeight: 320
    color: Theme.colors.surface
    radius: 28

    AppText {
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.top: parent.top
        anchors.topMargin: 28
        text: "Konfirmasi Transaksi"
        size: 20
        weight: Font.Bold
    }
}
