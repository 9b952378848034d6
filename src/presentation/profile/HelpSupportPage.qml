pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Bantuan & Dukungan": the frequently asked questions, each opening on its
// own, and the contact card (web site and e-mail through the link opener).
SubPageFrame {
    id: page
    objectName: "helpSupportPage"
    title: "Bantuan & Dukungan"
    readonly property alias controller: ctl

    HelpSupportController {
        id: ctl
        objectName: "helpSupportController"
    }

    SectionCaption { width: parent.width; text: "Pertanyaan Sering Diajukan (FAQ)" }
    Item { width: 1; height: 16 }
    Repeater {
        model: ctl.faq
        delegate: Item {
            id: entry
            required property var modelData
            required property int index
            property bool open: false
            objectName: "faqEntry_" + index
            width: parent ? parent.width : 0
            height: card.height + 12
            Rectangle {
                id: card
                width: parent.width
                height: question.height + (entry.open ? answer.implicitHeight + 20 : 0)
                color: Theme.colors.surface
                radius: 16
                border.width: 1
                border.color: Theme.colors.border
                clip: true
                Item {
                    id: question
                    width: parent.width
                    height: Math.max(56, questionText.implicitHeight + 32)
                    AppText {
                        id: questionText
                        objectName: "faqQuestion"
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.right: arrow.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.question
                        size: 14
                        weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    AppIcon {
                        id: arrow
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: Icons.chevronDown
                        size: 20
                        rotation: entry.open ? 180 : 0
                        color: entry.open ? Theme.colors.primary : Theme.colors.textSecondary
                        Behavior on rotation { NumberAnimation { duration: 200 } }
                    }
                    MouseArea {
                        objectName: "faqToggle"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: entry.open = !entry.open
                    }
                }
                AppText {
                    id: answer
                    objectName: "faqAnswer"
                    visible: entry.open
                    anchors.top: question.bottom
                    x: 20
                    width: parent.width - 40
                    text: entry.modelData.answer
                    size: 13
                    lineHeightFactor: 1.5
                    role: "textSecondary"
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    Item { width: 1; height: 32 }
    SectionCaption { width: parent.width; text: "Hubungi Kami" }
    Item { width: 1; height: 16 }
    Rectangle {
        width: parent.width
        height: contact.implicitHeight + 40
        color: Theme.colors.surface
        radius: 20
        border.width: 1
        border.color: Theme.colors.border
        Column {
            id: contact
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 20
            Row {
                width: parent.width
                spacing: 16
                Rectangle {
                    width: 48
                    height: 48
                    radius: 24
                    color: Theme.alpha(Theme.colors.primary, 0.1)
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: Icons.mail
                        size: 24
                        color: Theme.colors.primary
                    }
                }
                Column {
                    width: parent.width - 64
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    AppText {
                        text: "Email Dukungan"
                        size: 15
                        weight: Font.Bold
                    }
                    AppText {
                        width: parent.width
                        text: "Kirim kendala atau kritik saran Anda kapan saja."
                        size: 12
                        role: "textSecondary"
                        wrapMode: Text.Wrap
                    }
                }
            }
            // Side by side while both labels keep 10 pixels in their halves;
            // one above the other on a narrower page.
            Grid {
                id: contactButtons
                readonly property bool stacked: WidgetRules.shrinksBelow((width - 12) / 2 - 16 - 22,
                                                                         Math.max(website.labelWidth, email.labelWidth),
                                                                         13, 10)
                width: parent.width
                columns: stacked ? 1 : 2
                spacing: 12
                ContactButton {
                    id: website
                    objectName: "websiteButton"
                    stacked: contactButtons.stacked
                    label: "Website Resmi"
                    codePoint: Icons.globe
                    filled: false
                    onTapped: ctl.launchWebsite()
                }
                ContactButton {
                    id: email
                    objectName: "emailButton"
                    stacked: contactButtons.stacked
                    label: "Kirim Email"
                    codePoint: Icons.mail
                    filled: true
                    onTapped: ctl.launchEmail()
                }
            }
        }
    }
    Item { width: 1; height: 24 }

    component ContactButton: Rectangle {
        id: button
        property string label
        property int codePoint
        property bool filled
        signal tapped()
        readonly property real labelWidth: labelText.implicitWidth
        // Whether the buttons stand one above the other.
        property bool stacked: false
        width: stacked ? parent.width : (parent.width - 12) / 2
        height: 44
        radius: 12
        color: filled ? Theme.colors.primary : (buttonArea.containsMouse ? Theme.alpha(Theme.colors.primary, 0.06) : "transparent")
        border.width: filled ? 0 : 1.5
        border.color: Theme.colors.primary
        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 16)
            spacing: 6
            AppIcon {
                id: buttonIcon
                anchors.verticalCenter: parent.verticalCenter
                codePoint: button.codePoint
                size: 16
                color: button.filled ? Theme.onPrimary : Theme.colors.primary
            }
            AppText {
                id: labelText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.width - 16 - 22)
                text: button.label
                size: 13
                weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                color: button.filled ? Theme.onPrimary : Theme.colors.primary
            }
        }
        MouseArea {
            id: buttonArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.tapped()
        }
    }
}
