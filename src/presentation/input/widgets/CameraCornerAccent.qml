import QtQuick
import Fenvaro

// One corner of the camera's scan frame.
CameraCornerPainter {
    width: 28
    height: 28
    strokeWidth: 3.5
}
