import QtQuick
import Fenvaro

// The hub's "Scan Struk" tab: the camera page, or a picture from the
// gallery handed to the receipt task, after which the hub closes.
Item {
    id: tab
    objectName: "scanReceiptTab"
    // Set by the hub: the rounding of its bottom corners.
    property real bottomRadius: 0
    // Set by the hub: how much of the on-screen keyboard covers the tab.
    property real keyboardInset: KeyboardInset.bottom

    ScanReceiptController {
        id: ctl
        objectName: "scanReceiptController"
        onHandedOver: InputHubNavigation.closeInputHub(tab)
    }

    Flickable {
        id: scroll
        objectName: "scanReceiptScroll"
        anchors.fill: parent
        anchors.bottomMargin: tab.keyboardInset
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(scroll.width - 48, 480)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (scroll.contentHeight - implicitHeight) / 2)
            spacing: 0

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                radius: 48
                color: Theme.alpha(Theme.colors.primary, 0.08)
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: Icons.scanLine
                    size: 48
                    color: Theme.colors.primary
                }
            }
            Item { width: 1; height: 24 }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Scan Struk Belanja"
                size: 20
                weight: Font.Bold
            }
            Item { width: 1; height: 8 }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Foto struk atau pilih dari galeri.\nAI akan mendeteksi total harga otomatis."
                size: 14
                role: "textSecondary"
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 32 }
            AppButton {
                objectName: "scanOpenCameraButton"
                width: parent.width
                height: 56
                kind: "primary"
                text: "Buka Kamera"
                iconCodePoint: Icons.camera
                onClicked: Navigator.push(Qt.resolvedUrl("../CameraScannerPage.qml"), { "hubItem": tab })
            }
            Item { width: 1; height: 12 }
            AppButton {
                objectName: "scanGalleryButton"
                width: parent.width
                height: 56
                kind: "outlined"
                text: "Pilih dari Galeri"
                iconCodePoint: Icons.image
                onClicked: ctl.pickFromGallery()
            }
        }
    }
}
