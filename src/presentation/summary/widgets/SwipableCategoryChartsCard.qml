pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Fenvaro

// "Kategori Teratas": this month's totals per category on two pages (a ring
// pie of all with one in its centre, bars of the four largest), the type
// switch, the chips (pie page) and the four largest with their shares. The
// choices live in the controller and stay across new data.
Column {
    id: root
    objectName: "categoryChartsCard"
    spacing: 16

    CategoryChartsController {
        id: charts
        objectName: "categoryChartsController"
    }

    // The colour of an entry: its category's, else textSecondary.
    function entryColor(entry) {
        return entry.hasCategory ? entry.color : Theme.colors.textSecondary
    }
    // A pie section without a category takes the fallback palette.
    function sectionColor(entry) {
        if (entry.hasCategory)
            return entry.color
        var palette = charts.showExpense
            ? [Theme.colors.expense, Theme.colors.warning, Theme.colors.primary, Theme.alpha(Theme.colors.expense, 0.7)]
            : [Theme.colors.income, Theme.colors.primary, Theme.colors.warning, Theme.alpha(Theme.colors.income, 0.7)]
        return palette[entry.fallbackSlot]
    }
    function moveToPage(page) {
        pageMove.stop()
        pageMove.to = page * pages.width
        pageMove.start()
    }

    // Its width is what holds it: a narrow card wraps the sentence instead
    // of widening the card's layout past its edges.
    component EmptyState: Column {
        id: empty
        objectName: "categoryEmpty"
        width: parent ? parent.width : 0
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: Icons.folderOpen
            size: 32
            color: Theme.alpha(Theme.colors.textSecondary, 0.4)
        }
        AppText {
            objectName: "categoryEmptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, empty.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: charts.emptyText
            role: "textSecondary"
        }
    }

    SummaryCardHeader {
        width: parent.width
        glyph: Icons.layoutList
        tint: Theme.colors.warning
        title: "Kategori Teratas"
    }

    // The ring is a painted item: it repaints into a texture of its own.
    Rectangle {
        width: parent.width
        height: inner.implicitHeight + 40
        color: Theme.colors.surface
        border.color: Theme.colors.border
        radius: Theme.cardRadius

        ColumnLayout {
            id: inner
            anchors.fill: parent
            anchors.margins: 20
            spacing: 0

            RowLayout {
                visible: charts.hasEntries
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                AppText {
                    objectName: "categoryPageTitle"
                    Layout.fillWidth: true
                    text: charts.pageTitle
                    weight: Font.DemiBold
                    role: "textSecondary"
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Rectangle {
                    implicitWidth: badge.implicitWidth + 16
                    implicitHeight: badge.implicitHeight + 6
                    radius: height / 2
                    color: Theme.colors.background
                    AppText {
                        id: badge
                        objectName: "categoryPageBadge"
                        anchors.centerIn: parent
                        text: charts.badgeText
                        size: 11
                        weight: Font.DemiBold
                        role: "textSecondary"
                    }
                }
            }

            // The two pages; a swipe settles on the nearer one.
            Flickable {
                id: pages
                objectName: "categoryPages"
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                clip: true
                contentWidth: width * 2
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                onMovementEnded: root.moveToPage(Math.round(contentX / Math.max(1, width)))
                onWidthChanged: contentX = charts.currentPage * width

                NumberAnimation {
                    id: pageMove
                    target: pages
                    property: "contentX"
                    duration: 300
                    easing.type: Easing.InOutQuad
                    onFinished: charts.currentPage = Math.round(pages.contentX / Math.max(1, pages.width))
                }

                Row {
                    // Page 0: the ring pie.
                    Item {
                        objectName: "categoryPiePage"
                        width: pages.width
                        height: pages.height
                        clip: true
                        EmptyState { anchors.centerIn: parent; visible: !charts.hasEntries }
                        RingPieItem {
                            id: pie
                            objectName: "categoryPie"
                            visible: charts.hasEntries
                            anchors.centerIn: parent
                            width: 200
                            height: 200
                            values: charts.entries.map(e => e.value) // qmllint disable type
                            colors: charts.entries.map(e => root.sectionColor(e)) // qmllint disable type
                            thicknesses: charts.entries.map(e => e.selected ? 15 : 10) // qmllint disable type
                            HoverHandler {
                                id: pieHover
                                onPointChanged: if (hovered) charts.selectIndex(pie.sectionAt(point.position.x, point.position.y))
                            }
                            TapHandler {
                                onPressedChanged: if (pressed) charts.selectIndex(pie.sectionAt(point.position.x, point.position.y))
                            }
                        }
                        Column {
                            visible: charts.hasEntries
                            anchors.centerIn: parent
                            width: 116
                            spacing: 2
                            readonly property color tint: charts.centre.color && charts.centre.color.valid // qmllint disable type
                                                          ? charts.centre.color : Theme.colors.textSecondary
                            AppIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                iconKey: charts.centre.iconKey || "circle" // qmllint disable type
                                size: 22
                                color: parent.tint
                            }
                            AppText {
                                objectName: "pieCentreName"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: charts.centre.name || "" // qmllint disable type
                                size: 11
                                weight: Font.DemiBold
                                role: "textSecondary"
                            }
                            // The centre amount: shrunk to fit; the full text above it on hover.
                            Item {
                                width: 116
                                height: 20
                                AppText {
                                    id: centreAmount
                                    objectName: "pieCentreAmount"
                                    anchors.fill: parent
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    text: charts.centre.text || "" // qmllint disable type
                                    size: 15
                                    weight: Font.Bold
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 8
                                }
                                HoverHandler { id: amountHover }
                                TapHandler { id: amountPress; longPressThreshold: 0.5 }
                                AppToolTip {
                                    objectName: "pieCentreTooltip"
                                    visible: !!charts.centre.fullText && (amountHover.hovered || amountPress.pressed) // qmllint disable type
                                    text: charts.centre.fullText || "" // qmllint disable type
                                    y: -height - 4
                                }
                            }
                            AppText {
                                objectName: "pieCentreShare"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: charts.centre.shareText || "" // qmllint disable type
                                size: 14
                                weight: Font.Bold
                                color: parent.tint
                            }
                        }
                    }
                    // Page 1: bars of the four largest.
                    Item {
                        id: barPage
                        objectName: "categoryBarPage"
                        width: pages.width
                        height: pages.height
                        clip: true
                        readonly property real topRoom: 24
                        readonly property real bottomRoom: 28
                        readonly property real plotHeight: height - topRoom - bottomRoom
                        property int touched: -1
                        EmptyState { anchors.centerIn: parent; visible: !charts.hasEntries }
                        Repeater {
                            model: charts.hasEntries ? charts.topEntries : []
                            delegate: Item {
                                id: column
                                required property var modelData
                                required property int index
                                objectName: "categoryBar"
                                readonly property real slot: barPage.width / Math.max(1, charts.topEntries.length)
                                readonly property real range: charts.barMax * 1.35
                                x: slot * index
                                width: slot
                                height: barPage.height
                                // Shrunk to fit its column, as wide labels of large totals need.
                                AppText {
                                    objectName: "categoryBarLabel"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: Math.min(implicitWidth, column.slot - 4)
                                    height: barPage.topRoom
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    text: column.modelData.barLabel
                                    size: 11
                                    weight: Font.Bold
                                    role: "textSecondary"
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 7
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                // Background bar up to the largest total.
                                Rectangle {
                                    width: 18
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    height: barPage.plotHeight * charts.barMax / column.range
                                    y: barPage.topRoom + barPage.plotHeight - height
                                    radius: 6
                                    color: Theme.colors.background
                                }
                                // The bar: rounded top, square bottom.
                                Item {
                                    id: bar
                                    objectName: "categoryBarFill"
                                    width: 18
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    height: barPage.plotHeight * column.modelData.barValue / column.range
                                    y: barPage.topRoom + barPage.plotHeight - height
                                    clip: true
                                    Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
                                    Rectangle {
                                        width: parent.width
                                        height: parent.height + 6
                                        radius: 6
                                        color: root.entryColor(column.modelData)
                                    }
                                }
                                AppText {
                                    objectName: "categoryBarName"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: Math.min(implicitWidth, column.slot - 4)
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignHCenter
                                    y: barPage.topRoom + barPage.plotHeight + 8
                                    text: column.modelData.name
                                    size: 11
                                    role: "textSecondary"
                                }
                                HoverHandler {
                                    onHoveredChanged: barPage.touched = hovered ? column.index
                                                                                : (barPage.touched === column.index ? -1 : barPage.touched)
                                }
                                TapHandler { onPressedChanged: if (pressed) barPage.touched = column.index }
                            }
                        }
                        ChartTooltip {
                            objectName: "categoryBarTooltip"
                            visible: charts.hasEntries && barPage.touched >= 0 && barPage.touched < charts.topEntries.length
                            readonly property var entry: visible ? charts.topEntries[barPage.touched] : null
                            readonly property real slot: barPage.width / Math.max(1, charts.topEntries.length)
                            readonly property real barTop: entry ? barPage.topRoom + barPage.plotHeight
                                                                   * (1 - entry.barValue / (charts.barMax * 1.35)) : 0
                            x: Math.max(0, Math.min(barPage.width - width, slot * (barPage.touched + 0.5) - width / 2))
                            y: Math.max(0, Math.min(barPage.height - height, barTop - height - 6))
                            textObjectName: "categoryBarTooltipText"
                            text: entry ? entry.totalText : ""
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 12; Layout.fillWidth: true }

            Row {
                visible: charts.hasEntries
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 20
                spacing: 6
                Repeater {
                    model: 2
                    delegate: Rectangle {
                        id: dot
                        required property int index
                        objectName: "categoryPageDot"
                        readonly property bool current: charts.currentPage === index
                        width: current ? 16 : 6
                        height: 6
                        radius: 3
                        color: current ? Theme.colors.warning : Theme.markOn(Theme.colors.border, Theme.colors.surface)
                        Behavior on width { NumberAnimation { duration: 300 } }
                        Behavior on color { ColorAnimation { duration: 300 } }
                        TapHandler { margin: 6; onTapped: root.moveToPage(dot.index) }
                    }
                }
            }

            // The details: type switch, then the chips (pie page) and the four largest.
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                radius: 12
                color: Theme.colors.background
                Row {
                    id: switchRow
                    anchors.fill: parent
                    anchors.margins: 4
                    Repeater {
                        model: [true, false]
                        delegate: Rectangle {
                            id: half
                            required property bool modelData
                            objectName: modelData ? "categoryTypeExpense" : "categoryTypeIncome"
                            readonly property bool active: charts.showExpense === modelData
                            readonly property color tint: modelData ? Theme.colors.expense : Theme.colors.income
                            width: switchRow.width / 2
                            height: switchRow.height
                            radius: 9
                            color: active ? Theme.alpha(tint, 0.12) : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                            AppText {
                                anchors.centerIn: parent
                                text: half.modelData ? "Pengeluaran" : "Pemasukan"
                                weight: Font.Bold
                                color: half.active ? half.tint : Theme.colors.textSecondary
                            }
                            TapHandler { onTapped: charts.showExpense = half.modelData }
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 16; Layout.fillWidth: true }

            EmptyState { visible: !charts.hasEntries; Layout.fillWidth: true; Layout.bottomMargin: 8 }

            HorizontalScrollWheel {
                visible: charts.hasEntries && charts.currentPage === 0
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                Layout.bottomMargin: 12
                flickable: chips
                Flickable {
                    id: chips
                    objectName: "categoryChips"
                    width: parent.width
                    height: 34
                    contentWidth: chipRow.width
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Row {
                        id: chipRow
                        spacing: 8
                        Repeater {
                            model: charts.entries
                            delegate: Rectangle {
                                id: chip
                                required property var modelData
                                objectName: "categoryChip"
                                readonly property color tint: root.entryColor(modelData)
                                readonly property bool marked: modelData.selected
                                width: chipContent.implicitWidth + 24
                                height: 32
                                radius: 16
                                color: marked ? Theme.alpha(tint, 0.12) : "transparent"
                                border.color: marked ? tint : Theme.colors.border
                                border.width: 1
                                Row {
                                    id: chipContent
                                    anchors.centerIn: parent
                                    spacing: 6
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 10; height: 10; radius: 5
                                        color: chip.tint
                                    }
                                    AppText {
                                        objectName: "categoryChipName"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: chip.modelData.name
                                        size: 12
                                        weight: chip.marked ? Font.Bold : Font.Normal
                                    }
                                }
                                TapHandler { onTapped: charts.select(chip.modelData.name) }
                            }
                        }
                    }
                }
            }
            Rectangle {
                visible: charts.hasEntries
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                Layout.bottomMargin: 16
                color: Theme.colors.border
            }

            Repeater {
                model: charts.hasEntries ? charts.topEntries : []
                delegate: ColumnLayout {
                    id: listRow
                    required property var modelData
                    required property int index
                    objectName: "categoryRow"
                    readonly property color tint: root.entryColor(modelData)
                    Layout.fillWidth: true
                    Layout.topMargin: index > 0 ? 16 : 0
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        AppIcon {
                            objectName: "categoryRowIcon"
                            iconKey: listRow.modelData.iconKey
                            size: 18
                            color: Theme.markOn(listRow.tint, Theme.colors.surface)
                        }
                        // The name and its total share the line, or the total
                        // goes under the name where they do not fit beside.
                        FigureLine {
                            Layout.fillWidth: true
                            spacing: 10
                            first.objectName: "categoryRowName"
                            first.text: listRow.modelData.name
                            first.weight: Font.DemiBold
                            second.objectName: "categoryRowTotal"
                            second.text: listRow.modelData.totalText
                            second.size: 13
                            second.role: "textSecondary"
                        }
                        AppText {
                            objectName: "categoryRowShare"
                            text: listRow.modelData.shareText
                            size: 13
                            weight: Font.Bold
                            color: Theme.legibleOn(listRow.tint, Theme.colors.surface)
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 6
                        radius: 3
                        color: Theme.alpha(listRow.tint, 0.1)
                        Rectangle {
                            width: parent.width * listRow.modelData.share
                            height: parent.height
                            radius: 3
                            color: listRow.tint
                        }
                    }
                }
            }
        }
    }
}
