pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// The running, finished and failed background tasks, newest first; no
// room at all when there are none.
Column {
    id: root
    readonly property var holder: App.backgroundTaskProvider
    visible: holder !== null && holder.count > 0
    height: visible ? implicitHeight : 0
    spacing: 8

    Repeater {
        model: root.holder ? root.holder.items : null
        delegate: Rectangle {
            id: row
            required property string taskId
            required property string status
            required property string message
            required property string colorRole
            readonly property color tint: Theme.colors[colorRole]
            width: root.width
            // A long finished text takes a second line rather than losing its end.
            height: Math.max(52, label.implicitHeight + 24)
            radius: 14
            color: Theme.alpha(tint, 0.08)
            border.color: Theme.alpha(tint, 0.35)
            border.width: 1
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 250 } }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 8
                spacing: 10
                BusyDots {
                    objectName: "taskBusyDots"
                    visible: row.status === "running"
                    color: row.tint
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                AppIcon {
                    visible: row.status !== "running"
                    codePoint: row.status === "success" ? Icons.checkCircle : Icons.alertTriangle
                    size: 20
                    color: row.tint
                }
                AppText {
                    id: label
                    objectName: "taskLabel"
                    Layout.fillWidth: true
                    text: row.status === "failed" ? "Gagal" : row.message
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    size: 13
                }
                Row {
                    visible: row.status === "failed"
                    spacing: 4
                    MouseArea {
                        objectName: "taskRetryButton"
                        width: retryRow.implicitWidth + 12
                        height: 32
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.holder.retry(row.taskId)
                        Row {
                            id: retryRow
                            anchors.centerIn: parent
                            spacing: 4
                            AppIcon { codePoint: Icons.refreshCw; size: 14; color: Theme.colors.primary; anchors.verticalCenter: parent.verticalCenter }
                            AppText { text: "Coba Lagi"; role: "primary"; size: 13; weight: Font.DemiBold }
                        }
                    }
                    MouseArea {
                        objectName: "taskDismissButton"
                        width: 32
                        height: 32
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.holder.dismiss(row.taskId)
                        AppIcon { anchors.centerIn: parent; codePoint: Icons.x; size: 16; color: Theme.colors.textSecondary }
                    }
                }
            }
        }
    }
}
