pragma ComponentBehavior: Bound
import QtQuick

// A soft glow or shadow around a rounded rectangle, drawn with plain
// rectangles: no shader and no graphical-effects library (a large one to
// load), and it shows with every scene graph backend. The item's own area
// is filled with `color`; outside it the glow fades out over `glowRadius`
// pixels, one ring a pixel. `spread` (0 to 1) keeps that share of the
// radius at full strength; `cornerRadius` is the outer edge's corner radius.
Item {
    id: glow
    property real glowRadius: 4
    property real spread: 0
    property real cornerRadius: glowRadius
    property color color: "black"

    readonly property int rings: Math.max(1, Math.min(16, Math.round(glowRadius * (1 - spread))))
    // Where every ring overlaps (the item's own area) they add up to the
    // colour's own alpha.
    readonly property real ringAlpha: 1 - Math.pow(1 - color.a, 1 / rings)
    // The rings are made the first time the glow shows, then kept: a glow
    // that never shows (an entry never selected) costs no items.
    property bool _made: false
    onVisibleChanged: if (visible) _made = true
    Component.onCompleted: if (visible) _made = true

    Repeater {
        model: glow._made ? glow.rings : 0
        Rectangle {
            required property int index
            readonly property real reach: glow.glowRadius * (glow.spread + (1 - glow.spread) * (index + 1) / glow.rings)
            x: -reach
            y: -reach
            width: glow.width + 2 * reach
            height: glow.height + 2 * reach
            radius: Math.max(0, glow.cornerRadius - glow.glowRadius + reach)
            color: Qt.rgba(glow.color.r, glow.color.g, glow.color.b, glow.ringAlpha)
            antialiasing: true
        }
    }
}
