pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Fenvaro

// The calendar of the date and date-range pickers. Days come and go as
// "yyyy-MM-dd" texts: it closes its entry with one (single) or with
// { start, end } (range); "Batal" closes it with none.
Rectangle {
    id: root
    property bool rangeMode: false
    property string firstDate
    property string lastDate
    property string initialDate
    property string initialEnd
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
            firstDay = root.firstDate
            lastDay = root.lastDate
            startDay = root.initialDate
            endDay = root.initialEnd
            if (root.initialDate === "") showCurrentMonth()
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
                if (selection.startDay === "") return root.rangeMode ? "Mulai – Selesai" : "—"
                var first = selection.headlineOf(selection.startDay)
                if (!root.rangeMode) return first
                return first + " – " + (selection.endDay !== "" ? selection.headlineOf(selection.endDay) : "…")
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
        DatePickerMonthGrid {
            objectName: "datePickerGrid"
            width: parent.width
            height: 6 * 40
            selection: selection
            accent: root.accent
            accentText: root.accentText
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
                onClicked: Navigator.close(root, root.rangeMode ? { start: selection.startDay, end: selection.endDay } : selection.startDay)
            }
        }
    }
}
