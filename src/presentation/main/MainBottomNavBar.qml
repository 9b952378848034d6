pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// The phone form's bottom bar: four glyph items around the gap beneath the
// centre button; no labels. Empty while the keyboard is open.
Item {
    id: bar
    property int currentIndex: 0
    property bool keyboardOpen: false
    property real bottomInset: 0
    signal tabSelected(int index)

    readonly property var tabs: [
        { "index": 0, "glyph": Icons.home, "name": "navDashboard" },
        { "index": 1, "glyph": Icons.pieChart, "name": "navSummary" },
        { "index": -1 },
        { "index": 2, "glyph": Icons.history, "name": "navHistory" },
        { "index": 3, "glyph": Icons.user, "name": "navProfile" }
    ]

    implicitHeight: keyboardOpen ? 0 : 68 + bottomInset
    visible: !keyboardOpen

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.surface
        radius: 24
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        // A faint line where the bar meets the tab body.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.color: Theme.alpha(Theme.colors.border, 0.6)
            border.width: 1
            z: -1
            anchors.topMargin: -1
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 68
        spacing: 0

        Repeater {
            model: bar.tabs
            delegate: Item {
                id: item
                required property var modelData
                readonly property bool isGap: modelData.index < 0
                readonly property bool selected: !isGap && bar.currentIndex === modelData.index
                objectName: isGap ? "" : modelData.name
                Layout.fillWidth: !isGap
                Layout.preferredWidth: isGap ? 64 : 1
                Layout.fillHeight: true

                AppIcon {
                    id: glyph
                    visible: !item.isGap
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: -4
                    codePoint: item.isGap ? 0 : item.modelData.glyph
                    size: 24
                    color: item.selected ? Theme.colors.primary : Theme.colors.textSecondary
                }
                Rectangle {
                    visible: !item.isGap
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: glyph.bottom
                    anchors.topMargin: 6
                    height: 4
                    radius: 2
                    width: item.selected ? 16 : 0
                    color: Theme.colors.primary
                    Behavior on width {
                        NumberAnimation { duration: 200 }
                    }
                }
                MouseArea {
                    enabled: !item.isGap
                    anchors.fill: parent
                    onClicked: bar.tabSelected(item.modelData.index)
                }
            }
        }
    }
}
