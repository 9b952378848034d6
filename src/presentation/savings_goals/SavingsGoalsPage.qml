import QtQuick
import QtQuick.Layouts
import Fenvaro

// The savings goals, a page pushed over the tabs; for now its title and the
// way back.
Rectangle {
    id: page
    objectName: "savingsGoalsPage"
    readonly property string title: "Target Menabung"

    color: Theme.colors.background

    // Closes this page's own entry, whatever has opened above it since.
    function back() { Navigator.close(page) }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        height: 56
        spacing: 4
        MouseArea {
            objectName: "pageBackButton"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            cursorShape: Qt.PointingHandCursor
            onClicked: page.back()
            AppIcon { anchors.centerIn: parent; codePoint: Icons.arrowLeft; size: 22; color: Theme.colors.textPrimary }
        }
        AppText {
            objectName: "pageTitle"
            Layout.fillWidth: true
            text: page.title
            size: 18
            weight: Font.Bold
            elide: Text.ElideRight
        }
    }
}
