import QtQuick
import Fenvaro

// The title of a screen's top bar: 17 pixels, medium weight, in the main
// text colour, one line cut with an ellipsis. Screens whose designs give
// their title a look of their own (the dashboard, the budget and goal
// pages, the input hub) draw it themselves.
AppText {
    size: 17
    weight: Font.Medium
    elide: Text.ElideRight
}
