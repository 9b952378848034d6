import QtQuick
import Fenvaro

// Two texts on one line, `first` at the left and `second` at the right, in
// the application's type; their text, size, weight and colour are set
// through the two aliases. While both fit at their own size they keep it;
// when they do not, the line is split in the ratio of their full widths
// (WidgetRules.sharedWidths) and both shrink by that one factor down to
// `minimumSize`, and only below it is either cut with an ellipsis. Anchored,
// not a row layout: the split follows a text that grows at once.
//   FigureLine { Layout.fillWidth: true; first.text: row.savedText; first.weight: Font.Bold; second.text: row.targetText }
Item {
    id: line
    property real spacing: 8
    property int minimumSize: 8
    property alias first: firstText
    property alias second: secondText
    readonly property var widths: WidgetRules.sharedWidths(width, spacing, firstText.implicitWidth,
                                                           secondText.implicitWidth)

    implicitWidth: firstText.implicitWidth + spacing + secondText.implicitWidth
    implicitHeight: Math.max(firstText.implicitHeight, secondText.implicitHeight)

    AppText {
        id: firstText
        anchors.left: parent.left
        width: line.widths[0]
        height: line.height
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: line.minimumSize
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    AppText {
        id: secondText
        anchors.right: parent.right
        width: line.widths[1]
        height: line.height
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: line.minimumSize
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
