import QtQuick
import Fenvaro

// Part of the profile tab; `host` is the tab page (its controller, user and actions).
ProfileCard {
    id: root
    property Item host
    iconCodePoint: Icons.bell
    title: "Notifikasi & Pengingat"
    contentSpacing: 12
    Item {
        width: parent.width
        height: 40
        AppText {
            anchors.left: parent.left
            anchors.right: reminderSwitch.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Pengingat Harian"
            size: 14
            weight: Font.DemiBold
        }
        ProfileSwitch {
            id: reminderSwitch
            objectName: "reminderSwitch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: NotificationSettingsNotifier.dailyReminderEnabled
            onToggleRequested: (wanted) => host.requestReminder(wanted)
        }
    }
}
