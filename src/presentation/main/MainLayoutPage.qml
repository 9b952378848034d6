import QtQuick
import Fenvaro

// The frame of the application once a user is signed in: the four tabs,
// kept alive side by side once built, in the desktop form (side bar, optional chat
// panel) above 800 pixels and in the phone form (bottom bar, centre
// button, floating chat button) otherwise.
Rectangle {
    id: page
    objectName: "mainLayoutPage"
    color: Theme.colors.background

    readonly property bool desktop: PlatformLayout.isDesktopUi
    readonly property bool keyboardOpen: Qt.inputMethod.visible && Qt.inputMethod.keyboardRectangle.height > 0 // qmllint disable type
    readonly property bool chatOpen: App.desktopChatPanelProvider.open
    // A window too narrow for the side bar, the panel and a readable body
    // side by side lays the panel where the body was, and hides the body.
    readonly property bool chatOverBody: desktop && chatOpen && controller.chatPanelOverBody(width)
    readonly property alias controller: controller

    MainLayoutController {
        id: controller
        objectName: "mainLayoutController"
        pending: App.pendingTransactionProvider
        syncCycles: App.syncCycles
        lifecycle: App.appLifecycle
        chatPanel: App.desktopChatPanelProvider
        onConfirmationRequested: (pendingId, transaction) => {
            InputHubNavigation.showTransactionConfirmation(transaction, function (saved) {
                // The layout may be gone by then (signed out meanwhile).
                if (controller)
                    controller.confirmationFinished(pendingId, saved)
            })
        }
    }

    // Opens the input hub in the host of the current form; returns at once.
    function openInputHub() {
        // Top safe-area inset (none on this desktop) + the toolbar height.
        return InputHubNavigation.openInputHub(page.desktop, 56)
    }

    // The first-frame cycle waits for the layout's first frame on screen.
    Connections {
        id: firstFrame
        target: page.Window.window
        enabled: target !== null
        function onFrameSwapped() {
            firstFrame.enabled = false
            afterFirstFrame.start()
        }
    }
    // The frame is on screen by the time it is swapped. What waits for it
    // (the other tabs, the first synchronisation) runs once the swap is
    // over, not inside it, where it would hold up the loop's next frame.
    Timer {
        id: afterFirstFrame
        interval: 0
        onTriggered: controller.firstFrameShown()
    }

    MainSideBar {
        id: sideBar
        objectName: "mainSideBar"
        visible: page.desktop
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        currentIndex: controller.currentIndex
        chatOpen: page.chatOpen
        onNewTransaction: page.openInputHub()
        onToggleChat: controller.toggleDesktopChat()
        onTabSelected: (index) => controller.goToTab(index)
    }

    // The embedded chat, between the side bar and the tab body.
    Item {
        id: chatPanel
        objectName: "desktopChatPanel"
        visible: page.desktop && page.chatOpen
        anchors.left: sideBar.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: visible ? 440 : 0
        z: page.chatOverBody ? 1 : 0

        Rectangle {
            objectName: "desktopChatPanelBox"
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            radius: 20
            color: Theme.colors.background
            border.color: Theme.colors.border
            border.width: 1
            clip: true
            Loader {
                anchors.fill: parent
                anchors.margins: 1
                active: chatPanel.visible
                // By address: the chat is compiled when the panel first opens.
                Component.onCompleted: setSource(Qt.resolvedUrl("../chat/ChatPage.qml"),
                                                 { "objectName": "embeddedChatPage", "isEmbedded": true })
            }
        }
    }

    // The tab body: the dashboard is built with the layout, the other tabs
    // after its first frame (at once when selected earlier); every tab then
    // stays built, and only the selected one shows.
    // Under the chat panel the body is hidden rather than covered: the strip
    // of it beside the panel would show its cards cut in half.
    Rectangle {
        id: body
        objectName: "mainTabBody"
        visible: !page.chatOverBody
        color: Theme.colors.background
        anchors.left: page.desktop ? (chatPanel.visible && !page.chatOverBody ? chatPanel.right : sideBar.right)
                                   : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: page.desktop ? parent.bottom : bottomBar.top

        DashboardPage {
            objectName: "main_tab_dashboard"
            anchors.fill: parent
            visible: controller.currentIndex === 0
            onViewAll: controller.navigateToHistory()
        }
        TabLoader {
            objectName: "main_tab_summary_loader"
            selected: controller.currentIndex === 1
            wanted: controller.hasShownFirstFrame
            pageName: "main_tab_summary"
            address: Qt.resolvedUrl("../summary/SummaryPage.qml")
        }
        TabLoader {
            objectName: "main_tab_history_loader"
            selected: controller.currentIndex === 2
            wanted: controller.hasShownFirstFrame
            pageName: "main_tab_history"
            address: Qt.resolvedUrl("../history/HistoryPage.qml")
        }
        TabLoader {
            objectName: "main_tab_profile_loader"
            selected: controller.currentIndex === 3
            wanted: controller.hasShownFirstFrame
            pageName: "main_tab_profile"
            address: Qt.resolvedUrl("../profile/ProfilePage.qml")
        }
    }

    // Phone form: the floating chat button at the bottom right of the body.
    Rectangle {
        id: chatButton
        objectName: "phoneChatButton"
        visible: !page.desktop && !page.keyboardOpen
        anchors.right: body.right
        anchors.bottom: body.bottom
        anchors.margins: 16
        width: 56
        height: 56
        radius: 28
        color: Theme.colors.primary
        layer.enabled: true
        AppIcon {
            anchors.centerIn: parent
            codePoint: Icons.bot
            size: 24
            color: Theme.onPrimary
        }
        MouseArea {
            anchors.fill: parent
            onClicked: Navigator.push(Qt.resolvedUrl("../chat/ChatPage.qml"), { "isEmbedded": false })
        }
    }

    MainBottomNavBar {
        id: bottomBar
        objectName: "mainBottomNavBar"
        visible: !page.desktop && !page.keyboardOpen
        keyboardOpen: page.keyboardOpen
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: page.desktop ? 0 : implicitHeight
        currentIndex: controller.currentIndex
        onTabSelected: (index) => {
            controller.lightImpact()
            controller.goToTab(index)
        }
    }

    // Phone form: the centre button docked into the middle of the bar.
    Rectangle {
        id: centreButton
        objectName: "phoneCentreButton"
        visible: !page.desktop && !page.keyboardOpen
        anchors.horizontalCenter: parent.horizontalCenter
        y: bottomBar.y - height / 2 + 6
        width: 60
        height: 60
        radius: 30
        color: Theme.colors.primary
        border.color: Theme.colors.background
        border.width: 4
        AppIcon {
            anchors.centerIn: parent
            codePoint: Icons.plus
            size: 26
            color: Theme.onPrimary
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                controller.mediumImpact()
                page.openInputHub()
            }
        }
    }
}
