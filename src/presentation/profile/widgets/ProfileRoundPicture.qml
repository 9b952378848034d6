import QtQuick
import Fenvaro

// The picture at `url` cut round, shown once loaded: the profile tab's
// avatar (`host` is the tab page) and the side bar's.
Item {
    id: root
    property Item host
    property string url
    readonly property bool ready: image.status === Image.Ready
    readonly property bool failed: image.status === Image.Error
    Image {
        id: image
        anchors.fill: parent
        visible: false
        source: root.url
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Loader {
        anchors.fill: parent
        active: root.url !== ""
        visible: root.ready
        Component.onCompleted: setSource(Qt.resolvedUrl("ProfileRoundCut.qml"), { "source": image })
    }
}
