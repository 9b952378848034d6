pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Fenvaro

// The calendar of the date and date-range pickers. Closes its entry with a
// Date (single) or { start, end } (range); "Batal" closes it with none.
Rectangle {
    id: root
    property bool rangeMode: false
    property var firstDate
    property var lastDate
    property var initialDate
    property var initialEnd
    property color accent: Theme.colors.primary
    property color accentText: Theme.onPrimary
    property string title: rangeMode ? "Pilih Rentang Tanggal" : "Pilih Tanggal"
    property string confirmLabel: "Pilih"
    property string cancelLabel: "Batal"
    // The light set of the palette in both modes (the export's range picker).
    property bool lightScheme: false
    Theme.forceLight: lightScheme

    width: Math.max(300, Math.min(380, parent ? parent.width : 380))
    height: column.implicitHeight + 40
    implicitHeight: height
    radius: 24
    color: Theme.colors.surface

    DateSelection {
        id: selection
        rangeMode: root.rangeMode
        Component.onCompleted: {
            if (root.firstDate) firstDate = root.firstDate
            if (root.lastDate) lastDate = root.lastDate
            if (root.initialDate) start = root.initialDate
            if (root.initialEnd) end = root.initialEnd
            if (!root.initialDate) showMonthOf(new Date())
        }
    }

    MouseArea { anchors.fill: parent }

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12

        AppText {
            text: root.title
            role: "textSecondary"
            size: 13
            weight: Font.DemiBold
        }
        AppText {
            objectName: "datePickerHeadline"
            width: parent.width
            text: {
                selection.start; selection.end // qmllint disable type
                if (!selection.start || isNaN(selection.start)) return root.rangeMode ? "Mulai – Selesai" : "—"
                var f = (d) => Qt.formatDate(d, "d MMM yyyy")
                if (!root.rangeMode) return f(selection.start)
                return f(selection.start) + " – " + (selection.end && !isNaN(selection.end) ? f(selection.end) : "…")
            }
            elide: Text.ElideRight
            size: 22
            weight: Font.Bold
        }
        Item {
            width: parent.width
            height: 36
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Qt.locale("en_US").standaloneMonthName(selection.month) + " " + selection.year
                size: 15
                weight: Font.DemiBold
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: [{ glyph: Icons.arrowLeft, back: true }, { glyph: Icons.arrowRight, back: false }]
                    Rectangle {
                        required property var modelData
                        readonly property bool usable: modelData.back ? selection.canGoBack : selection.canGoForward
                        width: 36; height: 36; radius: 18
                        color: navHover.hovered && usable ? Theme.alpha(Theme.colors.border, 0.8) : "transparent"
                        opacity: usable ? 1 : 0.35
                        AppIcon { anchors.centerIn: parent; codePoint: parent.modelData.glyph; size: 18; color: Theme.colors.textPrimary }
                        HoverHandler { id: navHover }
                        TapHandler { onTapped: parent.modelData.back ? selection.goBack() : selection.goForward() }
                    }
                }
            }
        }
        DayOfWeekRow {
            width: parent.width
            locale: Qt.locale("en_US") // qmllint disable type
            delegate: AppText {
                required property string shortName
                text: shortName.charAt(0)
                horizontalAlignment: Text.AlignHCenter
                role: "textSecondary"
                size: 12
            }
        }
        MonthGrid {
            id: grid
            objectName: "datePickerGrid"
            width: parent.width
            height: 6 * 40
            month: selection.month
            year: selection.year
            locale: Qt.locale("en_US") // qmllint disable type
            spacing: 0
            delegate: Item {
                id: cell
                required property var model
                readonly property var day: new Date(model.year, model.month, model.day)
                readonly property bool inMonth: model.month === grid.month
                readonly property bool selectable: { selection.changed; return selection.isSelectable(day) }
                readonly property bool chosen: { selection.start; selection.end; return selection.isChosen(day) } // qmllint disable type
                readonly property bool inRange: { selection.start; selection.end; return selection.isInRange(day) } // qmllint disable type
                implicitHeight: 40
                visible: inMonth
                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 3
                    anchors.bottomMargin: 3
                    visible: cell.inRange
                    color: Theme.alpha(root.accent, 0.14)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 36; height: 36; radius: 18
                    color: cell.chosen ? root.accent : "transparent"
                    border.width: cell.model.today && !cell.chosen ? 1 : 0
                    border.color: root.accent
                }
                AppText {
                    objectName: "datePickerDayText"
                    anchors.centerIn: parent
                    text: cell.model.day
                    color: cell.chosen ? root.accentText : Theme.colors.textPrimary
                    opacity: cell.selectable ? 1 : 0.3
                    size: 14
                    weight: cell.chosen ? Font.Bold : Font.Normal
                }
                TapHandler {
                    enabled: cell.selectable && cell.inMonth
                    onTapped: selection.tap(cell.day)
                }
            }
        }
        Row {
            width: parent.width
            spacing: 12
            AppButton {
                objectName: "datePickerCancel"
                width: (parent.width - parent.spacing) / 2
                kind: "outlined"
                accent: Theme.colors.textSecondary
                text: root.cancelLabel
                fontSize: 15
                onClicked: Navigator.close(root, undefined)
            }
            AppButton {
                objectName: "datePickerConfirm"
                width: (parent.width - parent.spacing) / 2
                kind: "primary"
                enabled: selection.complete
                text: root.confirmLabel
                fontSize: 15
                onClicked: Navigator.close(root, root.rangeMode ? { start: selection.start, end: selection.end } : selection.start) // qmllint disable type
            }
        }
    }
}
