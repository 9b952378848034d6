import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Wawasan AI": the insight holder's text, its busy line while a new one is
// made, or its error text; the refresh control asks for a new insight.
// The holder is read through App each time; the card keeps nothing.
Rectangle {
    id: card
    objectName: "aiInsightsCard"
    readonly property AiInsightNotifier holder: App.aiInsightProvider
    readonly property string status: holder ? holder.status : "data"
    readonly property bool loading: status === "loading"

    implicitHeight: content.implicitHeight + 40
    radius: Theme.cardRadius
    border.color: Theme.alpha(Theme.colors.primary, 0.3)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.tint(Theme.colors.surface, Theme.alpha(Theme.colors.primary, 0.08)) }
        GradientStop { position: 1; color: Theme.colors.surface }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 12
                color: Theme.alpha(Theme.colors.primary, 0.1)
                AppIcon { anchors.centerIn: parent; codePoint: Icons.sparkles; size: 20; color: Theme.colors.primary }
            }
            AppText { Layout.fillWidth: true; text: "Wawasan AI"; size: 17; weight: Font.Bold }
            Item {
                id: refresh
                objectName: "aiInsightRefresh"
                readonly property bool enabledControl: !card.loading
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                AppIcon {
                    objectName: "aiInsightRefreshIcon"
                    anchors.centerIn: parent
                    codePoint: Icons.refreshCw
                    size: 20
                    color: refresh.enabledControl ? Theme.colors.textSecondary
                                                  : Theme.alpha(Theme.colors.textSecondary, 0.4)
                }
                HoverHandler { id: refreshHover; cursorShape: refresh.enabledControl ? Qt.PointingHandCursor : Qt.ArrowCursor }
                TapHandler {
                    enabled: refresh.enabledControl
                    onTapped: if (card.holder) card.holder.refresh()
                }
                AppToolTip {
                    visible: refreshHover.hovered
                    text: "Buat wawasan baru"
                }
            }
        }

        AppText {
            objectName: "aiInsightText"
            visible: card.status === "data"
            Layout.fillWidth: true
            text: card.holder ? card.holder.text : ""
            font.italic: card.holder ? card.holder.isPlaceholder : false
            role: "textSecondary"
            lineHeightFactor: 1.5
            wrapMode: Text.Wrap
        }
        RowLayout {
            objectName: "aiInsightBusy"
            visible: card.loading
            spacing: 12
            BusyDots { color: Theme.colors.primary; size: 24 }
            AppText { text: "AI sedang menganalisis keuanganmu..."; role: "textSecondary" }
        }
        AppText {
            objectName: "aiInsightError"
            visible: card.status === "error"
            Layout.fillWidth: true
            text: "Gagal memuat wawasan AI. Ketuk refresh untuk mencoba lagi."
            role: "textSecondary"
            lineHeightFactor: 1.5
            wrapMode: Text.Wrap
        }
    }
}
