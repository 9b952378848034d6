import QtQuick
import Fenvaro

// A chat text with its own bold runs: the pieces between "**" markers are
// bold, the markers never show, and everything else shows exactly as typed
// (each piece is escaped before it reaches the styled text).
AppText {
    id: root
    // The (cleaned) text with its markers.
    property string markdown: ""

    text: ChatTextFormat.styled(root.markdown)
    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    size: 15
    lineHeight: 1.4
}
