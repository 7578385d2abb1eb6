import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// One warehouse: its number, name and total; the current one is tinted.
AppCard {
    id: root
    required property int warehouseId
    required property string name
    required property real total
    required property bool current
    property bool loaded: true
    signal switchClicked()
    signal renameClicked()
    signal clearClicked()

    implicitHeight: 92
    color: root.current ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.isDark ? 0.22 : 0.10)
                        : AppTheme.card
    border.color: root.current ? AppTheme.primary : AppTheme.cardBorder
    border.width: root.current ? 1 : AppTheme.cardBorderWidth

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        Rectangle {
            width: 40
            height: 40
            radius: 20
            color: root.current ? AppTheme.primary : Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
            Text {
                anchors.centerIn: parent
                text: root.warehouseId
                color: root.current ? "#FFFFFF" : AppTheme.primary
                font.pixelSize: 16
                font.bold: true
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: root.name
                color: AppTheme.text
                font.pixelSize: 15
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: "库存总数: " + (root.loaded ? Number(root.total).toFixed(2) : "…")
                color: AppTheme.secondaryText
                font.pixelSize: 13
            }
        }
        Rectangle {
            visible: root.current
            radius: 11
            implicitWidth: chip.implicitWidth + 18
            implicitHeight: 22
            color: AppTheme.primary
            Text {
                id: chip
                anchors.centerIn: parent
                text: "当前仓库"
                color: "#FFFFFF"
                font.pixelSize: 12
            }
        }
        Button {
            visible: !root.current
            objectName: "switchWarehouse" + root.warehouseId
            text: "切换"
            flat: true
            Material.foreground: AppTheme.primary
            onClicked: root.switchClicked()
        }
        ToolButton {
            objectName: "renameWarehouse" + root.warehouseId
            contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.secondaryText }
            ToolTip.visible: hovered
            ToolTip.text: "重命名"
            onClicked: root.renameClicked()
        }
        ToolButton {
            objectName: "clearWarehouse" + root.warehouseId
            contentItem: AppIcon { name: "delete_sweep"; size: 20; color: AppTheme.error }
            ToolTip.visible: hovered
            ToolTip.text: "清空库存"
            onClicked: root.clearClicked()
        }
    }
}
