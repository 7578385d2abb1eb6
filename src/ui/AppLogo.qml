import QtQuick

// The application logo, cover-fitted into a square with rounded corners.
Canvas {
    id: root
    property real size: 96
    property real radius: 24
    readonly property url source: "qrc:/Stockmere/assets/images/app_logo.png"

    width: size
    height: size
    Component.onCompleted: loadImage(source)
    onImageLoaded: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const r = Math.min(radius, size / 2)
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, r, r)
        ctx.clip()
        if (isImageLoaded(source))
            ctx.drawImage(source, 0, 0, width, height)
    }
}
