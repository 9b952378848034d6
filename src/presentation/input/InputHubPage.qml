import QtQuick
import Fenvaro

// The hub in which the user records a transaction: its header, the three
// tabs and their pages. It fills the box its host gives it and closes itself
// through closeInputHub. Only the tabs shown so far are built, and a page
// that leaves the view goes with its state.
Rectangle {
    id: hub
    objectName: "inputHubPage"
    // Set by the desktop dialog: all four corners rounded.
    property bool inDialog: false
    // The phone sheet around the hub, which rounds its own top corners.
    readonly property Item sheetScope: _scope
    property DraggableInputSheetScope _scope: null
    // What of the on-screen keyboard lies over the tab pages: the phone
    // sheet already shrinks by it, the dialog does not.
    readonly property real keyboardInset: _scope ? _scope.keyboardOverlap : KeyboardInset.bottom

    color: Theme.colors.background
    radius: inDialog ? 24 : (_scope ? 0 : 32)

    // Outside a sheet on the phone only the top corners are round.
    Rectangle {
        visible: !hub.inDialog && hub._scope === null
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 32
        color: hub.color
    }

    InputHubController {
        id: hubCtl
        objectName: "inputHubController"
    }

    Component.onCompleted: _scope = InputHubNavigation.sheetScopeOf(hub.parent)

    InputHubDragHeader {
        id: header
        objectName: "inputHubHeader"
        scope: hub._scope
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 76

        Rectangle {
            objectName: "inputHubHandle"
            x: (header.width - width) / 2
            y: 12
            width: 40
            height: 4
            radius: 2
            color: Theme.colors.border
        }
        AppText {
            objectName: "screenTitle"
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.right: closeButton.left
            anchors.rightMargin: 12
            anchors.verticalCenter: closeButton.verticalCenter
            text: "Catat Transaksi"
            size: 20
            weight: Font.Bold
            elide: Text.ElideRight
        }
        Rectangle {
            id: closeButton
            objectName: "inputHubCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 40
            width: 36
            height: 36
            radius: 18
            color: closeArea.containsMouse ? Theme.alpha(Theme.colors.border, 0.6) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.x
                size: 22
                color: Theme.colors.textSecondary
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: InputHubNavigation.closeInputHub(hub)
            }
        }
    }

    // The tab bar: the indicator follows the pages while they slide.
    Item {
        id: tabBar
        objectName: "inputHubTabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.topMargin: 16
        height: 48
        readonly property real tabWidth: width / 3

        Row {
            anchors.fill: parent
            // The delegates below reach the hub's own ids; they are built in this
            // file's context, which the linter cannot see through a Repeater with
            // required properties (a bound file would stop the pages' Loaders).
            Repeater {
                model: [
                    { "label": "Teks AI", "glyph": Icons.sparkles },
                    { "label": "Scan Struk", "glyph": Icons.scanLine },
                    { "label": "Manual", "glyph": Icons.keyboard }
                ]
                delegate: Item {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool selected: hubCtl.currentIndex === tab.index // qmllint disable unqualified
                    objectName: "inputHubTab" + index
                    width: tabBar.tabWidth // qmllint disable unqualified
                    height: tabBar.height // qmllint disable unqualified
                    // The glyph stands before the label while the label keeps
                    // 11 pixels beside it; a narrower tab shows the label alone.
                    readonly property bool glyphShown: !WidgetRules.shrinksBelow(tab.width - 16 - 6 - 8,
                                                                                 tabLabel.implicitWidth, 13, 11)
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon {
                            visible: tab.glyphShown
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: tab.modelData.glyph
                            size: 16
                            color: tab.selected ? Theme.colors.primary : Theme.colors.textSecondary
                        }
                        // A narrow hub shrinks the label to its tab.
                        AppText {
                            id: tabLabel
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, tab.width - 8 - (tab.glyphShown ? 16 + 6 : 0))
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            text: tab.modelData.label
                            size: 13
                            weight: tab.selected ? Font.Bold : Font.Medium
                            role: tab.selected ? "primary" : "textSecondary"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: hub.showTab(tab.index) // qmllint disable unqualified
                    }
                }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.colors.border
        }
        Rectangle {
            objectName: "inputHubTabIndicator"
            anchors.bottom: parent.bottom
            height: 3
            radius: 1.5
            width: tabBar.tabWidth - 32
            x: 16 + pages.position * tabBar.tabWidth
            color: Theme.colors.primary
        }
    }

    // A tap slides the pages; the page is built once the slide has ended.
    function showTab(index) {
        if (index === hubCtl.currentIndex && !hubCtl.changing)
            return
        hubCtl.selectTab(index)
        slideTo(index)
    }
    function slideTo(index) {
        slide.stop()
        slide.to = index * pages.width
        slide.index = index
        slide.start()
    }

    NumberAnimation {
        id: slide
        property int index: 2
        target: pages
        property: "offset"
        duration: 300
        easing.type: Easing.OutCubic
        onFinished: hubCtl.settled(index)
    }

    // The three pages side by side, moved by `offset`; only a page in view
    // that may be built has its content.
    Item {
        id: pages
        objectName: "inputHubPages"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabBar.bottom
        anchors.bottom: parent.bottom
        clip: true
        property real offset: 2 * width
        readonly property real position: width > 0 ? offset / width : hubCtl.currentIndex

        onWidthChanged: {
            if (!slide.running && !swipe.active)
                offset = hubCtl.currentIndex * width
        }

        Repeater {
            model: 3
            delegate: Item {
                id: page
                required property int index
                x: page.index * pages.width - pages.offset // qmllint disable unqualified
                width: pages.width // qmllint disable unqualified
                height: pages.height // qmllint disable unqualified
                readonly property bool inView: Math.abs(page.x) < pages.width // qmllint disable unqualified
                Loader {
                    anchors.fill: parent
                    active: page.inView && hubCtl.visited.indexOf(page.index) >= 0 // qmllint disable type unqualified
                    sourceComponent: page.index === 0 ? aiTab : (page.index === 1 ? scanTab : manualTab) // qmllint disable unqualified
                    onLoaded: {
                        if (item.bottomRadius !== undefined) // qmllint disable type
                            item.bottomRadius = Qt.binding(() => hub.inDialog ? 24 : 0)
                        if (item.keyboardInset !== undefined) // qmllint disable type
                            item.keyboardInset = Qt.binding(() => hub.keyboardInset)
                    }
                }
            }
        }

        // A horizontal swipe moves the pages; the one it settles on is built.
        DragHandler {
            id: swipe
            target: null
            yAxis.enabled: false
            property real startOffset: 0
            onActiveChanged: {
                if (active) {
                    slide.stop()
                    startOffset = pages.offset
                    return
                }
                var w = pages.width
                var index = Math.round(pages.offset / w)
                var v = centroid.velocity.x
                if (v < -400 && pages.offset > startOffset)
                    index = Math.ceil(pages.offset / w)
                else if (v > 400 && pages.offset < startOffset)
                    index = Math.floor(pages.offset / w)
                hub.slideTo(Math.max(0, Math.min(2, index)))
            }
            onTranslationChanged: {
                if (active)
                    pages.offset = Math.max(0, Math.min(2 * pages.width, startOffset - translation.x))
            }
        }
    }

    // Plain components: a page is made in the loader of its slot.
    Component {
        id: aiTab
        AiTextTab {}
    }
    Component {
        id: scanTab
        ScanReceiptTab {}
    }
    Component {
        id: manualTab
        ManualInputTab {}
    }
}
