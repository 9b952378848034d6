pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// Tab 1: the month's AI insight, cashflow, seven-day expense trend and top
// categories. One column up to 720 pixels of tab body, two above, at most
// 1200 wide; switching lays the cards out anew, which runs their staggered
// entrance again. The figures come from SummaryController; the page lays out.
Rectangle {
    id: page
    readonly property string title: "Ringkasan & Wawasan"
    // Room at the end of the content for the phone's floating buttons.
    readonly property real endClearance: PlatformLayout.mobileFabClearance

    SummaryController {
        id: summary
        objectName: "summaryController"
        width: page.width
    }

    color: Theme.colors.background

    // The top bar.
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
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: page.title
        }
    }

    Flickable {
        id: scroller
        objectName: "summaryScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: body.y + body.height + 16 + page.endClearance
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: body
            objectName: "summaryBody"
            y: 24
            readonly property real sidePadding: summary.twoColumns ? 24 : 16
            width: Math.min(1200, scroller.width - 2 * sidePadding)
            x: (scroller.width - width) / 2
            height: childrenRect.height
            Repeater {
                model: summary.twoColumns ? 0 : 1
                delegate: oneColumnLayout
            }
            Repeater {
                model: summary.twoColumns ? 1 : 0
                delegate: twoColumnLayout
            }
        }
    }

    Component {
        id: oneColumnLayout
        Column {
            objectName: "summaryOneColumn"
            width: body.width
            spacing: 24
            SummaryEntrance { width: parent.width; delay: 0; AiInsightsCard { width: parent.width } }
            SummaryEntrance { width: parent.width; delay: 100; CashflowCard { width: parent.width; controller: summary } }
            SummaryEntrance {
                width: parent.width; delay: 200
                ExpenseTrendChart { width: parent.width; controller: summary; layer.enabled: true }
            }
            SummaryEntrance {
                width: parent.width; delay: 300
                SwipableCategoryChartsCard { width: parent.width }
            }
        }
    }

    Component {
        id: twoColumnLayout
        Row {
            objectName: "summaryTwoColumns"
            width: body.width
            spacing: 32
            readonly property real columnWidth: (width - spacing) / 2
            Column {
                width: parent.columnWidth
                spacing: 24
                SummaryEntrance { width: parent.width; delay: 0; AiInsightsCard { width: parent.width } }
                SummaryEntrance {
                    width: parent.width; delay: 100
                    CashflowCard { width: parent.width; controller: summary }
                }
            }
            Column {
                width: parent.columnWidth
                spacing: 24
                SummaryEntrance {
                    width: parent.width; delay: 200
                    ExpenseTrendChart { width: parent.width; controller: summary; layer.enabled: true }
                }
                SummaryEntrance {
                    width: parent.width; delay: 300
                    SwipableCategoryChartsCard { width: parent.width }
                }
            }
        }
    }
}
