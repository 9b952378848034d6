pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// Tab 0: the all-time balance, the background tasks, this month's budgets,
// the savings goals and the five newest transactions. `viewAll` is its
// "Lihat Semua": the main layout selects the history tab. One column up to
// 720 pixels of tab body, two above; switching lays the cards out anew,
// which runs their entrance fades again.
Rectangle {
    id: page
    signal viewAll()
    // The top bar's logo on one column; the wallet glyph when it cannot load.
    property url logoSource: "qrc:/Fenvaro/assets/images/fenvaro-logo.png"

    color: Theme.colors.background

    DashboardController {
        id: board
        objectName: "dashboardController"
        width: page.width
    }

    // The top bar.
    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64

        readonly property color titleColor: Theme.isDarkMode ? Theme.colors.primary : Theme.colors.primaryDark

        // The title starts on the cards' left edge.
        Row {
            objectName: "dashboardTitleRow"
            anchors.left: parent.left
            anchors.leftMargin: body.x
            anchors.right: bell.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Item {
                visible: !board.twoColumns
                width: 32
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    id: logo
                    objectName: "dashboardLogo"
                    anchors.fill: parent
                    // Read only where it shows; the side bar asks for the same size.
                    source: board.twoColumns ? "" : page.logoSource
                    sourceSize.width: 72
                    sourceSize.height: 72
                    fillMode: Image.PreserveAspectFit
                    visible: status !== Image.Error
                }
                AppIcon {
                    objectName: "dashboardLogoFallback"
                    anchors.centerIn: parent
                    visible: logo.status === Image.Error
                    codePoint: Icons.wallet
                    size: 28
                    color: Theme.colors.primary
                }
            }
            AppText {
                objectName: "dashboardTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (board.twoColumns ? 0 : 42))
                text: board.twoColumns ? "Dashboard Keuangan" : "Fenvaro"
                size: 22
                weight: Font.Bold
                color: bar.titleColor
                elide: Text.ElideRight
            }
        }
        NotificationBellButton {
            id: bell
            objectName: "dashboardBell"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Flickable {
        id: scroller
        objectName: "dashboardScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        // 80 pixels of room for the phone layout's floating buttons (on the desktop too).
        contentHeight: body.height + 8 + 80
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: body
            objectName: "dashboardBody"
            y: 8
            readonly property real sidePadding: board.twoColumns ? 24 : 16
            width: Math.min(1200, scroller.width - 2 * sidePadding)
            x: (scroller.width - width) / 2
            height: childrenRect.height
            // One of the two layouts; crossing the breakpoint makes the new one afresh.
            Repeater {
                model: board.twoColumns ? 0 : 1
                delegate: oneColumnLayout
            }
            Repeater {
                model: board.twoColumns ? 1 : 0
                delegate: twoColumnLayout
            }
        }
    }

    Component {
        id: oneColumnLayout
        Column {
            objectName: "dashboardOneColumn"
            width: body.width
            spacing: 20
            BalanceCard { width: parent.width; controller: board }
            BackgroundTaskStatusCard { width: parent.width }
            BudgetProgressCard { width: parent.width }
            SavingsGoalsCard { width: parent.width }
            // 32 pixels before the transactions (with the column's own spacing).
            Item { width: 1; height: 12 }
            RecentTransactions { width: parent.width; controller: board; onViewAll: page.viewAll() }
        }
    }

    Component {
        id: twoColumnLayout
        Row {
            objectName: "dashboardTwoColumns"
            width: body.width
            spacing: 32
            readonly property real leftWidth: (width - spacing) * 6 / 11
            Column {
                width: parent.leftWidth
                spacing: 20
                BalanceCard { width: parent.width; controller: board }
                BackgroundTaskStatusCard { width: parent.width }
                BudgetProgressCard { width: parent.width }
                SavingsGoalsCard { width: parent.width }
            }
            RecentTransactions {
                width: parent.width - parent.leftWidth - parent.spacing
                controller: board
                onViewAll: page.viewAll()
            }
        }
    }
}
