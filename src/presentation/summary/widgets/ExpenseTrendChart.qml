pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Tren Pengeluaran (7 Hari)": the seven days' total and daily average above
// a 180-pixel line chart. The chart's own labels: values at the left in the
// room the controller reserves, one weekday under each day; pressing or
// hovering near a point shows that day's sum.
Column {
    id: root
    objectName: "expenseTrendChart"
    required property SummaryController controller
    spacing: 16

    SummaryCardHeader {
        width: parent.width
        glyph: Icons.trendingUp
        title: "Tren Pengeluaran (7 Hari)"
    }

    Rectangle {
        width: parent.width
        height: chartColumn.implicitHeight + 40
        color: Theme.colors.surface
        border.color: Theme.colors.border
        radius: Theme.cardRadius

        Column {
            id: chartColumn
            anchors.fill: parent
            anchors.margins: 20
            spacing: 20

            // The figures: the total at the left, the daily average at the
            // right, each under its caption; when both do not fit at full
            // size they shrink alike, and stay under their captions. Where
            // they would shrink below 8 pixels side by side, the average and
            // its caption go under the total (WidgetRules.figureLine).
            Grid {
                id: trendFigures
                readonly property var rule: WidgetRules.figureLine(width, columnSpacing, totalText.implicitWidth,
                                                                   averageText.implicitWidth, 18, 8)
                readonly property bool stacked: rule.stacked
                width: parent.width
                columns: stacked ? 1 : 2
                columnSpacing: 8
                rowSpacing: 8
                Column {
                    width: trendFigures.stacked ? trendFigures.width : trendFigures.rule.widths[0]
                    spacing: 4
                    AppText {
                        width: parent.width
                        text: "Total Pengeluaran (7 hari)"
                        size: 12
                        role: "textSecondary"
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        id: totalText
                        objectName: "trendTotal"
                        width: trendFigures.rule.widths[0]
                        text: root.controller.trendTotalText
                        size: 18
                        weight: Font.Bold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Column {
                    width: trendFigures.stacked ? trendFigures.width : trendFigures.rule.widths[1]
                    spacing: 4
                    AppText {
                        width: parent.width
                        horizontalAlignment: trendFigures.stacked ? Text.AlignLeft : Text.AlignRight
                        text: "Rata-rata Harian"
                        size: 12
                        role: "textSecondary"
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        id: averageText
                        objectName: "trendAverage"
                        width: trendFigures.rule.widths[1]
                        horizontalAlignment: trendFigures.stacked ? Text.AlignLeft : Text.AlignRight
                        text: root.controller.trendAverageText
                        size: 18
                        weight: Font.Bold
                        role: "primary"
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            Item {
                id: chartArea
                objectName: "trendChartArea"
                width: parent.width
                height: 180
                readonly property int bottomRoom: 28

                TrendChartItem {
                    id: plot
                    objectName: "trendPlot"
                    x: root.controller.trendLabelRoom + 6
                    width: chartArea.width - x
                    height: chartArea.height - chartArea.bottomRoom
                    values: root.controller.trendPoints
                    rangeTop: root.controller.trendTop
                    grid: root.controller.trendGrid
                    lineColor: Theme.colors.primary
                    gridColor: Theme.alpha(Theme.colors.border, 0.8)
                    property int hovered: -1

                    HoverHandler {
                        id: hover
                        onPointChanged: plot.hovered = hovered ? plot.pointNear(point.position.x, point.position.y) : -1
                        onHoveredChanged: if (!hovered) plot.hovered = -1
                    }
                    TapHandler {
                        onPressedChanged: if (pressed) plot.hovered = plot.pointNear(point.position.x, point.position.y)
                    }
                }

                // Left labels: right-aligned, 6 pixels from the chart. The range
                // and the height are passed by name, so that a label moves when
                // either changes, whichever of the chart and the labels the new
                // data reaches first.
                Repeater {
                    model: root.controller.trendAxisLabels
                    delegate: AppText {
                        required property var modelData
                        objectName: "trendAxisLabel"
                        width: root.controller.trendLabelRoom
                        horizontalAlignment: Text.AlignRight
                        y: plot.y + plot.yForRange(modelData.value, plot.rangeTop, plot.height) - height / 2
                        text: modelData.text
                        size: 11
                        role: "textSecondary"
                        // A label of the largest weeks is shrunk to its room.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 7
                    }
                }
                // One weekday under each day, 8 pixels below the axis.
                Repeater {
                    model: root.controller.trendWeekdays
                    delegate: AppText {
                        required property int index
                        required property string modelData
                        objectName: "trendWeekday"
                        // Each day's label keeps to its day's share of the
                        // axis, shrinking on a narrow chart rather than
                        // running into its neighbours.
                        width: Math.max(1, plot.width / 7 - 2)
                        x: plot.x + plot.xFor(index) - width / 2
                        y: plot.height + 8 - plot.inset
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 7
                        text: modelData
                        size: 11
                        role: "textSecondary"
                    }
                }

                ChartTooltip {
                    id: tip
                    objectName: "trendTooltip"
                    visible: plot.hovered >= 0
                    readonly property real pointX: plot.hovered >= 0 ? plot.x + plot.xFor(plot.hovered) : 0
                    readonly property real pointY: plot.hovered >= 0
                                                   ? plot.yForRange(root.controller.trendPoints[plot.hovered],
                                                                    plot.rangeTop, plot.height) : 0
                    x: Math.max(0, Math.min(chartArea.width - width, pointX - width / 2))
                    y: Math.max(0, Math.min(chartArea.height - height, pointY - height - 10))
                    textObjectName: "trendTooltipText"
                    text: plot.hovered >= 0 ? root.controller.trendPointTexts[plot.hovered] : ""
                }
            }
        }
    }
}
