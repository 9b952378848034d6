import QtQuick
import QtQuick.Controls
import Fenvaro

// The assistant chat: a page of its own (app bar, body at most 680 wide on
// the desktop layout), or (isEmbedded) the desktop chat panel with its own
// header, whose close control hides the panel. The conversation lives in
// the chat-history holder; this page only shows it and sends.
Rectangle {
    id: page
    property bool isEmbedded: false
    readonly property alias controller: ctl
    readonly property alias list: list
    readonly property alias composer: composer
    // Inside the panel the panel's own rounded box is the background.
    color: isEmbedded ? "transparent" : Theme.colors.background

    readonly property real windowWidth: page.Window.window ? page.Window.window.width : page.width
    readonly property real bubbleMaxWidth: isEmbedded ? 337.92
                                                      : (PlatformLayout.isDesktopUi ? 540 : 0.75 * windowWidth)

    ChatPageController {
        id: ctl
        objectName: "chatPageController"
        onClearComposer: composer.field.text = ""
        onScrollRequested: (force) => page.scrollToBottom(force)
    }

    // One request waits at a time: a reply types a character every few
    // milliseconds, and restarting the wait with each would hold it off
    // until the typing ends.
    function scrollToBottom(force) {
        scrollTimer.force = scrollTimer.force || force
        if (!scrollTimer.running)
            scrollTimer.start()
    }
    function showClearDialog() {
        AppConfirmDialog.show({
            "title": "Hapus Riwayat Chat?",
            "message": "Semua pesan chat dengan Fenvaro AI akan dihapus secara permanen.",
            "confirmLabel": "Hapus",
            "icon": Icons.trash2
        }, function (confirmed) {
            if (confirmed === true && ctl)
                ctl.clearHistory()
        })
    }
    function showAttachSheet() {
        Navigator.openSheet(attachSheet, {}, function (source) {
            if ((source === "camera" || source === "gallery") && ctl)
                ctl.pickReceipt(source)
        })
    }

    Component {
        id: attachSheet
        ChatAttachSheet {}
    }

    // 50 ms later: a forced scroll glides to the end; another one follows
    // the end only when it is at most 120 pixels away.
    Timer {
        id: scrollTimer
        property bool force: false
        interval: 50
        onTriggered: {
            const forced = force
            force = false
            const from = list.contentY
            list.positionViewAtEnd()
            const to = list.contentY
            if (forced) {
                list.contentY = from
                glide.to = to
                glide.restart()
            } else if (to - from > 120) {
                list.contentY = from
            }
        }
    }
    NumberAnimation {
        id: glide
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
        onFinished: list.positionViewAtEnd()
    }
    Timer {
        id: focusScroll
        interval: 250
        onTriggered: page.scrollToBottom(true)
    }
    Connections {
        target: composer.field
        function onActiveFocusChanged() {
            if (composer.field.activeFocus)
                focusScroll.restart()
        }
    }

    // Own page: the app bar.
    Item {
        id: appBar
        visible: !page.isEmbedded
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.isEmbedded ? 0 : 56

        Rectangle {
            id: back
            objectName: "chatBackButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: backArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.arrowLeft
                size: 22
                color: Theme.colors.textPrimary
            }
            MouseArea {
                id: backArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.dismiss(page)
            }
        }
        AppBarTitle {
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: clearTop.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Tanya Fenvaro AI"
        }
        Rectangle {
            id: clearTop
            objectName: "chatAppBarClearButton"
            visible: !ctl.historyEmpty
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: clearHover.hovered ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
            AppToolTip {
                visible: clearHover.hovered
                text: "Hapus Riwayat Chat"
                delay: 500
            }
            HoverHandler { id: clearHover }
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.trash2
                size: 22
                color: Theme.colors.textPrimary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: page.showClearDialog()
            }
        }
    }

    // Panel: its header.
    ChatEmbeddedHeader {
        id: header
        objectName: "chatEmbeddedHeader"
        visible: page.isEmbedded
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.isEmbedded ? implicitHeight : 0
        showClear: !ctl.historyEmpty
        onClearClicked: page.showClearDialog()
        onCloseClicked: App.desktopChatPanelProvider.open = false
    }

    Item {
        id: body
        anchors.top: page.isEmbedded ? header.bottom : appBar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: !page.isEmbedded && PlatformLayout.isDesktopUi ? Math.min(680, page.width) : page.width

        ListView {
            id: list
            objectName: "chatMessageList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: composer.top
            clip: true
            topMargin: 16
            leftMargin: 16
            rightMargin: 16
            model: ctl.messages
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // A row that settles taller after the last scroll (a reply whose
            // typing ended after the glide) is followed while the view rests
            // near the end; far from it the content stays where it is.
            onContentHeightChanged: {
                if (!moving && originY + contentHeight + bottomMargin - contentY - height < 120)
                    page.scrollToBottom(false)
            }
            delegate: ChatBubble {
                id: bubbleRow
                required property var model
                objectName: "chatBubbleRow"
                width: list.width - list.leftMargin - list.rightMargin // qmllint disable unqualified
                text: model.text
                isUser: model.isUser
                timeText: model.timeText
                imagePath: model.imagePath
                typing: model.typing
                maxWidth: page.bubbleMaxWidth // qmllint disable unqualified
                readonly property var messageKey: model.messageKey
                onTick: page.scrollToBottom(false) // qmllint disable unqualified
                onTypingDone: ctl.typingDone(bubbleRow.messageKey) // qmllint disable unqualified
            }
            // The room below the last row is the footer's own, so that the
            // end of the list is where positionViewAtEnd puts it.
            footer: Column {
                width: list.width - list.leftMargin - list.rightMargin // qmllint disable unqualified
                bottomPadding: 8
                // Out of the column while nothing is awaited: an unloaded
                // Loader keeps the height of the row it held.
                Loader {
                    objectName: "chatIndicatorRow"
                    visible: active
                    active: ctl.loading // qmllint disable unqualified
                    sourceComponent: ctl.scanning ? scanningRow : typingRow // qmllint disable unqualified
                }
                Flow {
                    objectName: "chatSuggestions"
                    visible: ctl.showSuggestions // qmllint disable unqualified
                    width: parent.width
                    spacing: 8
                    bottomPadding: 8
                    Repeater {
                        model: ctl.showSuggestions ? ctl.suggestions : [] // qmllint disable unqualified
                        delegate: Rectangle {
                            id: chip
                            required property string modelData
                            objectName: "chatSuggestion"
                            width: chipText.implicitWidth + 28
                            height: 34
                            radius: 17
                            color: Theme.alpha(Theme.colors.primary, 0.08)
                            border.color: Theme.colors.primary
                            border.width: 1
                            AppText {
                                id: chipText
                                anchors.centerIn: parent
                                text: chip.modelData
                                role: "primary"
                                size: 13
                                weight: Font.Medium
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ctl.sendSuggestion(chip.modelData) // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
        Component {
            id: typingRow
            ChatTypingIndicator { maxWidth: page.bubbleMaxWidth } // qmllint disable unqualified
        }
        Component {
            id: scanningRow
            ChatScanningIndicator { maxWidth: page.bubbleMaxWidth } // qmllint disable unqualified
        }

        ChatInputArea {
            id: composer
            objectName: "chatInputArea"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            isEmbedded: page.isEmbedded
            onSend: ctl.sendComposer(composer.field.text)
            onAttach: page.showAttachSheet()
        }
    }

    Component.onCompleted: Qt.callLater(function () { if (ctl) ctl.pageShown() }) // qmllint disable type
}
