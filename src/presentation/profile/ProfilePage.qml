import QtQuick
import Fenvaro

// Tab 3: the signed-in user, the avatar, the theme, palette and reminder
// cards, the settings menu and the sign-out. One column up to 720 pixels of
// tab body, two (5 : 6) above, at most 1000 wide. Its title bar ends with the
// sync status badge, whose first watch starts the connection monitor.
Rectangle {
    id: page
    objectName: "profilePage"
    color: Theme.colors.background

    readonly property var user: App.authProvider ? App.authProvider.user : null
    readonly property string userName: user ? user.name : "Pengguna Fenvaro"
    readonly property string userEmail: user ? user.email : "pengguna@fenvaro.id"
    readonly property string avatarUrl: user ? user.avatarUrl : ""
    readonly property bool twoColumns: ctl.isTwoColumn(width)
    readonly property alias controller: ctl

    ProfileController {
        id: ctl
        objectName: "profileController"
    }

    function openAvatarSheet() {
        if (ctl.isUploadingAvatar)
            return
        Navigator.openSheet(Qt.resolvedUrl("AvatarSourceSheet.qml"), {}, function (source) {
            if (source === "camera" || source === "gallery")
                ctl.changeAvatar(source === "camera")
        })
    }
    function requestReminder(wanted) {
        if (!wanted) {
            ctl.setDailyReminder(false)
            return
        }
        AppFormSheet.show("Aktifkan Pengingat", reminderForm, {},
                          function (result) {
                              if (result === true)
                                  ctl.setDailyReminder(true)
                          })
    }
    function confirmLogout() {
        AppConfirmDialog.show({
            "title": "Keluar Akun?",
            "message": "Apakah Anda yakin ingin keluar dari akun Anda?",
            "confirmLabel": "Keluar",
            "icon": Icons.logOut
        }, function (result) {
            if (result === true)
                ctl.logout()
        })
    }
    function openPage(file) {
        Navigator.push(Qt.resolvedUrl(file), {})
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        AppBarTitle {
            objectName: "screenTitle"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: sync.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "Profil Saya"
        }
        SyncStatusIndicator {
            id: sync
            objectName: "syncStatusIndicator"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Flickable {
        id: scroller
        objectName: "profileScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: body.height + 24 + 80
        boundsBehavior: Flickable.StopAtBounds

        Loader {
            id: body
            y: 24
            x: (scroller.width - width) / 2
            width: Math.min(1000, scroller.width) - 32
            sourceComponent: page.twoColumns ? twoColumnLayout : oneColumnLayout
        }
    }

    Component {
        id: reminderForm
        ReminderPrompt {}
    }

    Component {
        id: oneColumnLayout
        Column {
            objectName: "profileOneColumn"
            Item { width: 1; height: 16 }
            ProfileAvatarCircle {
                host: page; anchors.horizontalCenter: parent.horizontalCenter } // qmllint disable unqualified
            Item { width: 1; height: 16 }
            AppText {
                objectName: "profileName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.userName // qmllint disable unqualified
                size: 22
                weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 4 }
            AppText {
                objectName: "profileEmail"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.userEmail // qmllint disable unqualified
                size: 14
                role: "textSecondary"
                elide: Text.ElideRight
            }
            Item { width: 1; height: 32 }
            ProfileThemeCard {
                host: page; width: parent.width } // qmllint disable unqualified
            Item { width: 1; height: 20 }
            ProfilePaletteCard {
                host: page; width: parent.width } // qmllint disable unqualified
            Item { width: 1; height: 20 }
            ProfileNotificationCard {
                host: page; width: parent.width } // qmllint disable unqualified
            Item { width: 1; height: 20 }
            ProfileMenuItems {
                host: page; width: parent.width } // qmllint disable unqualified
            Item { width: 1; height: 24 }
            ProfileLogoutButton {
                host: page; width: parent.width } // qmllint disable unqualified
            Item { width: 1; height: 24 }
        }
    }

    Component {
        id: twoColumnLayout
        Item {
            objectName: "profileTwoColumns"
            readonly property real leftWidth: (width - 32) * 5 / 11
            height: Math.max(left.height, right.height)
            Column {
                id: left
                width: parent.leftWidth
                spacing: 20
                ProfileAvatarCard {
                    host: page; width: parent.width } // qmllint disable unqualified
                ProfileThemeCard {
                    host: page; width: parent.width } // qmllint disable unqualified
                ProfilePaletteCard {
                    host: page; width: parent.width } // qmllint disable unqualified
                ProfileNotificationCard {
                    host: page; width: parent.width } // qmllint disable unqualified
            }
            Column {
                id: right
                x: left.width + 32
                width: parent.width - left.width - 32
                ProfileMenuItems {
                    host: page; width: parent.width } // qmllint disable unqualified
                Item { width: 1; height: 24 }
                ProfileLogoutButton {
                    host: page; width: parent.width } // qmllint disable unqualified
            }
        }
    }
}
