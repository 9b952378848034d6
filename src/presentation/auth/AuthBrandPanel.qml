import QtQuick
import QtQuick.Shapes
import Fenvaro

// The left half of the split sign-in frame: logo, name, tagline and the
// three feature rows at the bottom.
Item {
    id: panel
    clip: true

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: panel.width; y2: panel.height
                GradientStop { position: 0.0; color: Theme.alpha(Theme.colors.primary, 0.10) }
                GradientStop { position: 0.5; color: Theme.alpha(Theme.colors.primaryContainer, 0.45) }
                GradientStop { position: 1.0; color: "#FFFFFF" }
            }
            startX: 0; startY: 0
            PathLine { x: panel.width; y: 0 }
            PathLine { x: panel.width; y: panel.height }
            PathLine { x: 0; y: panel.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Column {
        id: top
        x: 48
        y: 48
        width: panel.width - 96
        spacing: 12

        Item {
            width: 72
            height: 72
            Image {
                id: logo
                anchors.fill: parent
                source: "qrc:/Fenvaro/assets/images/fenvaro-logo.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
            AppIcon {
                anchors.centerIn: parent
                visible: logo.status === Image.Error
                iconKey: "wallet"
                size: 48
                color: Theme.colors.primary
            }
        }
        AppText {
            text: "Fenvaro"
            role: "primaryDark"
            size: 34
            weight: Font.ExtraBold
        }
        AppText {
            width: parent.width
            text: "Catat keuangan harian dengan cepat,\ntanpa ribet."
            wrapMode: Text.WordWrap
            role: "textSecondary"
            size: 17
            lineHeight: 1.3
        }
    }

    Column {
        x: 48
        width: panel.width - 96
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        spacing: 20
        AuthFeatureRow { width: parent.width; iconCodePoint: Icons.zap; title: "Input cepat"; subtitle: "Numpad & kategori dalam hitungan detik" }
        AuthFeatureRow { width: parent.width; iconCodePoint: Icons.sparkles; title: "Wawasan AI"; subtitle: "Pahami pola pengeluaran Anda" }
        AuthFeatureRow { width: parent.width; iconCodePoint: Icons.cloud; title: "Sinkron aman"; subtitle: "Data tersimpan lokal & cloud" }
    }
}
