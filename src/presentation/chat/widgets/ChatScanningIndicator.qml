import QtQuick
import Fenvaro

// The row that ends the list while a receipt task is awaited.
ChatIndicatorShell {
    objectName: "chatScanningIndicator"
    icon: Icons.scanLine
    Row {
        spacing: 12
        ChatScanIcon {
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.colors.primary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Memindai struk..."
            size: 13
            role: "textSecondary"
        }
    }
}
