import QtQuick
import Fenvaro

// The row that ends the list while an answer is awaited.
ChatIndicatorShell {
    objectName: "chatTypingIndicator"
    icon: Icons.bot
    Row {
        spacing: 10
        BusyDots {
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.colors.primary
            size: 18
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: "AI sedang berpikir..."
            size: 13
            role: "textSecondary"
        }
    }
}
