pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// Every in-app notice, newest first, with "Hapus Semua".
Rectangle {
    id: page
    readonly property var holder: App.notificationProvider
    color: Theme.colors.background

    // Closes this page's own entry, whatever has opened above it since.
    function back() { Navigator.close(page) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            MouseArea {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                cursorShape: Qt.PointingHandCursor
                objectName: "notificationBackButton"
                onClicked: page.back()
                AppIcon { anchors.centerIn: parent; codePoint: Icons.arrowLeft; size: 22; color: Theme.colors.textPrimary }
            }
            AppBarTitle {
                objectName: "screenTitle"
                Layout.fillWidth: true
                text: "Notifikasi"
            }
            MouseArea {
                objectName: "clearAllButton"
                visible: page.holder !== null && !page.holder.isEmpty
                Layout.preferredWidth: clearText.implicitWidth + 16
                Layout.preferredHeight: 40
                cursorShape: Qt.PointingHandCursor
                onClicked: page.holder.clear()
                AppText {
                    id: clearText
                    anchors.centerIn: parent
                    text: "Hapus Semua"
                    role: "expense"
                    size: 14
                    weight: Font.DemiBold
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.holder === null || page.holder.isEmpty
            Column {
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    codePoint: Icons.bell
                    size: 64
                    color: Theme.alpha(Theme.colors.textSecondary, 0.4)
                }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Belum ada notifikasi"
                    size: 16
                    weight: Font.DemiBold
                }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Aktivitas transaksimu akan muncul di sini"
                    role: "textSecondary"
                    roleOpacity: 0.8
                    size: 13
                }
            }
        }

        // On a wide window the cards keep the profile tab's width, centred.
        ListView {
            objectName: "notificationList"
            Layout.fillWidth: true
            Layout.maximumWidth: 1000
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            visible: page.holder !== null && !page.holder.isEmpty
            clip: true
            spacing: 10
            topMargin: 8
            bottomMargin: 16
            model: page.holder ? page.holder.items : null
            delegate: Rectangle {
                id: card
                objectName: "notificationCard"
                required property string title
                required property string body
                required property string timeAgo
                required property string colorRole
                required property int iconCodePoint
                x: 16
                width: ListView.view.width - 32
                height: content.implicitHeight + 28
                radius: 16
                color: Theme.colors.surface
                border.color: Theme.colors.border
                RowLayout {
                    id: content
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 12
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 12
                        color: Theme.alpha(Theme.colors[card.colorRole], 0.12)
                        AppIcon { anchors.centerIn: parent; codePoint: card.iconCodePoint; size: 20; color: Theme.colors[card.colorRole] }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        AppText { Layout.fillWidth: true; text: card.title; weight: Font.DemiBold; size: 14; wrapMode: Text.Wrap }
                        AppText { Layout.fillWidth: true; text: card.body; role: "textSecondary"; size: 13; wrapMode: Text.Wrap }
                        AppText { text: card.timeAgo; role: "textSecondary"; roleOpacity: 0.7; size: 11 }
                    }
                }
            }
        }
    }
}
