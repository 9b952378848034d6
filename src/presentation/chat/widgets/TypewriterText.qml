import QtQuick
import Fenvaro

// Reveals `fullText` one unit every 15 ms through MarkdownRichText, so a
// bold run shows bold while it is typed. A new text starts over.
MarkdownRichText {
    id: root
    property string fullText: ""
    signal typingTick()
    signal typingComplete()

    markdown: typer.shown

    TypewriterController {
        id: typer
        objectName: "typewriter"
        text: root.fullText
        onTicked: root.typingTick()
        onCompleted: root.typingComplete()
    }
    // Typing starts once the text is in place.
    Component.onCompleted: typer.active = true
}
