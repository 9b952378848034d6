pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The full-page receipt scanner above the input hub: the live view with its
// frame, the automatic pre-scan and the shutter, or, where the camera cannot
// be used, the error view with the gallery. A picture handed to the receipt
// task closes this page and then the hub beneath it.
Rectangle {
    id: page
    objectName: "cameraScannerPage"
    color: "black"
    // An item inside the hub that pushed this page: the hub it closes.
    property Item hubItem: null

    CameraScannerController {
        id: ctl
        objectName: "cameraScannerController"
        onHandedOver: {
            // Its own entry first, then the hub by identity: whatever else
            // may lie between or above them stays.
            var hub = page.hubItem
            var own = Navigator.entryOf(page)
            if (own && !own.closing)
                own.close(undefined)
            InputHubNavigation.closeInputHub(hub)
        }
    }
    Component.onCompleted: ctl.start()

    function closePage() { Navigator.dismiss(page) }

    // Loading view.
    Column {
        objectName: "cameraLoadingView"
        anchors.centerIn: parent
        spacing: 16
        visible: !ctl.hasError && !ctl.initialized
        BusyDots {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 40
            color: Theme.colors.primary
        }
        AppText {
            text: "Mempersiapkan kamera..."
            color: "white"
            size: 14
        }
    }

    // Error view.
    Item {
        objectName: "cameraErrorView"
        anchors.fill: parent
        visible: ctl.hasError
        CircleButton {
            objectName: "cameraErrorBack"
            x: 12
            y: 8
            glyph: Icons.arrowLeft
            fill: "transparent"
            onClicked: page.closePage()
        }
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 64, 420)
            spacing: 0
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                radius: 48
                color: Theme.alpha(Theme.colors.expense, 0.1)
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: Icons.alertTriangle
                    size: 48
                    color: Theme.colors.expense
                }
            }
            Item { width: 1; height: 24 }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Akses Kamera Gagal"
                color: "white"
                size: 20
                weight: Font.Bold
            }
            Item { width: 1; height: 12 }
            AppText {
                objectName: "cameraErrorMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: ctl.errorMessage
                color: Qt.rgba(1, 1, 1, 0.7)
                size: 14
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 32 }
            AppButton {
                objectName: "cameraErrorGallery"
                width: parent.width
                height: 52
                kind: "primary"
                text: "Pilih dari Galeri"
                iconCodePoint: Icons.image
                onClicked: ctl.pickFromGallery()
            }
            Item { width: 1; height: 8 }
            AppButton {
                objectName: "cameraErrorBackButton"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "text"
                accent: "white"
                text: "Kembali"
                onClicked: page.closePage()
            }
        }
    }

    // Camera view. The preview itself belongs to the platform layer; this
    // build draws the frame and controls over black.
    Item {
        id: cameraView
        objectName: "cameraView"
        anchors.fill: parent
        visible: !ctl.hasError && ctl.initialized
        readonly property real windowWidth: width * 0.82
        readonly property real windowHeight: height * 0.5
        readonly property real windowX: (width - windowWidth) / 2
        readonly property real windowY: (height - windowHeight) / 2
        readonly property color frameColor: ctl.receiptDetected ? Theme.colors.income : Theme.colors.primary

        // The veil around the clear window.
        Rectangle { x: 0; y: 0; width: parent.width; height: cameraView.windowY; color: Qt.rgba(0, 0, 0, 0.6) }
        Rectangle {
            x: 0; y: cameraView.windowY + cameraView.windowHeight
            width: parent.width; height: parent.height - y; color: Qt.rgba(0, 0, 0, 0.6)
        }
        Rectangle {
            x: 0; y: cameraView.windowY; width: cameraView.windowX; height: cameraView.windowHeight
            color: Qt.rgba(0, 0, 0, 0.6)
        }
        Rectangle {
            x: cameraView.windowX + cameraView.windowWidth; y: cameraView.windowY
            width: parent.width - x; height: cameraView.windowHeight; color: Qt.rgba(0, 0, 0, 0.6)
        }

        Item {
            id: scanWindow
            x: cameraView.windowX
            y: cameraView.windowY
            width: cameraView.windowWidth
            height: cameraView.windowHeight
            Repeater {
                model: [[true, true], [true, false], [false, true], [false, false]]
                delegate: CameraCornerAccent {
                    required property var modelData
                    isTop: modelData[0]
                    isLeft: modelData[1]
                    x: isLeft ? 0 : scanWindow.width - width
                    y: isTop ? 0 : scanWindow.height - height
                    color: cameraView.frameColor
                }
            }
            Rectangle {
                objectName: "cameraScanLine"
                visible: !ctl.processing
                x: 16
                width: parent.width - 32
                height: 3
                radius: 1.5
                // The soft glow around the line, in its colour at half strength.
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width
                    height: 11
                    radius: 5.5
                    z: -1
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.3; color: Theme.alpha(cameraView.frameColor, 0.25) }
                        GradientStop { position: 0.7; color: Theme.alpha(cameraView.frameColor, 0.25) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.3; color: cameraView.frameColor }
                    GradientStop { position: 0.7; color: cameraView.frameColor }
                    GradientStop { position: 1; color: "transparent" }
                }
                // Down half the page in 2.5 s and back.
                y: (1 - Math.abs(1 - scanClock.time % 5000 / 2500)) * (page.height / 2 - 6)
                EndlessClock {
                    id: scanClock
                    running: !ctl.processing
                }
            }
        }

        CircleButton {
            objectName: "cameraBackButton"
            x: 12
            y: 8
            glyph: Icons.arrowLeft
            onClicked: page.closePage()
        }
        CircleButton {
            objectName: "cameraFlashButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 8
            glyph: ctl.torchOn ? Icons.zapOff : Icons.zap
            onClicked: ctl.toggleFlash()
        }

        Rectangle {
            objectName: "cameraStatusBanner"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 56
            width: Math.min(parent.width - 48, bannerRow.implicitWidth + 32)
            height: 40
            radius: 20
            color: ctl.receiptDetected ? Theme.alpha(Theme.colors.income, 0.15) : Qt.rgba(1, 1, 1, 0.15)
            border.width: 1
            border.color: ctl.receiptDetected ? Theme.colors.income : Theme.alpha(Theme.colors.textSecondary, 0.4)
            Behavior on color { ColorAnimation { duration: 300 } }
            Row {
                id: bannerRow
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: ctl.receiptDetected ? Icons.checkCircle : Icons.scanLine
                    size: 16
                    color: ctl.receiptDetected ? Theme.colors.income : Qt.rgba(1, 1, 1, 0.7)
                }
                AppText {
                    objectName: "cameraStatusText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: ctl.statusText
                    size: 13
                    weight: Font.DemiBold
                    color: ctl.receiptDetected ? Theme.colors.income : Qt.rgba(1, 1, 1, 0.7)
                }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: controls.implicitHeight + 48
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
            }
            Column {
                id: controls
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 24
                spacing: 16
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Auto-scan aktif — atau tekan tombol untuk manual"
                    color: Qt.rgba(1, 1, 1, 0.7)
                    size: 12
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Math.max(24, (page.width - 76 - 2 * 64) / 4)
                    LabelledButton {
                        objectName: "cameraGalleryButton"
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.image
                        label: "Galeri"
                        onClicked: ctl.pickFromGallery()
                    }
                    Rectangle {
                        objectName: "cameraShutter"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 76
                        height: 76
                        radius: 38
                        color: "transparent"
                        border.width: 4
                        border.color: "white"
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -6
                            radius: width / 2
                            color: "transparent"
                            border.width: 6
                            border.color: Theme.alpha(Theme.colors.primary, 0.3)
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 58
                            height: 58
                            radius: 29
                            color: "white"
                            AppIcon {
                                anchors.centerIn: parent
                                codePoint: Icons.camera
                                size: 24
                                color: "#1F2937"
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctl.captureManually()
                        }
                    }
                    LabelledButton {
                        objectName: "cameraTipsButton"
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.helpCircle
                        label: "Tips"
                        onClicked: Navigator.openSheet(Qt.resolvedUrl("widgets/ScanTipsSheet.qml"), {}, null)
                    }
                }
            }
        }
    }

    // The hand-over veil.
    Rectangle {
        objectName: "cameraProcessingVeil"
        anchors.fill: parent
        visible: ctl.processing
        color: Qt.rgba(0, 0, 0, 0.7)
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            spacing: 16
            BusyDots {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 50
                color: Theme.colors.primary
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: ctl.statusText
                color: "white"
                size: 16
                weight: Font.DemiBold
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Mohon tunggu sebentar"
                color: Qt.rgba(1, 1, 1, 0.7)
                size: 13
            }
        }
    }

    component CircleButton: Rectangle {
        id: cb
        property int glyph: 0
        property color fill: Qt.rgba(0, 0, 0, 0.4)
        signal clicked()
        width: 44
        height: 44
        radius: 22
        color: fill
        AppIcon {
            anchors.centerIn: parent
            codePoint: cb.glyph
            size: 22
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: cb.clicked()
        }
    }

    component LabelledButton: Column {
        id: lb
        property int glyph: 0
        property string label
        signal clicked()
        spacing: 6
        width: 64
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 52
            height: 52
            radius: 26
            color: Qt.rgba(1, 1, 1, 0.15)
            AppIcon {
                anchors.centerIn: parent
                codePoint: lb.glyph
                size: 22
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: lb.clicked()
            }
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: lb.label
            color: "white"
            size: 12
        }
    }
}
