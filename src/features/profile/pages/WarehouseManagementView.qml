import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "仓库管理": the current warehouse, the stock of all ten, and their tiles.
ProfileFeaturePage {
    id: root
    objectName: "warehouseManagementView"
    icon: "store"
    label: "仓库管理"

    actions: [
        WarehouseBadge {
            label: "当前仓库"
            value: WarehouseModel.activeName
        },
        WarehouseBadge {
            label: "库存合计"
            value: tiles.controller.loaded ? Number(tiles.controller.totalSum).toFixed(2) : "…"
        }
    ]

    WarehouseTileList {
        id: tiles
        anchors.fill: parent
        columns: 2
    }

    component WarehouseBadge: Rectangle {
        id: badge
        property string label
        property string value
        radius: 14
        implicitWidth: badgeRow.implicitWidth + 24
        implicitHeight: 30
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
        RowLayout {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 6
            Text { text: badge.label; color: AppTheme.secondaryText; font.pixelSize: 13 }
            Text { text: badge.value; color: AppTheme.primary; font.pixelSize: 14; font.bold: true }
        }
    }
}
