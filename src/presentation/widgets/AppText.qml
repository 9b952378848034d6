import QtQuick
import Fenvaro

// Text in the application's type: the text font at a pixel size and weight, coloured by a colour role of the
// theme in force. Plain text by default, so data never renders as markup; a caller that shows its own markup
// sets `textFormat` itself.
//   AppText { text: "Catat Transaksi"; size: 20; weight: Font.Bold }
//   AppText { text: card.timeAgo; size: 11; role: "textSecondary"; roleOpacity: 0.7 }
// A fixed colour (white on a toast) is set through `color`, which replaces the role's.
Text {
    id: root
    // Pixel size, as the designs give it.
    property real size: 14
    // Font.Normal, Font.Medium, Font.DemiBold (semi-bold), Font.Bold or Font.ExtraBold.
    property int weight: Font.Normal
    // A colour role of the theme: primary, primaryDark, primaryContainer, background, surface, border,
    // textPrimary, textSecondary, expense, income, warning, or onPrimary for text on primary.
    property string role: "textPrimary"
    // The role's colour at this opacity (0..1): "textSecondary at 70 %".
    property real roleOpacity: 1
    // Baseline-to-baseline distance as a multiple of `size` ("line height 1.5" of the designs); 0 keeps the
    // font's own spacing. Qt's proportional lineHeight scales the font's line spacing, about 1.26 times the
    // size for the text font, so it would draw 1.5 as nearly 1.9.
    property real lineHeightFactor: 0

    font.family: Theme.fontFamily
    font.pixelSize: root.size
    font.weight: root.weight
    color: root.roleOpacity < 1 ? Theme.alpha(Theme.colors[root.role], root.roleOpacity) : Theme.colors[root.role]
    textFormat: Text.PlainText
    lineHeightMode: root.lineHeightFactor > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: root.lineHeightFactor > 0 ? root.size * root.lineHeightFactor : 1
}
