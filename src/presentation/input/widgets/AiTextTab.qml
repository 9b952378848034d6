pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Fenvaro

// The hub's "Teks AI" tab: one casual sentence, typed or dictated, handed
// to the background tasks; the hub then closes at once.
Item {
    id: tab
    objectName: "aiTextTab"
    // Set by the hub: the rounding of its bottom corners.
    property real bottomRadius: 0
    // Set by the hub: how much of the on-screen keyboard covers the tab.
    property real keyboardInset: KeyboardInset.bottom
    readonly property bool keyboardOpen: KeyboardInset.open

    AiTextController {
        id: ctl
        objectName: "aiTextController"
        onSubmitted: InputHubNavigation.closeInputHub(tab)
    }

    Flickable {
        id: scroll
        objectName: "aiTextScroll"
        anchors.fill: parent
        anchors.bottomMargin: tab.keyboardInset
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onMovementStarted: Qt.inputMethod.hide() // qmllint disable type

        NumberAnimation {
            id: scrollToEnd
            target: scroll
            property: "contentY"
            duration: 200
            easing.type: Easing.OutCubic
        }

        Column {
            id: column
            // The examples fill the field: a tap on them, or anywhere on the tab, keeps its focus.
            readonly property bool isTextFieldBox: true
            x: 24
            width: scroll.width - 48
            spacing: 0

            Item { width: 1; height: tab.keyboardOpen ? 8 : 32 }
            AppIcon {
                objectName: "aiTextGlyph"
                anchors.horizontalCenter: parent.horizontalCenter
                codePoint: Icons.bot
                size: 64
                color: Theme.alpha(Theme.colors.primary, 0.5)
            }
            Item { width: 1; height: 16 }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Ketik transaksi Anda dengan santai,\nAI akan mengatur sisanya!"
                size: 16
                role: "textSecondary"
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 32 }

            // The sentence field, or the listening bar while dictating.
            Item {
                width: parent.width
                height: 56
                Rectangle {
                    id: fieldBox
                    objectName: "aiTextFieldBox"
                    anchors.fill: parent
                    visible: !ctl.listening
                    radius: 16
                    color: Theme.colors.surface
                    border.width: field.activeFocus ? 2 : 1
                    border.color: field.activeFocus ? Theme.colors.primary : Theme.colors.border

                    TextField {
                        id: field
                        objectName: "aiTextField"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: micButton.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: ctl.text
                        placeholderText: ctl.hint()
                        placeholderTextColor: Theme.alpha(Theme.colors.textSecondary, 0.7)
                        color: Theme.colors.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        background: null
                        leftPadding: 0
                        rightPadding: 0
                        selectByMouse: true
                        inputMethodHints: Qt.ImhNone
                        onTextEdited: ctl.text = text
                        onAccepted: ctl.submit()
                        onActiveFocusChanged: {
                            if (activeFocus)
                                focusScroll.restart()
                        }
                    }
                    RoundIconButton {
                        id: micButton
                        objectName: "aiTextMicButton"
                        anchors.right: sendButton.left
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.mic
                        tint: Theme.colors.textSecondary
                        tooltip: "Merekam Suara"
                        onClicked: ctl.toggleListening()
                    }
                    RoundIconButton {
                        id: sendButton
                        objectName: "aiTextSendButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.send
                        tint: Theme.colors.primary
                        onClicked: ctl.submit()
                    }
                }

                Rectangle {
                    objectName: "aiTextListeningBar"
                    anchors.fill: parent
                    visible: ctl.listening
                    radius: 16
                    color: Theme.alpha(Theme.colors.primary, 0.08)
                    border.width: 1
                    border.color: Theme.alpha(Theme.colors.primary, 0.3)
                    AppIcon {
                        id: barMic
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: Icons.mic
                        size: 22
                        color: Theme.colors.expense
                    }
                    VoiceWaveformVisualizer {
                        anchors.left: barMic.right
                        anchors.leftMargin: 12
                        anchors.right: stopButton.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        height: 32
                        soundLevel: ctl.soundLevel
                        color: Theme.colors.primary
                    }
                    Rectangle {
                        id: stopButton
                        objectName: "aiTextStopButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        radius: 18
                        color: Theme.colors.expense
                        AppIcon {
                            anchors.centerIn: parent
                            codePoint: Icons.square
                            size: 16
                            color: Theme.onPrimary
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctl.stopAndSubmit()
                        }
                    }
                }
            }

            Item { width: 1; height: 24 }
            AppText {
                width: parent.width
                text: "Coba ketik seperti ini:"
                size: 12
                weight: Font.Bold
                role: "textSecondary"
            }
            Item { width: 1; height: 12 }
            HorizontalScrollWheel {
                width: parent.width
                height: 40
                flickable: chips
                ListView {
                    id: chips
                    objectName: "aiTextExamples"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: ctl.examples
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        required property int index
                        objectName: "aiTextExample" + index
                        height: 36
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        width: chipLabel.implicitWidth + 28
                        radius: 20
                        color: Theme.alpha(Theme.colors.primary, chipArea.containsMouse ? 0.1 : 0.05)
                        border.width: 1
                        border.color: Theme.alpha(Theme.colors.primary, 0.15)
                        AppText {
                            id: chipLabel
                            anchors.centerIn: parent
                            text: chip.modelData
                            size: 12
                            role: "primary"
                        }
                        MouseArea {
                            id: chipArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctl.useSuggestion(chip.modelData)
                        }
                    }
                }
            }
        }
    }

    // Keeps the field and the examples above the keyboard once it opened.
    Timer {
        id: focusScroll
        interval: 300
        onTriggered: {
            var end = Math.max(0, scroll.contentHeight - scroll.height)
            if (Math.abs(end - scroll.contentY) < 0.5)
                return
            scrollToEnd.from = scroll.contentY
            scrollToEnd.to = end
            scrollToEnd.restart()
        }
    }

    component RoundIconButton: Rectangle {
        id: btn
        property int glyph: 0
        property color tint: Theme.colors.textSecondary
        property string tooltip: ""
        signal clicked()
        width: 40
        height: 40
        radius: 20
        color: area.containsMouse ? Theme.alpha(btn.tint, 0.1) : "transparent"
        AppIcon {
            anchors.centerIn: parent
            codePoint: btn.glyph
            size: 20
            color: btn.tint
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: btn.clicked()
        }
        AppToolTip {
            visible: btn.tooltip !== "" && area.containsMouse
            text: btn.tooltip
            delay: 500
        }
    }
}
