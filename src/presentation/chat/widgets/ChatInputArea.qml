import QtQuick
import Fenvaro

// The chat's bottom bar: the attach button, a field of one to five lines
// (Enter breaks the line) or the waveform while dictating, and one round
// action button: microphone, send or stop. The field's text belongs to the
// page, which sends it (`send`) and opens the attach sheet (`attach`).
Rectangle {
    id: root
    // The attach, microphone and send buttons act on the field: a press on them keeps its focus.
    readonly property bool isTextFieldBox: true
    property bool isEmbedded: false
    // The page's text controller and focus: the field itself.
    readonly property alias field: field
    readonly property alias controller: ctl
    // Room below the bar for the system's bottom inset (own page only).
    property real bottomInset: 0
    signal send()
    signal attach()

    readonly property bool showAttach: !ctl.hasText && !ctl.listening && KeyboardInset.bottom === 0
    readonly property real lineHeight: 14 * 1.4

    color: Theme.colors.background
    implicitHeight: column.implicitHeight + 12 + (isEmbedded ? 12 : 12 + bottomInset)

    ChatInputController {
        id: ctl
        objectName: "chatInputController"
        onRecognized: (words) => {
            field.text = words
            field.cursorPosition = field.length
        }
        onSendRequested: root.send()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.colors.border
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        AppText {
            objectName: "chatInputHint"
            visible: !root.isEmbedded
            anchors.horizontalCenter: parent.horizontalCenter
            text: ctl.listening ? "🎙️ Bicara sekarang..." : "Ketik, bicara, atau kirim foto struk"
            role: ctl.listening ? "primary" : "textSecondary"
            size: 12
        }

        Item {
            id: row
            width: parent.width
            height: Math.max(48, fieldBox.height)

            Item {
                id: attachBox
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                width: root.showAttach ? 44 : 0
                height: 48
                clip: true
                Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                Rectangle {
                    objectName: "chatAttachButton"
                    visible: root.showAttach || attachBox.width > 0
                    anchors.verticalCenter: parent.verticalCenter
                    x: 0
                    width: 40
                    height: 40
                    radius: 20
                    color: attachHover.hovered ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
                    AppToolTip {
                        visible: attachHover.hovered
                        text: "Upload Struk"
                        delay: 500
                    }
                    HoverHandler { id: attachHover }
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: Icons.paperclip
                        size: 22
                        color: Theme.colors.textSecondary
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.attach()
                    }
                }
            }

            Rectangle {
                id: fieldBox
                objectName: "chatFieldBox"
                visible: !ctl.listening
                anchors.left: attachBox.right
                anchors.right: action.left
                anchors.rightMargin: 8
                anchors.bottom: parent.bottom
                height: Math.max(48, Math.min(flick.contentHeight, root.lineHeight * 5) + 24)
                radius: 24
                color: Theme.colors.surface
                border.color: field.activeFocus ? Theme.colors.primary : Theme.colors.border
                border.width: field.activeFocus ? 1.5 : 1

                Flickable {
                    id: flick
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.topMargin: 12
                    anchors.bottomMargin: 12
                    contentWidth: width
                    contentHeight: field.contentHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    function ensureVisible(r) {
                        contentY = WidgetRules.caretFollowingContentY(contentY, height, r.y, r.height)
                    }
                    TextEdit {
                        id: field
                        objectName: "chatField"
                        width: flick.width
                        wrapMode: TextEdit.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.colors.textPrimary
                        selectionColor: Theme.alpha(Theme.colors.primary, 0.3)
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        inputMethodHints: Qt.ImhNoAutoUppercase
                        onTextChanged: ctl.text = text
                        onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
                        Component.onCompleted: ctl.text = text
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    z: -1
                    cursorShape: Qt.IBeamCursor
                    onClicked: field.forceActiveFocus()
                }
            }

            Rectangle {
                objectName: "chatWaveformBar"
                visible: ctl.listening
                anchors.left: attachBox.right
                anchors.right: action.left
                anchors.rightMargin: 8
                anchors.bottom: parent.bottom
                height: 48
                radius: 24
                color: Theme.alpha(Theme.colors.primary, 0.08)
                border.color: Theme.colors.primary
                border.width: 1
                VoiceWaveformVisualizer {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    soundLevel: ctl.soundLevel
                    color: Theme.colors.primary
                }
            }

            Rectangle {
                id: action
                objectName: "chatActionButton"
                // "stop", "send" or "mic".
                readonly property string mode: ctl.listening ? "stop" : (ctl.hasText ? "send" : "mic")
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 48
                height: 48
                radius: 24
                color: mode === "stop" ? Theme.colors.expense : Theme.colors.primary
                Rectangle {
                    visible: action.mode === "stop"
                    anchors.centerIn: parent
                    width: 60
                    height: 60
                    radius: 30
                    z: -1
                    color: Theme.alpha(Theme.colors.expense, 0.25)
                }
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: action.mode === "stop" ? Icons.square : (action.mode === "send" ? Icons.send : Icons.mic)
                    size: 20
                    color: Theme.colors.onPrimary
                }
                MouseArea {
                    objectName: "chatActionArea"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    pressAndHoldInterval: 500
                    onClicked: {
                        if (action.mode === "send")
                            root.send()
                        else
                            ctl.micTap()
                    }
                    onPressAndHold: ctl.holdStarted()
                    onReleased: ctl.released()
                    onCanceled: ctl.released()
                }
            }
        }
    }
}
