import QtQuick
import Fenvaro

// Changes one stored transaction: its amount on the keypad, its type, its
// category and its note; its date stays. Pushed as a full page with the
// stored transaction; the save closes it and confirms with a toast.
Rectangle {
    id: page
    objectName: "editTransactionPage"
    // The stored transaction, as a history row hands it over.
    property var transaction: ({})
    readonly property alias controller: ctl

    color: Theme.colors.background

    // The room below the cards at the end of the body.
    readonly property real bodyBottomGap: 24
    // The body's height without the note's box: the cards above it, the
    // two dividers, the note's caption and paddings and the gap below.
    readonly property real noteSurroundHeight: cards.y + amountCard.height + cards.spacing + typeSection.height
                                               + categoryRow.height + 2 + noteSection.topPadding
                                               + noteCaption.height + noteSection.spacing
                                               + noteSection.bottomPadding + bodyBottomGap

    EditTransactionController {
        id: ctl
        objectName: "editTransactionController"
        transaction: page.transaction
        onSaved: Navigator.dismiss(page)
    }
    // The category's look follows the holder's list.
    Connections {
        target: App.categoryProvider
        ignoreUnknownSignals: true
        function onStateChanged() { ctl.refreshCategory() }
    }

    Item {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56

        Rectangle {
            id: back
            objectName: "editBackButton"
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
            anchors.right: saveTop.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Edit Transaksi"
        }
        Rectangle {
            id: saveTop
            objectName: "editSaveButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: saveArea.containsMouse ? Theme.alpha(Theme.colors.primary, 0.1) : "transparent"
            // The tooltip's text.
            readonly property string tooltip: "Simpan"
            Accessible.name: tooltip
            AppToolTip {
                visible: saveArea.containsMouse
                text: saveTop.tooltip
                delay: 500
            }
            AppIcon {
                anchors.centerIn: parent
                codePoint: Icons.check
                size: 22
                color: Theme.colors.primary
            }
            MouseArea {
                id: saveArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: ctl.save()
            }
        }
    }

    Flickable {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.bottom
        anchors.bottom: numpad.visible ? numpad.top : parent.bottom
        contentHeight: cards.y + cards.implicitHeight + page.bodyBottomGap
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: cards
            x: 20
            y: 8
            width: Math.min(body.width - 40, 640)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            Rectangle {
                id: amountCard
                objectName: "editAmountCard"
                width: parent.width
                height: 104
                radius: 20
                color: Theme.alpha(Theme.colors.border, 0.3)
                border.width: 1
                border.color: Theme.colors.border
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 6
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "NOMINAL TRANSAKSI"
                        size: 10
                        weight: Font.Bold
                        font.letterSpacing: 1.5
                        role: "textSecondary"
                    }
                    AppText {
                        objectName: "editAmount"
                        width: parent.width
                        height: 48
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: ctl.amountDisplay
                        size: 36
                        weight: Font.Bold
                        font.letterSpacing: -1
                        role: ctl.isExpense ? "textPrimary" : "income"
                        // Shrinks to fit the card, never grows.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                    }
                }
            }

            Rectangle {
                objectName: "editDetailsCard"
                width: parent.width
                height: details.implicitHeight
                radius: 20
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.border

                Column {
                    id: details
                    width: parent.width

                    Item {
                        id: typeSection
                        width: parent.width
                        height: 76
                        TransactionTypeSwitch {
                            objectName: "editTypeSwitch"
                            anchors.centerIn: parent
                            width: parent.width - 32
                            fillOpacity: 0.6
                            labelSize: 13
                            isExpense: ctl.isExpense
                            onSelected: (expense) => ctl.selectType(expense)
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.colors.border
                    }
                    Item {
                        id: categoryRow
                        objectName: "editCategoryRow"
                        width: parent.width
                        height: 72
                        Rectangle {
                            id: circle
                            objectName: "editCategoryCircle"
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            radius: 20
                            color: Theme.alpha(ctl.circleColorRole !== "" ? Theme.colors[ctl.circleColorRole]
                                                                          : ctl.circleColor, 0.12)
                            AppIcon {
                                objectName: "editCategoryIcon"
                                anchors.centerIn: parent
                                codePoint: ctl.categoryGlyph
                                size: 16
                                color: ctl.categoryColorRole !== "" ? Theme.colors[ctl.categoryColorRole]
                                                                    : Theme.markOn(ctl.categoryColor, Theme.colors.surface)
                            }
                        }
                        Column {
                            anchors.left: circle.right
                            anchors.leftMargin: 12
                            anchors.right: chevron.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            AppText {
                                text: "KATEGORI"
                                size: 10
                                weight: Font.Bold
                                font.letterSpacing: 0.8
                                role: "textSecondary"
                            }
                            AppText {
                                objectName: "editCategoryName"
                                width: parent.width
                                text: ctl.selectedCategory
                                size: 14
                                weight: Font.Bold
                                elide: Text.ElideRight
                            }
                        }
                        AppIcon {
                            id: chevron
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: Icons.chevronRight
                            size: 16
                            color: Theme.colors.textSecondary
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: InputHubNavigation.openCategoryPicker(ctl.isExpense, ctl.selectedCategory,
                                                                             function (name, glyph) {
                                                                                 if (page && ctl)
                                                                                     ctl.pickCategory(name)
                                                                             })
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.colors.border
                    }
                    Column {
                        id: noteSection
                        width: parent.width
                        padding: 16
                        spacing: 8
                        Row {
                            id: noteCaption
                            spacing: 6
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                codePoint: Icons.stickyNote
                                size: 14
                                color: Theme.colors.textSecondary
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "CATATAN"
                                size: 10
                                weight: Font.Bold
                                font.letterSpacing: 0.8
                                role: "textSecondary"
                            }
                        }
                        Rectangle {
                            objectName: "editNoteBox"
                            readonly property bool isTextFieldBox: true
                            // At least two lines; it grows with the note
                            // while the body has room for it above the
                            // keypad, then the note scrolls inside it.
                            readonly property real minHeight: noteField.font.pixelSize * 2.6 + 24
                            width: parent.width - 32
                            height: Math.max(minHeight, Math.min(noteField.contentHeight + 24,
                                                                 body.height - page.noteSurroundHeight))
                            radius: 12
                            color: Theme.alpha(Theme.colors.border, 0.5)
                            border.width: noteField.activeFocus ? 1.5 : 0
                            border.color: Theme.alpha(Theme.colors.primary, 0.5)
                            Flickable {
                                id: noteScroll
                                objectName: "editNoteScroll"
                                anchors.fill: parent
                                anchors.margins: 12
                                contentWidth: width
                                contentHeight: noteField.contentHeight
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                function ensureVisible(r) {
                                    contentY = WidgetRules.caretFollowingContentY(contentY, height, r.y, r.height)
                                }
                                TextEdit {
                                    id: noteField
                                    objectName: "editNoteField"
                                    width: noteScroll.width
                                    height: Math.max(contentHeight, noteScroll.height)
                                    text: ctl.note
                                    // The backend refuses a longer note, and the row would never sync.
                                    onTextChanged: {
                                        TextLimits.clamp(noteField, TextLimits.noteLength)
                                        ctl.note = text
                                    }
                                    // The caret stays in view, so a pasted note shows where it stopped.
                                    onCursorRectangleChanged: noteScroll.ensureVisible(cursorRectangle)
                                    textFormat: TextEdit.PlainText
                                    wrapMode: TextEdit.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    color: Theme.colors.textPrimary
                                    selectByMouse: true
                                    selectionColor: Theme.alpha(Theme.colors.primary, 0.3)
                                    AppText {
                                        visible: noteField.text.length === 0
                                        text: "Tambahkan catatan..."
                                        size: 14
                                        role: "textSecondary"
                                        roleOpacity: 0.4
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The keypad gives way to the on-screen keyboard while the note is edited.
    CustomNumpad {
        id: numpad
        visible: !KeyboardInset.open
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        onNumberTapped: (key) => ctl.tapKey(key)
        onDeleteTapped: ctl.deleteKey()
        onSaveTapped: ctl.save()
    }
}
