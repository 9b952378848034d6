import QtQuick
import Fenvaro

// A section caption of the settings pages: primary, 14, bold, spaced 0.5.
AppText {
    size: 14
    weight: Font.Bold
    role: "primary"
    font.letterSpacing: 0.5
    wrapMode: Text.Wrap
}
