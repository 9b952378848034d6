import QtQuick
import Fenvaro

// One chat message: the user's on the right in the primary colour, the
// assistant's on the left on the surface; an attached photo above the text
// and the time below. The one message being typed out reveals its text.
Item {
    id: root
    property string text: ""
    property bool isUser: false
    property string timeText: ""
    property string imagePath: ""
    property bool typing: false
    property real maxWidth: 300
    signal tick()
    signal typingDone()

    readonly property color textColor: isUser ? Theme.colors.onPrimary : Theme.colors.textPrimary
    readonly property color subtleColor: isUser ? Theme.colors.onPrimary : Theme.colors.textSecondary
    // Tested whenever the bubble is built: a deleted file shows the placeholder.
    readonly property bool hasImage: imagePath !== ""
    readonly property bool imageExists: hasImage && ChatImageFiles.exists(imagePath)

    implicitHeight: bubble.height + 12

    ChatBubbleShape {
        x: bubble.x
        y: bubble.y + 2
        width: bubble.width
        height: bubble.height
        fillColor: Qt.rgba(0, 0, 0, 0.03)
        tailRight: root.isUser
    }
    ChatBubbleShape {
        id: bubble
        objectName: "chatBubble"
        anchors.right: root.isUser ? parent.right : undefined
        anchors.left: root.isUser ? undefined : parent.left
        width: Math.min(root.maxWidth, Math.max(column.implicitWidth, 1) + 32)
        height: column.implicitHeight + 20
        fillColor: root.isUser ? Theme.colors.primary : Theme.colors.surface
        strokeColor: root.isUser ? "transparent" : Theme.colors.border
        strokeWidth: root.isUser ? 0 : 1
        tailRight: root.isUser

        Column {
            id: column
            x: 16
            y: 10
            width: bubble.width - 32
            spacing: 0

            Loader {
                id: imageLoader
                active: root.hasImage
                anchors.right: parent.right
                sourceComponent: root.imageExists && !picture.failed ? pictureView : placeholderView
                QtObject {
                    id: picture
                    property bool failed: false
                }
            }
            Item {
                width: 1
                height: root.hasImage ? 8 : 0
            }
            Loader {
                id: textLoader
                anchors.right: parent.right
                sourceComponent: root.typing && !root.isUser ? typedText : plainText
            }
            Item { width: 1; height: 4 }
            AppText {
                anchors.right: parent.right
                objectName: "chatBubbleTime"
                text: root.timeText
                size: 10
                color: root.isUser ? Theme.alpha(Theme.colors.onPrimary, 0.7) : Theme.colors.textSecondary
            }
        }
    }

    Component {
        id: plainText
        MarkdownRichText {
            objectName: "chatBubbleText"
            markdown: root.text // qmllint disable unqualified
            color: root.textColor // qmllint disable unqualified
            width: Math.min(implicitWidth, root.maxWidth - 32) // qmllint disable unqualified
        }
    }
    Component {
        id: typedText
        TypewriterText {
            objectName: "chatBubbleText"
            fullText: root.text // qmllint disable unqualified
            color: root.textColor // qmllint disable unqualified
            width: Math.min(implicitWidth, root.maxWidth - 32) // qmllint disable unqualified
            onTypingTick: root.tick() // qmllint disable unqualified
            onTypingComplete: root.typingDone() // qmllint disable unqualified
        }
    }
    Component {
        id: pictureView
        // The picture at its own proportions, at most 280 high and as wide as
        // the bubble allows, scaled to cover that box, with rounded corners.
        Item {
            id: pictureBox
            objectName: "chatBubbleImage"
            readonly property real maxW: root.maxWidth - 32 // qmllint disable unqualified
            readonly property real fit: img.implicitWidth > 0 && img.implicitHeight > 0
                                        ? Math.min(1, maxW / img.implicitWidth, 280 / img.implicitHeight) : 0
            width: fit > 0 ? img.implicitWidth * fit : 160
            height: fit > 0 ? img.implicitHeight * fit : 120
            ChatPicture {
                id: img
                anchors.fill: parent
                path: root.imagePath // qmllint disable unqualified
                radius: 12
                onFailedChanged: if (failed) picture.failed = true // qmllint disable unqualified
                Component.onCompleted: if (failed) picture.failed = true // qmllint disable unqualified
            }
            MouseArea {
                objectName: "chatBubbleImageArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.push(Qt.resolvedUrl("FullScreenImageViewer.qml"),
                                          { "imagePath": root.imagePath }, // qmllint disable unqualified
                                          null, { "opaque": false, "barrierColor": Qt.rgba(0, 0, 0, 0.87),
                                                  "duration": 300 })
            }
        }
    }
    Component {
        id: placeholderView
        Rectangle {
            objectName: "chatBubbleImagePlaceholder"
            width: 160
            height: 120
            radius: 12
            color: Theme.alpha(root.subtleColor, 0.12) // qmllint disable unqualified
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.receipt
                size: 32
                color: Theme.alpha(root.subtleColor, 0.7) // qmllint disable unqualified
            }
        }
    }
}
