import QtQuick
import Stockmere
import Stockmere.State

// A goods' picture: a network address loaded at the cache width (with a small
// ring while it loads), any other address read as a local file; without one,
// or when it fails, the shop's icon file for the goods, else a picture symbol.
Rectangle {
    id: root
    property string imageUrl
    // "cover" fills and crops, "contain" shows the whole picture.
    property string fit: "cover"
    property string goodsKind
    property string goodsName
    property int cacheWidth: 200

    readonly property string address: root.imageUrl.trim()
    readonly property bool remote: root.address.startsWith("http")
    readonly property string fallback: root.goodsKind.length > 0 || root.goodsName.length > 0
                                       ? (GoodsPictures.generation, GoodsPictures.iconFor(root.goodsKind, root.goodsName)) : ""
    readonly property bool showingIcon: root.address.length === 0 || picture.status === Image.Error
    readonly property bool ready: (root.showingIcon ? icon.status : picture.status) === Image.Ready

    radius: 10
    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
    clip: true

    Image {
        id: picture
        objectName: "goodsPicture"
        anchors.fill: parent
        visible: !root.showingIcon
        source: GoodsPictures.sourceFor(root.address)
        sourceSize.width: root.cacheWidth
        fillMode: root.fit === "contain" ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }
    Image {
        id: icon
        objectName: "goodsIcon"
        anchors.fill: parent
        visible: root.showingIcon && root.fallback.length > 0
        source: root.showingIcon ? root.fallback : ""
        sourceSize.width: root.cacheWidth
        fillMode: root.fit === "contain" ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }
    AppIcon {
        objectName: "goodsPlaceholder"
        anchors.centerIn: parent
        visible: !root.ready && !(root.remote && picture.status === Image.Loading)
        name: "image"
        size: 42
        color: AppTheme.secondaryText
    }
    AppSpinner {
        anchors.centerIn: parent
        width: 22
        height: 22
        running: root.remote && picture.status === Image.Loading
    }
}
