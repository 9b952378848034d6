import QtQuick
import QtQuick.Controls
import Fenvaro

// The confirmation sheet's note form: answers the text as typed (the sheet
// trims it); an emptied note answers the empty text.
Column {
    id: form
    objectName: "editNoteSheet"
    property string note: ""
    spacing: 12

    AppText {
        text: "CATATAN TRANSAKSI"
        size: 11
        weight: Font.Bold
        font.letterSpacing: 1.5
        role: "textSecondary"
    }
    // Up to three lines tall; a longer note scrolls inside the box, which
    // keeps the caret's line in view.
    Rectangle {
        objectName: "editNoteBox"
        width: parent.width
        height: Math.max(56, Math.min(area.implicitHeight, area.lineHeight * 3 + 24) + 8)
        radius: 14
        color: Theme.colors.background
        border.width: area.activeFocus ? 2 : 1
        border.color: area.activeFocus ? Theme.colors.primary : Theme.colors.border
        readonly property bool isTextFieldBox: true
        Flickable {
            id: noteScroll
            objectName: "editNoteScroll"
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            contentWidth: width
            boundsBehavior: Flickable.StopAtBounds
            TextArea.flickable: TextArea {
                id: area
                objectName: "editNoteField"
                readonly property real lineHeight: font.pixelSize * 1.4
                background: null
                color: Theme.colors.textPrimary
                placeholderText: "Cth: Makan siang di kantor"
                placeholderTextColor: Theme.alpha(Theme.colors.textSecondary, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 15
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                inputMethodHints: Qt.ImhNone
                selectByMouse: true
                // The backend refuses a longer note, and the row would never sync.
                onTextChanged: TextLimits.clamp(area, TextLimits.noteLength)
                Component.onCompleted: {
                    text = form.note
                    cursorPosition = length
                    forceActiveFocus()
                }
            }
        }
    }
    Row {
        width: parent.width
        spacing: 12
        AppButton {
            objectName: "editNoteCancel"
            width: (parent.width - parent.spacing) / 2
            height: 48
            kind: "outlined"
            text: "Batal"
            onClicked: Navigator.dismiss(form)
        }
        AppButton {
            objectName: "editNoteSave"
            width: (parent.width - parent.spacing) / 2
            height: 48
            kind: "primary"
            text: "Simpan"
            onClicked: Navigator.close(form, area.text)
        }
    }
}
