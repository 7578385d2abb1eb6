import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "切换 / 管理仓库": the ten warehouse tiles, to switch or manage them.
Popup {
    id: root
    objectName: "warehouseSwitcher"
    parent: Overlay.overlay
    modal: true
    padding: 0
    readonly property real windowWidth: parent ? parent.width : 1280
    readonly property real windowHeight: parent ? parent.height : 800
    width: windowWidth < 760 ? windowWidth * 0.92 : 720
    height: windowHeight * 0.8
    x: (windowWidth - width) / 2
    y: (windowHeight - height) / 2

    background: Rectangle { radius: 20; color: AppTheme.surface }

    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 10
            Layout.topMargin: 10
            Layout.preferredHeight: 52
            Text {
                Layout.fillWidth: true
                text: AppStrings.text("切换 / 管理仓库", "Warehouses")
                color: AppTheme.text
                font.pixelSize: 18
                font.bold: true
            }
            ToolButton {
                objectName: "closeSwitcher"
                contentItem: AppIcon { name: "close"; color: AppTheme.text }
                onClicked: root.close()
            }
        }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 12
            // Built when shown: the tiles read the ten totals when they appear.
            active: root.visible
            // One tile a row: a tile's name, total and three actions need the width.
            sourceComponent: WarehouseTileList { columns: 1 }
        }
    }
}
