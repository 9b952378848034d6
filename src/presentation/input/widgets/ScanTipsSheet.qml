pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Tips Scan Struk": how to hold a receipt for the scanner.
Rectangle {
    id: sheet
    objectName: "scanTipsSheet"
    implicitHeight: column.implicitHeight + 48
    color: Theme.colors.surface
    radius: 24
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.radius
        color: parent.color
    }

    Column {
        id: column
        x: 24
        y: 16
        width: parent.width - 48
        spacing: 14
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 4
            radius: 2
            color: Theme.colors.border
        }
        AppText {
            text: "Tips Scan Struk"
            size: 18
            weight: Font.Bold
        }
        Repeater {
            model: [
                { "glyph": Icons.zap, "text": "Auto-scan aktif — cukup arahkan kamera, tidak perlu klik" },
                { "glyph": Icons.sun, "text": "Pastikan pencahayaan cukup terang" },
                { "glyph": Icons.maximize2, "text": "Posisikan struk rata dan penuh di bingkai" },
                { "glyph": Icons.focus, "text": "Tunggu sebentar agar kamera fokus" },
                { "glyph": Icons.image, "text": "Bisa juga pilih foto struk dari galeri" }
            ]
            delegate: Row {
                id: tip
                required property var modelData
                required property int index
                width: column.width
                spacing: 12
                AppIcon {
                    objectName: "scanTipGlyph" + tip.index
                    codePoint: tip.modelData.glyph
                    size: 20
                    color: Theme.colors.primary
                }
                AppText {
                    width: tip.width - 32
                    text: tip.modelData.text
                    size: 14
                    role: "textSecondary"
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
