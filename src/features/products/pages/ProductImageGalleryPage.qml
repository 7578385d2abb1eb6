import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The images of one goods: this device's (which can be deleted, after a
// question and the operation password) and the shop's on the server. It ends
// with finished(changed), whichever way it is left. Chinese in both languages.
Popup {
    id: root
    objectName: "productGalleryPage"
    signal finished(bool changed)
    readonly property alias controller: gallery
    readonly property alias viewer: viewer
    property int pendingRemoval: -1

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    function openFor(kind, name) {
        root.open()
        gallery.open(kind, name)
    }

    onClosed: root.finished(gallery.hasChanges)

    ProductGalleryController {
        id: gallery
        objectName: "productGalleryController"
        database: AppDatabase
        pictures: GoodsPictures
        guard: operationGuard
        onToastRequested: (text) => AppToast.show(text)
    }
    OperationGuard {
        id: operationGuard
        store: OperationPasswordStore
        active: root.visible
    }
    PasswordPromptDialog {
        objectName: "galleryPasswordPrompt"
        parent: Overlay.overlay
        guard: operationGuard
    }

    background: Rectangle { color: AppTheme.pageBackground }

    contentItem: ColumnLayout {
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 72
            color: AppTheme.card
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 24
                spacing: 12
                ToolButton {
                    objectName: "galleryBack"
                    contentItem: AppIcon { name: "arrow_back"; size: 24; color: AppTheme.text }
                    onClicked: root.close()
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { text: "商品图片"; color: AppTheme.text; font.pixelSize: 20; font.bold: true }
                    Text {
                        objectName: "gallerySubtitle"
                        Layout.fillWidth: true
                        text: gallery.subtitle
                        color: AppTheme.secondaryText
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                }
                AppButton {
                    objectName: "galleryUpload"
                    text: "本地上传"
                    enabled: !gallery.busy
                    onClicked: chooser.open()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppSpinner {
                anchors.centerIn: parent
                width: 40
                height: 40
                running: gallery.loading
            }
            Text {
                objectName: "galleryEmpty"
                anchors.centerIn: parent
                visible: !gallery.loading && gallery.images.count === 0
                text: "暂无图片，点击「本地上传」添加"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            GridView {
                id: grid
                objectName: "galleryGrid"
                anchors.fill: parent
                anchors.margins: 18
                visible: gallery.images.count > 0
                clip: true
                cellWidth: width / 6
                cellHeight: cellWidth
                model: gallery.images
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    required property int index
                    required property string url
                    required property bool local
                    objectName: "galleryThumb_" + index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    GoodsImageView {
                        anchors.fill: parent
                        anchors.margins: 6
                        imageUrl: url
                        cacheWidth: 300
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: viewer.openAt(gallery.images.urls(), index)
                        }
                    }
                    RoundButton {
                        objectName: "galleryDelete_" + index
                        visible: local
                        enabled: !gallery.busy
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 10
                        padding: 0
                        contentItem: AppIcon { name: "close"; size: 16; color: "white" }
                        background: Rectangle { implicitWidth: 28; implicitHeight: 28; radius: 14; color: Qt.rgba(0, 0, 0, 0.55) }
                        onClicked: { root.pendingRemoval = index; removeQuestion.open() }
                    }
                }
            }
        }
    }

    AppConfirmDialog {
        id: removeQuestion
        objectName: "galleryRemoveQuestion"
        parent: Overlay.overlay
        title: "删除图片"
        message: "确定要删除这张图片吗？"
        cancelText: "取消"
        confirmText: "删除"
        destructive: true
        onConfirmed: gallery.remove(root.pendingRemoval)
    }
    FileDialog {
        id: chooser
        nameFilters: ["图片 (*.jpg *.jpeg *.png *.webp *.heic)"]
        onAccepted: gallery.upload(selectedFile.toString())
    }
    ProductImageViewer {
        id: viewer
    }
}
