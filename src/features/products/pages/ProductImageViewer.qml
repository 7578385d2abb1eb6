import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The gallery's images full screen on black, one page each, zoomable by
// pinch, wheel or double tap; the close button at the top right and the
// position when there is more than one image.
Popup {
    id: root
    objectName: "productImageViewer"
    property var urls: []
    readonly property int current: pages.currentIndex

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    function openAt(list, index) {
        root.urls = list
        root.open()
        pages.positionViewAtIndex(index, ListView.Beginning)
        pages.currentIndex = index
    }

    background: Rectangle { color: "black" }

    contentItem: Item {
        focus: true
        Keys.onLeftPressed: pages.decrementCurrentIndex()
        Keys.onRightPressed: pages.incrementCurrentIndex()

        ListView {
            id: pages
            objectName: "viewerPages"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 200
            boundsBehavior: Flickable.StopAtBounds
            model: root.urls
            interactive: currentItem ? !currentItem.zoomed : true
            delegate: Flickable {
                id: page
                required property string modelData
                required property int index
                readonly property bool zoomed: picture.scale > 1.01
                width: pages.width
                height: pages.height
                clip: true
                contentWidth: Math.max(width, picture.width * picture.scale)
                contentHeight: Math.max(height, picture.height * picture.scale)
                interactive: zoomed
                boundsBehavior: Flickable.StopAtBounds

                function zoomTo(factor) {
                    picture.scale = Math.max(1, Math.min(5, factor))
                    if (!page.zoomed)
                        page.contentX = page.contentY = 0
                }

                Image {
                    id: picture
                    objectName: "viewerImage"
                    width: page.width
                    height: page.height
                    x: (page.contentWidth - width) / 2
                    y: (page.contentHeight - height) / 2
                    transformOrigin: Item.Center
                    source: GoodsPictures.sourceFor(page.modelData)
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 2048
                    asynchronous: true
                }
                AppSpinner {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    color: "white"
                    running: picture.status === Image.Loading
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: picture.status === Image.Error
                    name: "broken_image"
                    size: 64
                    color: "#9E9E9E"
                }
                PinchArea {
                    anchors.fill: parent
                    property real startScale: 1
                    onPinchStarted: startScale = picture.scale
                    onPinchUpdated: (pinch) => page.zoomTo(startScale * pinch.scale)
                    MouseArea {
                        anchors.fill: parent
                        onDoubleClicked: page.zoomTo(page.zoomed ? 1 : 2.5)
                        onWheel: (wheel) => page.zoomTo(picture.scale * (wheel.angleDelta.y > 0 ? 1.2 : 1 / 1.2))
                    }
                }
            }
        }

        Text {
            objectName: "viewerPosition"
            visible: root.urls.length > 1
            anchors.top: parent.top
            anchors.topMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            text: (root.current + 1) + " / " + root.urls.length
            color: "white"
            font.pixelSize: 16
            font.bold: true
        }
        RoundButton {
            objectName: "viewerClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 16
            flat: true
            contentItem: AppIcon { name: "close"; size: 28; color: "white" }
            background: Rectangle { radius: 24; implicitWidth: 48; implicitHeight: 48; color: Qt.rgba(1, 1, 1, 0.16) }
            onClicked: root.close()
        }
    }
}
