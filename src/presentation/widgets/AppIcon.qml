import QtQuick
import Fenvaro

// One glyph of the outline icon font, by code point or category-icon key.
Text {
    id: root
    property int codePoint: 0
    property string iconKey: ""
    property real size: 20

    text: iconKey !== "" ? Icons.categoryGlyph(iconKey) : Icons.glyph(codePoint)
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    color: Theme.colors.textPrimary
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
