import QtQuick
import Fenvaro

// The hub's "Scan Struk" tab; for now an empty page with its name.
Item {
    objectName: "scanReceiptTab"
    AppText {
        anchors.centerIn: parent
        text: "Scan Struk"
        role: "textSecondary"
    }
}
