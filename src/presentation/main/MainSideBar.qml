pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// The desktop form's side bar: logo and name, "Catat Transaksi", the
// "Tanya AI" toggle, the four tabs and the signed-in user's card.
Rectangle {
    id: side
    property int currentIndex: 0
    property bool chatOpen: false
    signal newTransaction()
    signal toggleChat()
    signal tabSelected(int index)

    readonly property var tabs: [
        { "index": 0, "glyph": Icons.home, "label": "Dashboard" },
        { "index": 1, "glyph": Icons.pieChart, "label": "Ringkasan" },
        { "index": 2, "glyph": Icons.history, "label": "Riwayat" },
        { "index": 3, "glyph": Icons.user, "label": "Profil" }
    ]
    readonly property var user: App.authProvider ? App.authProvider.user : null

    width: 260
    color: Theme.colors.surface

    // The edge towards the content.
    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.alpha(Theme.colors.border, 0.7)
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        anchors.topMargin: 24
        spacing: 12

        // Header: logo (or the wallet glyph in its place) and the name.
        Row {
            spacing: 10
            height: 40
            leftPadding: 4
            Item {
                width: 36
                height: 36
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    id: logo
                    anchors.fill: parent
                    source: "qrc:/Fenvaro/assets/images/fenvaro-logo.png"
                    // Twice the drawn size (sharp at a scale of 2) instead
                    // of the whole 512-pixel picture, decoded once for the
                    // dashboard's logo too.
                    sourceSize.width: 72
                    sourceSize.height: 72
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: logo.status === Image.Error
                    codePoint: Icons.wallet
                    size: 28
                    color: Theme.colors.primary
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Fenvaro"
                color: Theme.isDarkMode ? Theme.colors.primary : Theme.colors.primaryDark
                size: 22
                weight: Font.ExtraBold
            }
        }

        Item { width: 1; height: 4 }

        // "Catat Transaksi"
        Rectangle {
            objectName: "sideBarNewTransaction"
            width: parent.width
            height: 48
            radius: 14
            color: newArea.pressed ? Qt.darker(Theme.colors.primary, 1.1) : Theme.colors.primary
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: Icons.plus
                    size: 20
                    color: Theme.onPrimary
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Catat Transaksi"
                    role: "onPrimary"
                    size: 15
                    weight: Font.Bold
                }
            }
            MouseArea {
                id: newArea
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: side.newTransaction()
            }
        }

        // "Tanya AI"
        Rectangle {
            objectName: "sideBarChatToggle"
            width: parent.width
            height: 48
            radius: 14
            color: side.chatOpen ? Theme.alpha(Theme.colors.primary, 0.12) : Theme.alpha(Theme.colors.border, 0.35)
            Behavior on color {
                ColorAnimation { duration: 200 }
            }
            AppIcon {
                id: chatGlyph
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                codePoint: Icons.bot
                size: 20
                color: side.chatOpen ? Theme.colors.primary : Theme.colors.textSecondary
            }
            AppText {
                anchors.left: chatGlyph.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Tanya AI"
                color: side.chatOpen ? Theme.colors.primary : Theme.colors.textPrimary
                size: 15
                weight: Font.DemiBold
            }
            AppIcon {
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                codePoint: side.chatOpen ? Icons.panelRightClose : Icons.panelRightOpen
                size: 18
                color: side.chatOpen ? Theme.colors.primary : Theme.colors.textSecondary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: side.toggleChat()
            }
        }

        Item { width: 1; height: 8 }
    }

    // The tab list takes the remaining height and scrolls when it must.
    Flickable {
        id: tabList
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: userCard.visible ? divider.top : parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        contentHeight: tabColumn.height
        // Scrolls only when the tabs do not fit; otherwise taps go straight through.
        interactive: contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: tabColumn
            width: tabList.width
            spacing: 4
            Repeater {
                model: side.tabs
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    readonly property bool selected: side.currentIndex === modelData.index
                    objectName: "sideBarTab" + modelData.index
                    width: tabColumn.width
                    height: 48
                    radius: 12
                    color: selected ? Theme.alpha(Theme.colors.primary, 0.12)
                                    : (tabArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.35) : "transparent")
                    Behavior on color {
                        ColorAnimation { duration: 150 }
                    }
                    AppIcon {
                        id: tabGlyph
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: entry.modelData.glyph
                        size: 20
                        color: entry.selected ? Theme.colors.primary : Theme.colors.textSecondary
                    }
                    AppText {
                        anchors.left: tabGlyph.right
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        color: entry.selected ? Theme.colors.primary : Theme.colors.textPrimary
                        size: 15
                        weight: entry.selected ? Font.Bold : Font.Medium
                    }
                    Rectangle {
                        visible: entry.selected
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: Theme.colors.primary
                    }
                    MouseArea {
                        id: tabArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: side.tabSelected(entry.modelData.index)
                    }
                }
            }
        }
    }

    Rectangle {
        id: divider
        visible: userCard.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: userCard.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 1
        color: Theme.colors.border
    }

    // The signed-in user's card; a tap opens the profile tab.
    Item {
        id: userCard
        objectName: "sideBarUserCard"
        visible: side.user !== null
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: visible ? Math.max(56, texts.height + 16) : 0

        Rectangle {
            id: avatar
            objectName: "sideBarAvatar"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 22
            color: Theme.colors.primaryContainer
            readonly property string url: side.user ? side.user.avatarUrl : ""
            AppIcon {
                anchors.centerIn: parent
                visible: avatar.url === ""
                codePoint: Icons.user
                size: 22
                color: Theme.colors.primary
            }
            // The picture, cut round, by address: only a user with an avatar
            // loads the graphical effects it needs.
            Loader {
                anchors.fill: parent
                active: avatar.url !== ""
                Component.onCompleted: setSource(Qt.resolvedUrl("../profile/widgets/ProfileRoundPicture.qml"),
                                                 { "url": Qt.binding(() => avatar.url) })
            }
        }
        Column {
            id: texts
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                text: side.user ? side.user.name : ""
                size: 14
                weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AppText {
                id: email
                width: parent.width
                text: side.user ? side.user.email : ""
                role: "textSecondary"
                size: 12
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                HoverHandler {
                    id: emailHover
                }
                AppToolTip {
                    visible: emailHover.hovered
                    text: email.text
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: side.tabSelected(3)
        }
    }
}
