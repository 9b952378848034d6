import QtQuick

// A picture cut round: `source` (an Image, loaded) fills the circle as its
// PreserveAspectCrop would fill the square. Painted with the processor
// rather than a shader, so every scene graph backend shows it.
Canvas {
    id: cut
    objectName: "avatarRoundCut"
    property Image source
    readonly property string url: source ? String(source.source) : ""
    readonly property size pictureSize: source ? Qt.size(source.implicitWidth, source.implicitHeight) : Qt.size(0, 0)
    onUrlChanged: if (available && url !== "") loadImage(url)
    onAvailableChanged: if (available && url !== "") loadImage(url)
    onImageLoaded: requestPaint()
    onPictureSizeChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const g = getContext("2d")
        g.reset()
        const sw = pictureSize.width
        const sh = pictureSize.height
        if (!isImageLoaded(url) || sw <= 0 || sh <= 0 || width <= 0 || height <= 0)
            return
        const k = Math.max(width / sw, height / sh)
        g.beginPath()
        g.ellipse(0, 0, width, height)
        g.clip()
        g.drawImage(url, (width - sw * k) / 2, (height - sh * k) / 2, sw * k, sh * k)
    }
}
