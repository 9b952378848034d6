import QtQuick
import Fenvaro

// One labelled input of the sign-in forms: icon before the text, an eye
// toggle for secrets, and the validator's message below.
Column {
    id: root
    property string label
    property string hint
    property int iconCodePoint: 0
    property alias text: input.text
    property bool secret: false
    property bool obscured: true
    property string errorText
    property int inputMethodHints: Qt.ImhNone
    // The objectName of the text input inside, by which tests find the field.
    property string inputObjectName: ""
    signal toggleObscure()
    signal accepted()

    spacing: 6
    width: parent ? parent.width : 300

    AppText {
        text: root.label
        size: 14
        weight: Font.DemiBold
    }

    Rectangle {
        id: box
        // A press on the eye keeps the typing going.
        readonly property bool isTextFieldBox: true
        width: root.width
        height: 52
        radius: Theme.inputRadius
        color: Theme.inputFill
        opacity: root.enabled ? 1 : 0.6
        border.width: input.activeFocus ? 1.5 : 1
        border.color: root.errorText !== "" ? Theme.colors.expense
                     : input.activeFocus ? Theme.colors.primary : Theme.alpha(Theme.colors.border, 0.8)

        AppIcon {
            id: lead
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            codePoint: root.iconCodePoint
            size: 20
            color: Theme.colors.textSecondary
        }

        // The text scrolls by whole characters, so the first one shown (a
        // long password's first dot) is never cut by the left edge.
        Item {
            id: viewport
            anchors.left: lead.right
            anchors.leftMargin: 12
            anchors.right: eye.visible ? eye.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: input.implicitHeight
            clip: true
            property real scroll: 0
            function follow() { scroll = WidgetRules.fieldScroll(input, width, scroll) }
            onWidthChanged: follow()

            TextInput {
                id: input
                objectName: root.inputObjectName
                x: -viewport.scroll
                // Room for the whole text and the caret after it.
                width: Math.max(viewport.width, contentWidth + 2)
                autoScroll: false
                onCursorRectangleChanged: viewport.follow()
                onContentWidthChanged: viewport.follow()
                enabled: root.enabled
                color: Theme.colors.textPrimary
                selectionColor: Theme.alpha(Theme.colors.primary, 0.35)
                font.family: Theme.fontFamily
                font.pixelSize: 15
                echoMode: root.secret && root.obscured ? TextInput.Password : TextInput.Normal
                inputMethodHints: root.inputMethodHints
                selectByMouse: true
                onAccepted: root.accepted()

                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: input.text.length === 0
                    text: root.hint
                    color: Theme.alpha(Theme.colors.textSecondary, 0.7)
                    font: input.font
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                }
            }
        }

        Item {
            id: eye
            visible: root.secret
            width: 44
            height: parent.height
            anchors.right: parent.right
            AppIcon {
                anchors.centerIn: parent
                // eye-off while hidden, eye while visible
                codePoint: root.obscured ? Icons.eyeOff : Icons.eye
                size: 20
                color: Theme.colors.textSecondary
            }
            TapHandler {
                enabled: root.enabled
                onTapped: root.toggleObscure()
            }
        }
    }

    AppText {
        visible: root.errorText !== ""
        width: root.width
        leftPadding: 12
        text: root.errorText
        wrapMode: Text.WordWrap
        role: "expense"
        size: 12
    }
}
