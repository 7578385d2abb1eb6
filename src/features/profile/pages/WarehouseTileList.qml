import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The ten warehouse tiles with switching, renaming and clearing; used by the
// warehouse management view and the dashboard's warehouse switcher.
Item {
    id: root
    property int columns: 2
    readonly property alias controller: list

    WarehouseListController {
        id: list
        database: AppDatabase
        warehouseModel: WarehouseModel
        guard: operationGuard
        onMessage: (text) => AppToast.show(text)
    }
    OperationGuard {
        id: operationGuard
        store: OperationPasswordStore
        active: root.visible
    }
    PasswordPromptDialog {
        objectName: "operationPasswordPrompt"
        guard: operationGuard
    }

    // After the first frame, so the spinner shows while the totals are read.
    Component.onCompleted: Qt.callLater(list.reload)

    property int pendingId: 0

    TextInputDialog {
        id: renameDialog
        objectName: "renameWarehouseDialog"
        title: "重命名仓库"
        label: "仓库名"
        hint: "请输入新名称"
        onSubmitted: (text) => {
            if (text.length > 0)
                list.rename(root.pendingId, text)
        }
    }
    AppConfirmDialog {
        id: clearDialog
        objectName: "clearWarehouseDialog"
        title: "清空仓库"
        message: "「" + WarehouseModel.nameOf(root.pendingId) + "」清空后会删除该仓库下的所有数据，请谨慎操作！\n此操作不可逆，不建议清空。"
        cancelText: "取消"
        confirmText: "下一步"
        destructive: true
        onConfirmed: {
            confirmNameDialog.hint = "请输入「" + WarehouseModel.nameOf(root.pendingId) + "」以确认清空"
            confirmNameDialog.open()
        }
    }
    TextInputDialog {
        id: confirmNameDialog
        objectName: "confirmClearDialog"
        title: "再次确认"
        label: "仓库名"
        onSubmitted: (text) => list.clearWarehouse(root.pendingId, text)
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: !list.loaded
    }

    GridView {
        id: grid
        objectName: "warehouseTiles"
        anchors.fill: parent
        visible: list.loaded
        clip: true
        cellWidth: width / root.columns
        cellHeight: 104
        model: list.tiles
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: cell
            required property int warehouseId
            required property string name
            required property real total
            required property bool current
            width: grid.cellWidth
            height: grid.cellHeight
            WarehouseTile {
                anchors.fill: parent
                anchors.rightMargin: 12
                anchors.bottomMargin: 12
                warehouseId: cell.warehouseId
                name: cell.name
                total: cell.total
                current: cell.current
                loaded: list.loaded
                onSwitchClicked: list.switchTo(cell.warehouseId)
                onRenameClicked: {
                    root.pendingId = cell.warehouseId
                    renameDialog.initialValue = cell.name
                    renameDialog.open()
                }
                onClearClicked: {
                    root.pendingId = cell.warehouseId
                    clearDialog.open()
                }
            }
        }
    }
}
