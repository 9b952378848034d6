import QtQuick
import Fenvaro

// Two texts on one line, `first` at the left and `second` at the right, in
// the application's type; their text, size, weight and colour are set
// through the two aliases. While both fit at their own size they keep it;
// when they do not, the line is split in the ratio of their full widths
// (WidgetRules.sharedWidths) and both shrink by that one factor down to
// `minimumSize`. Where even that does not fit, the second stands under the
// first, both at the left, shrunk alike to the line's width
// (WidgetRules.figureLine), and only below `minimumSize` there is either cut
// with an ellipsis. Anchored, not a row layout: the split follows a text
// that grows at once.
//   FigureLine { Layout.fillWidth: true; first.text: row.savedText; first.weight: Font.Bold; second.text: row.targetText }
Item {
    id: line
    property real spacing: 8
    // The gap between the two texts once one stands under the other.
    property real rowSpacing: 2
    property int minimumSize: 8
    property alias first: firstText
    property alias second: secondText
    readonly property var rule: WidgetRules.figureLine(width, spacing, firstText.implicitWidth,
                                                       secondText.implicitWidth,
                                                       Math.min(firstText.size, secondText.size), minimumSize)
    // The rule in force. A change of width made while a layout places the
    // line takes effect once that placing is over: a height changed in the
    // middle of it would be missed by the layout.
    property var layout: ({ "stacked": false, "widths": [0, 0] })
    readonly property bool stacked: layout.stacked
    onRuleChanged: applyLater.restart()
    Component.onCompleted: layout = rule
    Timer {
        id: applyLater
        interval: 0
        onTriggered: line.layout = line.rule
    }

    implicitWidth: firstText.implicitWidth + spacing + secondText.implicitWidth
    implicitHeight: stacked ? firstText.implicitHeight + rowSpacing + secondText.implicitHeight
                            : Math.max(firstText.implicitHeight, secondText.implicitHeight)

    AppText {
        id: firstText
        anchors.left: parent.left
        anchors.top: parent.top
        width: line.layout.widths[0]
        height: line.stacked ? implicitHeight : line.height
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: line.minimumSize
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    AppText {
        id: secondText
        x: line.stacked ? 0 : line.width - width
        y: line.stacked ? firstText.implicitHeight + line.rowSpacing : 0
        width: line.layout.widths[1]
        height: line.stacked ? implicitHeight : line.height
        horizontalAlignment: line.stacked ? Text.AlignLeft : Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: line.minimumSize
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
