import QtQuick
import QtQuick.Controls
import Fenvaro

// The days of the date picker's month, chosen through `selection`. It lives
// in a file of its own, outside the picker's bound components: Qt's month
// grid sets properties on each day's context, which a bound component's
// context refuses with a warning per day.
MonthGrid {
    id: grid
    required property DateSelection selection
    property color accent
    property color accentText

    month: selection.month
    year: selection.year
    locale: Qt.locale("en_US") // qmllint disable type
    spacing: 0
    delegate: Item {
        id: cell
        required property var model
        // Days are made before the grid is handed its selection.
        readonly property DateSelection selection: grid.selection // qmllint disable unqualified
        readonly property bool inMonth: model.month === grid.month // qmllint disable unqualified
        readonly property bool selectable: { if (!selection) return false; selection.firstDay; selection.lastDay; return selection.isSelectableDay(model.year, model.month, model.day) }
        readonly property bool chosen: { if (!selection) return false; selection.startDay; selection.endDay; return selection.isChosenDay(model.year, model.month, model.day) }
        readonly property bool inRange: { if (!selection) return false; selection.startDay; selection.endDay; return selection.isInRangeDay(model.year, model.month, model.day) }
        implicitHeight: 40
        visible: inMonth
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: 3
            visible: cell.inRange
            color: Theme.alpha(grid.accent, 0.14) // qmllint disable unqualified
        }
        Rectangle {
            anchors.centerIn: parent
            width: 36; height: 36; radius: 18
            color: cell.chosen ? grid.accent : "transparent" // qmllint disable unqualified
            border.width: cell.model.today && !cell.chosen ? 1 : 0
            border.color: grid.accent // qmllint disable unqualified
        }
        AppText {
            objectName: "datePickerDayText"
            anchors.centerIn: parent
            text: cell.model.day
            color: cell.chosen ? grid.accentText : Theme.colors.textPrimary // qmllint disable unqualified
            opacity: cell.selectable ? 1 : 0.3
            size: 14
            weight: cell.chosen ? Font.Bold : Font.Normal
        }
        TapHandler {
            enabled: cell.selectable && cell.inMonth
            onTapped: cell.selection.tapDay(cell.model.year, cell.model.month, cell.model.day)
        }
    }
}
