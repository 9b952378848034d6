import QtQuick
import Fenvaro

// The hub's "Teks AI" tab; for now an empty page with its name.
Item {
    objectName: "aiTextTab"
    AppText {
        anchors.centerIn: parent
        text: "Teks AI"
        role: "textSecondary"
    }
}
