pragma ComponentBehavior: Bound
import QtQuick
import Fenvaro

// "Kategori Baru": type, name (at most 15), one of eight colours and one
// glyph. Validates only on "Simpan Kategori", then closes its sheet with
// { name, isExpense, iconName, color }; a dismissal answers nothing.
Rectangle {
    id: sheet
    objectName: "addCategorySheet"
    property bool isExpense: true
    property color chosenColor: rules.initialColor
    property string chosenIcon: rules.initialIcon
    property string nameError: ""
    readonly property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type
    readonly property int columns: rules.iconColumns(grid.width - 12)

    implicitHeight: Math.min(Window.height * 0.85, content.implicitHeight + 24 + 16 + keyboardInset)
    color: Theme.colors.surface
    radius: 24
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 24
        color: sheet.color
    }

    CategoryManagementController { id: rules }

    function save() {
        nameError = rules.validateName(nameInput.text, isExpense)
        if (nameError !== "")
            return
        Navigator.close(sheet, {
            "name": nameInput.text.trim(),
            "isExpense": isExpense,
            "iconName": chosenIcon,
            "color": chosenColor
        })
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 24
        anchors.bottomMargin: 16 + sheet.keyboardInset
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width

            Item {
                width: parent.width
                height: 40
                // The title keeps clear of the type switch, shrinking on a
                // narrow sheet.
                AppText {
                    anchors.left: parent.left
                    anchors.right: typeSwitch.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Kategori Baru"
                    size: 20
                    weight: Font.Bold
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    id: typeSwitch
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: typeRow.implicitWidth + 8
                    height: 36
                    radius: 12
                    color: Theme.colors.border
                    Row {
                        id: typeRow
                        anchors.centerIn: parent
                        Repeater {
                            model: [{ "label": "Keluar", "expense": true }, { "label": "Masuk", "expense": false }]
                            delegate: Rectangle {
                                id: part
                                required property var modelData
                                readonly property bool chosen: sheet.isExpense === modelData.expense
                                readonly property color tone: modelData.expense ? Theme.colors.expense : Theme.colors.income
                                objectName: modelData.expense ? "typeExpense" : "typeIncome"
                                width: label.implicitWidth + 28
                                height: 28
                                radius: 9
                                color: chosen ? Theme.alpha(tone, 0.12) : "transparent"
                                AppText {
                                    id: label
                                    anchors.centerIn: parent
                                    text: part.modelData.label
                                    size: 13
                                    weight: Font.DemiBold
                                    color: part.chosen ? part.tone : Theme.colors.textSecondary
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: sheet.isExpense = part.modelData.expense
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
            Rectangle {
                readonly property bool isTextFieldBox: true
                width: parent.width
                height: 52
                radius: 14
                color: Theme.colors.border
                AppIcon {
                    id: tagIcon
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: Icons.tag
                    size: 20
                    color: sheet.chosenColor
                }
                TextInput {
                    id: nameInput
                    objectName: "categoryNameField"
                    anchors.left: tagIcon.right
                    anchors.leftMargin: 12
                    anchors.right: counter.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    maximumLength: rules.maxNameLength
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    color: Theme.colors.textPrimary
                    selectionColor: Theme.alpha(Theme.colors.primary, 0.3)
                    clip: true
                    onAccepted: sheet.save()
                    AppText {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: nameInput.text.length === 0
                        text: "Nama Kategori (maks 15 huruf)"
                        size: 15
                        role: "textSecondary"
                        roleOpacity: 0.7
                        elide: Text.ElideRight
                    }
                }
                AppText {
                    id: counter
                    objectName: "categoryNameCounter"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: nameInput.text.length + "/" + rules.maxNameLength
                    size: 12
                    role: "textSecondary"
                }
            }
            AppText {
                objectName: "categoryNameError"
                visible: sheet.nameError !== ""
                topPadding: 6
                leftPadding: 12
                width: parent.width
                wrapMode: Text.Wrap
                text: sheet.nameError
                size: 12
                role: "expense"
            }
            Item { width: 1; height: 20 }
            AppText {
                text: "PILIH WARNA"
                size: 12
                weight: Font.Bold
                role: "textSecondary"
                font.letterSpacing: 0.5
            }
            Item { width: 1; height: 12 }
            Flickable {
                width: parent.width
                height: 36
                contentWidth: swatches.width
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: swatches
                    y: 5
                    spacing: 12
                    leftPadding: 4
                    rightPadding: 4
                    Repeater {
                        model: rules.colors
                        delegate: OvalColorSwatch {
                            required property color modelData
                            required property int index
                            objectName: "colorSwatch_" + index
                            width: 46
                            height: 26
                            color: modelData
                            isSelected: Qt.colorEqual(sheet.chosenColor, modelData)
                            onTapped: sheet.chosenColor = modelData
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
            AppText {
                text: "PILIH IKON"
                size: 12
                weight: Font.Bold
                role: "textSecondary"
                font.letterSpacing: 0.5
            }
            Item { width: 1; height: 12 }
            Rectangle {
                width: parent.width
                height: 124
                radius: 16
                color: Theme.alpha(Theme.colors.border, 0.5)
                GridView {
                    id: grid
                    objectName: "iconGrid"
                    // The last column's gap lies past the right inner margin.
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.topMargin: 12
                    anchors.bottomMargin: 12
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    readonly property real cell: (width - 12 - (sheet.columns - 1) * 12) / sheet.columns
                    cellWidth: width / sheet.columns
                    cellHeight: 52
                    model: rules.iconKeys
                    delegate: Item {
                        id: cell
                        required property string modelData
                        readonly property bool chosen: sheet.chosenIcon === modelData
                        objectName: "iconCell_" + modelData
                        width: grid.cell
                        height: 40
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: cell.chosen ? Theme.alpha(sheet.chosenColor, 0.15) : "transparent"
                            border.width: cell.chosen ? 1.5 : 0
                            border.color: sheet.chosenColor
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            iconKey: cell.modelData
                            size: 20
                            color: cell.chosen ? sheet.chosenColor : Theme.colors.textSecondary
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sheet.chosenIcon = cell.modelData
                        }
                    }
                }
            }
            Item { width: 1; height: 24 }
            Rectangle {
                objectName: "saveCategoryButton"
                width: parent.width
                height: 48
                radius: 14
                color: Theme.colors.primary
                AppText {
                    anchors.centerIn: parent
                    text: "Simpan Kategori"
                    size: 15
                    weight: Font.Bold
                    color: Theme.onPrimary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheet.save()
                }
            }
        }
    }
}
