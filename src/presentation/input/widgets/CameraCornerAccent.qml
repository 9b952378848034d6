import QtQuick
import Fenvaro

// One corner of the camera's scan frame, 28 by 28. Its strokes run along
// the box's edges; the painter reaches past the box by half a stroke so that
// their outer halves are drawn too.
Item {
    id: accent
    property alias color: painter.color
    property alias isTop: painter.isTop
    property alias isLeft: painter.isLeft
    width: 28
    height: 28

    CameraCornerPainter {
        id: painter
        strokeWidth: 3.5
        x: -strokeWidth / 2
        y: -strokeWidth / 2
        width: accent.width + strokeWidth
        height: accent.height + strokeWidth
    }
}
