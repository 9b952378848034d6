import QtQuick
import Fenvaro

// The chat's header inside the desktop side panel, where it has no app bar.
Rectangle {
    id: root
    property bool showClear: false
    signal clearClicked()
    signal closeClicked()

    implicitHeight: 64
    color: Theme.colors.background

    component HeaderButton: Rectangle {
        id: button
        property int glyph: 0
        property string tip: ""
        signal activated()
        width: 36
        height: 36
        radius: 18
        color: hover.hovered ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
        AppToolTip {
            visible: hover.hovered
            text: button.tip
            delay: 500
        }
        HoverHandler { id: hover }
        AppIcon {
            anchors.centerIn: parent
            codePoint: button.glyph
            size: 18
            color: Theme.colors.textSecondary
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: button.activated()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.alpha(Theme.colors.border, 0.7)
    }

    Row {
        id: lead
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            width: 36
            height: 36
            radius: 12
            color: Theme.alpha(Theme.colors.primary, 0.12)
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.bot
                size: 20
                color: Theme.colors.primary
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                text: "Fenvaro AI"
                size: 14
                weight: Font.Bold
                font.letterSpacing: -0.2
            }
            AppText {
                text: "Asisten keuangan pribadi"
                size: 11
                role: "textSecondary"
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        HeaderButton {
            objectName: "chatClearButton"
            visible: root.showClear
            glyph: Icons.trash2
            tip: "Hapus Riwayat Chat"
            onActivated: root.clearClicked()
        }
        HeaderButton {
            objectName: "chatCloseButton"
            glyph: Icons.x
            tip: "Tutup panel chat"
            onActivated: root.closeClicked()
        }
    }
}
