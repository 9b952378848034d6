import QtQuick
import Fenvaro

// The phone host of the hub: a sheet whose top edge sits `topOffset` below
// the top of the screen, shrunk by the on-screen keyboard down to 220 pixels,
// with rounded top corners, around its child (the hub). Only the hub's
// header drags it (through the scope); far or fast enough down closes the
// hub, else it snaps back.
Item {
    id: sheet
    objectName: "draggableInputSheet"
    property real topOffset: 56
    default property alias child: scope.data
    readonly property alias controller: ctl
    property NavEntryBase _entry: null
    readonly property bool closing: _entry !== null && _entry.closing
    readonly property real sheetHeight: ctl.sheetHeight(Window.height, topOffset, KeyboardInset.bottom, closing)

    // From topOffset to the bottom of the window; the surface takes the top
    // part of it, the rest lies under the keyboard.
    implicitHeight: Math.max(0, Window.height - topOffset)
    opacity: ctl.sheetOpacity
    transform: Translate { y: ctl.dragOffset }

    Component.onCompleted: _entry = Navigator.entryOf(sheet)

    DraggableSheetController {
        id: ctl
        objectName: "draggableSheetController"
        onCloseRequested: InputHubNavigation.closeInputHub(sheet)
    }

    Item {
        id: surface
        objectName: "draggableInputSheetSurface"
        width: sheet.width
        height: sheet.sheetHeight
        clip: true

        // Rounded at the top only (the square patch covers the lower corners).
        Rectangle {
            anchors.fill: parent
            radius: 32
            color: Theme.colors.background
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(32, parent.height / 2)
            color: Theme.colors.background
        }
        DraggableInputSheetScope {
            id: scope
            anchors.fill: parent
            controller: ctl
            keyboardOverlap: Math.max(0, sheet.sheetHeight - Math.max(0, sheet.Window.height - sheet.topOffset
                                                                       - KeyboardInset.bottom))
        }
    }
}
