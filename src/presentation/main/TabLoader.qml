import QtQuick

// One tab of the main layout, compiled from its address only when first
// needed: at once when it is selected, else once `wanted` holds, and then
// built across frames (selecting it meanwhile finishes it at once). Once
// built it stays, shown only while selected.
Loader {
    id: tab
    property bool selected: false
    property bool wanted: false
    // The built page's object name.
    property string pageName
    property url address
    readonly property bool built: _page !== null
    property Component _page: null

    anchors.fill: parent
    visible: selected
    active: selected || wanted || built
    asynchronous: !selected
    onActiveChanged: {
        if (active && !_page)
            _page = Qt.createComponent(address)
    }
    sourceComponent: _page
    onLoaded: item.objectName = pageName
}
