import QtQuick
import QtQuick.Controls
import Fenvaro

// The application's one tooltip, for every hover and long-press text: the
// look of the charts' tooltips (border fill, textPrimary), in the light or
// dark set of the place it is shown from. Declared inside the item it
// explains; the Controls style's own box is never shown.
ToolTip {
    id: tip
    // Read here, where the tooltip stands in the item tree: its box is
    // drawn in the window's overlay, outside any forced light frame.
    readonly property color fill: Theme.colors.border
    readonly property color edge: Theme.alpha(Theme.colors.textSecondary, 0.3)
    readonly property color ink: Theme.colors.textPrimary

    padding: 8
    leftPadding: 10
    rightPadding: 10
    font.family: Theme.fontFamily
    font.pixelSize: 12
    font.weight: Font.Medium

    contentItem: Text {
        objectName: "appToolTipText"
        text: tip.text
        font: tip.font
        color: tip.ink
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    background: Rectangle {
        objectName: "appToolTipBox"
        radius: 8
        color: tip.fill
        border.width: 1
        border.color: tip.edge
    }
}
