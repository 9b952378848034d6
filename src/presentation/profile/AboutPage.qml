pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Tentang Aplikasi": logo, name, version and build, the main features, the
// legal links and our licences page.
SubPageFrame {
    id: page
    objectName: "aboutPage"
    title: "Tentang Aplikasi"
    topInset: 16
    bottomInset: 16
    readonly property alias controller: ctl

    AboutController {
        id: ctl
        objectName: "aboutController"
        Component.onCompleted: loadVersion()
    }

    function openLicences() {
        Navigator.push(Qt.resolvedUrl("LicencesPage.qml"),
                       { "applicationName": "Fenvaro", "version": ctl.version, "licences": ctl.licences })
    }

    Item { width: 1; height: 24 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 90
        height: 90
        radius: 45
        color: Theme.alpha(Theme.colors.primary, 0.1)
        border.width: 2
        border.color: Theme.colors.primary
        Image {
            id: logo
            objectName: "aboutLogo"
            anchors.centerIn: parent
            width: 48
            height: 48
            sourceSize.width: 96
            sourceSize.height: 96
            source: "qrc:/Fenvaro/assets/images/fenvaro-logo.png"
            fillMode: Image.PreserveAspectFit
        }
        AppIcon {
            anchors.centerIn: parent
            visible: logo.status === Image.Error || logo.status === Image.Null
            codePoint: Icons.wallet
            size: 48
            color: Theme.colors.primary
        }
    }
    Item { width: 1; height: 16 }
    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Fenvaro"
        size: 26
        weight: Font.Bold
        font.letterSpacing: -0.5
        color: Theme.brandText
    }
    Item { width: 1; height: 6 }
    AppText {
        objectName: "aboutVersion"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Versi " + ctl.version + " (Build " + ctl.buildNumber + ")"
        size: 14
        weight: Font.Medium
        role: "textSecondary"
    }
    Item { width: 1; height: 32 }
    Rectangle {
        width: parent.width
        height: description.implicitHeight + 40
        color: Theme.colors.surface
        radius: 20
        border.width: 1
        border.color: Theme.colors.border
        AppText {
            id: description
            objectName: "aboutDescription"
            x: 20
            y: 20
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightFactor: 1.6
            size: 14
            text: "Fenvaro adalah asisten pencatatan keuangan pribadi minimalis yang dirancang dengan pendekatan human-centric (manusiawi) untuk memudahkan Anda mengontrol keuangan harian tanpa birokrasi input yang kaku."
        }
    }
    Item { width: 1; height: 32 }
    SectionCaption { width: parent.width; text: "Fitur Utama Fenvaro" }
    Item { width: 1; height: 12 }
    Repeater {
        model: ctl.features
        delegate: Item {
            id: feature
            required property var modelData
            readonly property var glyphs: ({ "numpad": Icons.keyboard, "ocr": Icons.scanLine, "nlp": Icons.sparkles,
                                             "ai": Icons.bot })
            width: parent ? parent.width : 0
            height: tile.height + 12
            Rectangle {
                id: tile
                width: parent.width
                height: Math.max(40, featureTexts.implicitHeight) + 32
                color: Theme.colors.surface
                radius: 16
                border.width: 1
                border.color: Theme.colors.border
                Rectangle {
                    id: featureIcon
                    x: 16
                    y: 16
                    width: 40
                    height: 40
                    radius: 12
                    color: Theme.alpha(Theme.colors.primary, 0.1)
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: feature.glyphs[feature.modelData.key]
                        size: 20
                        color: Theme.colors.primary
                    }
                }
                Column {
                    id: featureTexts
                    anchors.left: featureIcon.right
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    y: 16
                    spacing: 4
                    AppText {
                        width: parent.width
                        text: feature.modelData.title
                        size: 15
                        weight: Font.Bold
                    }
                    AppText {
                        objectName: "aboutFeatureText"
                        width: parent.width
                        text: feature.modelData.text
                        size: 13
                        lineHeightFactor: 1.4
                        role: "textSecondary"
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
    Item { width: 1; height: 32 }
    SectionCaption {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "Legal & Informasi Tambahan"
    }
    Item { width: 1; height: 12 }
    Rectangle {
        width: parent.width
        height: legal.implicitHeight
        color: Theme.colors.surface
        radius: 20
        border.width: 1
        border.color: Theme.colors.border
        clip: true
        Column {
            id: legal
            width: parent.width
            LegalRow {
                objectName: "legalPrivacy"
                title: "Kebijakan Privasi"
                onTapped: ctl.launchUrl("/privacy-policy")
            }
            Rectangle { width: parent.width; height: 1; color: Theme.colors.border }
            LegalRow {
                objectName: "legalTerms"
                title: "Syarat & Ketentuan"
                onTapped: ctl.launchUrl("/terms")
            }
            Rectangle { width: parent.width; height: 1; color: Theme.colors.border }
            LegalRow {
                objectName: "legalLicences"
                title: "Lisensi Sumber Terbuka"
                onTapped: page.openLicences()
            }
        }
    }
    Item { width: 1; height: 40 }
    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Dibuat dengan ❤️ di Indonesia"
        size: 12
        role: "textSecondary"
    }
    Item { width: 1; height: 4 }
    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "© 2025 Fenvaro. Hak cipta dilindungi undang-undang."
        size: 10
        role: "textSecondary"
        roleOpacity: 0.7
    }
    Item { width: 1; height: 24 }

    component LegalRow: Item {
        id: legalRow
        property string title
        signal tapped()
        width: parent ? parent.width : 0
        height: 56
        Rectangle {
            anchors.fill: parent
            color: legalArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.5) : "transparent"
        }
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: legalRow.title
            size: 14
            weight: Font.Medium
        }
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            codePoint: Icons.externalLink
            size: 14
            color: Theme.colors.textSecondary
        }
        MouseArea {
            id: legalArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: legalRow.tapped()
        }
    }
}
