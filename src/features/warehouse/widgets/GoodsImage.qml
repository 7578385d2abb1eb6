import QtQuick
import Stockmere

// A goods' picture, decoded small; without one, the first letter of its
// name on a tint of its kind.
Rectangle {
    id: root
    property string imageUrl
    property string kind
    property string name
    property int decodeSize: 200

    readonly property string source: {
        const url = root.imageUrl.trim()
        if (url.length === 0)
            return ""
        if (url.startsWith("/"))
            return "file://" + url
        return url
    }
    readonly property color tint: Qt.hsla((Math.abs(root.hash(root.kind)) % 360) / 360, 0.55, 0.55, 1)

    function hash(text) {
        let h = 0
        for (let i = 0; i < text.length; ++i)
            h = (h * 31 + text.charCodeAt(i)) | 0
        return h
    }

    radius: 10
    color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.16)
    clip: true

    Text {
        anchors.centerIn: parent
        visible: picture.status !== Image.Ready
        text: root.name.length > 0 ? root.name.charAt(0) : "?"
        color: root.tint
        font.pixelSize: Math.min(root.width, root.height) * 0.38
        font.bold: true
    }
    Image {
        id: picture
        anchors.fill: parent
        source: root.source
        sourceSize.width: root.decodeSize
        sourceSize.height: root.decodeSize
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }
}
