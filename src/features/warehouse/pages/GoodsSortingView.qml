import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "商品排序": the kinds of warehouse 1 and the goods of the chosen kind, each
// reordered by dragging its handle and written when saved.
ProfileFeaturePage {
    id: root
    objectName: "goodsSortingView"
    readonly property alias controller: sorting
    embedded: true
    icon: "sort"
    label: "商品排序"
    note: "拖拽调整商品顺序"

    GoodsSortingController {
        id: sorting
        objectName: "goodsSortingController"
        database: AppDatabase
        onFinished: (message) => AppToast.show(message)
        Component.onCompleted: load()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 16

        SortCard {
            Layout.preferredWidth: 340
            Layout.fillHeight: true
            title: "商品种类"
            hint: "拖动排序"
            saveName: "sortKindsSave"
            canSave: sorting.kindOrderChanged && !sorting.saving
            onSave: sorting.saveKinds()

            ListView {
                id: kindList
                objectName: "sortKindList"
                anchors.fill: parent
                clip: true
                model: sorting.kinds
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: DragRow {
                    id: kindRow
                    required property string kind
                    required property string label
                    required property string countText
                    objectName: "sortKind_" + index
                    selected: sorting.hasSelection && sorting.selectedKind === kind
                    primaryText: label
                    secondaryText: countText
                    onTapped: sorting.selectKind(index)
                    onDropped: (from, gap) => sorting.moveKind(from, gap)
                }
            }
            Text {
                anchors.centerIn: parent
                visible: !sorting.loadingKinds && kindList.count === 0
                text: "暂无种类"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            AppSpinner { anchors.centerIn: parent; running: sorting.loadingKinds }
        }

        SortCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: sorting.hasSelection ? "「" + sorting.selectedLabel + "」商品" : "商品排序"
            hint: sorting.hasSelection ? "拖动排序" : "选择左侧种类后拖动商品排序"
            saveName: "sortGoodsSave"
            canSave: sorting.hasSelection && sorting.goodsOrderChanged && !sorting.saving
            onSave: sorting.saveGoods()

            ListView {
                id: goodsList
                objectName: "sortGoodsList"
                anchors.fill: parent
                clip: true
                visible: sorting.hasSelection
                model: sorting.goods
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: DragRow {
                    required property string goodsName
                    required property int position
                    required property string stockText
                    objectName: "sortGoods_" + index
                    leading: String(position)
                    primaryText: goodsName
                    secondaryText: stockText
                    onDropped: (from, gap) => sorting.moveGoods(from, gap)
                }
            }
            Text {
                objectName: "sortGoodsEmpty"
                anchors.centerIn: parent
                visible: !sorting.loadingGoods && (!sorting.hasSelection || goodsList.count === 0)
                text: sorting.hasSelection ? "该种类暂无商品" : "请选择左侧商品种类"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            AppSpinner { anchors.centerIn: parent; running: sorting.loadingGoods }
        }
    }

    // A card with a title, a hint, a save button and a list below.
    component SortCard: AppCard {
        id: card
        property string title
        property string hint
        property string saveName
        property bool canSave: false
        default property alias content: body.data
        signal save()

        RowLayout {
            id: head
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 8
            Text { text: card.title; color: AppTheme.text; font.pixelSize: 17; font.bold: true; elide: Text.ElideRight; Layout.maximumWidth: card.width - 200 }
            Text { text: card.hint; color: AppTheme.secondaryText; font.pixelSize: 12; Layout.fillWidth: true; elide: Text.ElideRight }
            AppButton {
                objectName: card.saveName
                text: "保存"
                enabled: card.canSave
                onClicked: card.save()
            }
        }
        Item {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: head.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 12
        }
    }

    // A row that moves by dragging its handle; a drop reports the row and the
    // gap it went into, counted before the row left its place.
    component DragRow: Item {
        id: slot
        required property int index
        property string leading
        property string primaryText
        property string secondaryText
        property bool selected: false
        readonly property int rowHeight: 60
        signal tapped()
        signal dropped(int from, int gap)

        width: ListView.view.width - 12
        height: slot.rowHeight
        z: handle.drag.active ? 2 : 1

        Rectangle {
            id: face
            width: slot.width
            height: slot.rowHeight - 6
            radius: 8
            color: slot.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                 : (AppTheme.isDark ? "#1C1E22" : "#F4F6F9")
            border.width: handle.drag.active || slot.selected ? 1 : 0
            border.color: AppTheme.primary
            opacity: handle.drag.active ? 0.9 : 1

            MouseArea {
                anchors.fill: parent
                onClicked: slot.tapped()
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                spacing: 10
                Rectangle {
                    visible: slot.leading.length > 0
                    implicitWidth: 28
                    implicitHeight: 28
                    radius: 14
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                    Text {
                        anchors.centerIn: parent
                        text: slot.leading
                        color: AppTheme.primary
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: slot.primaryText
                    color: slot.selected ? AppTheme.primary : AppTheme.text
                    font.pixelSize: 15
                    font.weight: slot.selected ? Font.Bold : Font.Medium
                    elide: Text.ElideRight
                }
                Text {
                    text: slot.secondaryText
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                }
                Item {
                    implicitWidth: 40
                    implicitHeight: 40
                    AppIcon {
                        anchors.centerIn: parent
                        name: "drag_indicator"
                        color: AppTheme.secondaryText
                    }
                    MouseArea {
                        id: handle
                        objectName: slot.objectName + "_handle"
                        anchors.fill: parent
                        cursorShape: Qt.SizeVerCursor
                        preventStealing: true
                        drag.target: face
                        drag.axis: Drag.YAxis
                        drag.minimumY: -slot.index * slot.rowHeight
                        drag.maximumY: (slot.ListView.view.count - 1 - slot.index) * slot.rowHeight
                        onReleased: {
                            const shift = Math.round(face.y / slot.rowHeight)
                            face.y = 0
                            if (shift !== 0)
                                slot.dropped(slot.index, shift > 0 ? slot.index + shift + 1 : slot.index + shift)
                        }
                    }
                }
            }
        }
    }
}
