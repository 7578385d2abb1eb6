import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The goods kinds as tiles: a tap returns that kind, "确定" the current one,
// "取消" and Esc nothing. Kinds are added, renamed (double tap), deleted when
// no goods use them, and rearranged by a long press and drop while no search
// text is entered; every change goes to `saveKinds(list)` at once, so it
// stays even when the sheet is then cancelled.
BottomSheet {
    id: root
    objectName: "goodsKindSheet"
    property var kinds: []
    // Kind → number of goods of that kind.
    property var kindUsage: ({})
    property string currentKind
    property var saveKinds
    signal picked(string kind)

    readonly property alias kindList: kindModel
    property int renamePosition: -1
    // A tile is being dragged.
    property bool dragging: false

    heightRatio: 0.74

    GoodsKindListModel {
        id: kindModel
        onEdited: (list) => {
            if (root.saveKinds)
                root.saveKinds(list)
        }
    }

    function choose(kind) {
        root.close()
        root.picked(kind)
    }

    function askRename(position, kind) {
        root.renamePosition = position
        renameDialog.initialValue = kind
        renameDialog.open()
    }

    function deleteKind(position) {
        const refusal = kindModel.remove(position)
        if (refusal.length > 0)
            AppToast.show(refusal)
    }

    onAboutToShow: {
        searchField.text = ""
        kindModel.load(root.kinds ? root.kinds : [], root.kindUsage ? root.kindUsage : {})
    }

    contentItem: ColumnLayout {
        spacing: 0
        // Enter confirms also while no field has the focus.
        focus: true
        Keys.onReturnPressed: root.choose(root.currentKind)
        Keys.onEnterPressed: root.choose(root.currentKind)
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Button {
                objectName: "kindCancel"
                flat: true
                font.capitalization: Font.MixedCase
                font.pixelSize: 15
                text: "取消"
                Material.foreground: AppTheme.secondaryText
                onClicked: root.close()
            }
            Text {
                Layout.fillWidth: true
                text: "商品种类"
                color: AppTheme.text
                font.pixelSize: 17
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                objectName: "kindConfirm"
                flat: true
                font.capitalization: Font.MixedCase
                font.pixelSize: 15
                text: "确定"
                Material.foreground: AppTheme.primary
                onClicked: root.choose(root.currentKind)
            }
        }
        TextField {
            id: searchField
            objectName: "kindSearchField"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: "搜索商品种类"
            leftPadding: 40
            rightPadding: 40
            selectByMouse: true
            font.pixelSize: 15
            // Enter goes on to the sheet's own key handler: the field lets it through.
            onTextChanged: kindModel.searchText = text
            AppIcon {
                name: "search"
                size: 20
                color: AppTheme.secondaryText
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
            }
            ToolButton {
                objectName: "kindSearchClear"
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "cancel"; size: 20; color: AppTheme.secondaryText }
                onClicked: searchField.clear()
            }
        }
        GridView {
            id: grid
            objectName: "kindGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 10
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            clip: true
            cellWidth: width / 3
            cellHeight: Math.round(cellWidth / 2.35)
            boundsBehavior: Flickable.StopAtBounds
            model: kindModel
            // A tile being dragged keeps the pointer; the grid does not scroll under it.
            interactive: !root.dragging
            ScrollBar.vertical: ScrollBar {}
            delegate: KindTile {}
        }
        AppButton {
            objectName: "kindAdd"
            Layout.fillWidth: true
            Layout.margins: 16
            text: "新增商品种类"
            onClicked: addDialog.open()
        }

        TextInputDialog {
            id: addDialog
            objectName: "addKindDialog"
            parent: Overlay.overlay
            title: "新增商品种类"
            hint: "请输入商品种类名称"
            onSubmitted: (text) => kindModel.add(text)
        }
        TextInputDialog {
            id: renameDialog
            objectName: "renameKindDialog"
            parent: Overlay.overlay
            title: "编辑商品种类"
            onSubmitted: (text) => kindModel.rename(root.renamePosition, text)
        }
    }

    component KindTile: Item {
        id: cell
        required property string kind
        required property int position
        required property bool deletable
        readonly property bool current: kind === root.currentKind
        objectName: "kindTile_" + kind
        width: grid.cellWidth
        height: grid.cellHeight

        DropArea {
            id: dropArea
            anchors.fill: parent
            // Deferred: the drop rebuilds the tiles, this one included.
            onDropped: (drop) => Qt.callLater(kindModel.moveBefore, drop.source.position, cell.position)
        }

        Rectangle {
            id: tile
            width: cell.width - 10
            height: cell.height - 10
            x: 5
            y: 5
            radius: 10
            color: cell.current ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                                : (AppTheme.isDark ? "#1C1E22" : "#F4F6F9")
            border.width: dropArea.containsDrag && !tileArea.held ? 2 : 1
            border.color: cell.current || dropArea.containsDrag ? AppTheme.primary : AppTheme.cardBorder
            opacity: tileArea.held ? 0.9 : 1
            scale: tileArea.held ? 1.04 : 1

            Drag.active: tileArea.held
            Drag.source: cell
            Drag.hotSpot.x: width / 2
            Drag.hotSpot.y: height / 2

            states: State {
                when: tileArea.held
                // Above every other tile while it moves.
                ParentChange { target: tile; parent: grid }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: cell.deletable ? 26 : 10
                spacing: 6
                AppIcon {
                    name: cell.current ? "check_circle" : "drag_indicator"
                    size: 18
                    color: cell.current ? AppTheme.primary : AppTheme.secondaryText
                }
                Text {
                    Layout.fillWidth: true
                    text: cell.kind
                    color: cell.current ? AppTheme.primary : AppTheme.text
                    font.pixelSize: 15
                    font.bold: cell.current
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            MouseArea {
                id: tileArea
                property bool held: false
                anchors.fill: parent
                pressAndHoldInterval: 500
                drag.target: held ? tile : undefined
                drag.smoothed: false
                onPressAndHold: {
                    if (kindModel.canRearrange) {
                        held = true
                        root.dragging = true
                    }
                }
                onReleased: {
                    if (held) {
                        tile.Drag.drop()
                        held = false
                        root.dragging = false
                    }
                }
                onCanceled: {
                    held = false
                    root.dragging = false
                }
                // A single tap waits out the double-tap interval, so a double tap only renames.
                onClicked: if (!held) tapTimer.restart()
                onDoubleClicked: {
                    tapTimer.stop()
                    root.askRename(cell.position, cell.kind)
                }
            }
            Timer {
                id: tapTimer
                interval: Qt.styleHints.mouseDoubleClickInterval
                onTriggered: root.choose(cell.kind)
            }

            ToolButton {
                objectName: "kindDelete_" + cell.kind
                visible: cell.deletable && !tileArea.held
                anchors.right: parent.right
                anchors.top: parent.top
                width: 28
                height: 28
                padding: 0
                topInset: 0
                bottomInset: 0
                contentItem: AppIcon { name: "close"; size: 16; color: AppTheme.secondaryText }
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: "删除商品种类"
                onClicked: root.deleteKind(cell.position)
            }
        }
    }
}
