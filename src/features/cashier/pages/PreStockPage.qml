import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The panel on its own page, for the active warehouse.
Rectangle {
    id: root
    objectName: "preStockPage"
    property var routeExtra

    color: AppTheme.pageBackground

    AppCard {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        radius: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 20
            spacing: 10
            ToolButton {
                objectName: "pageBack"
                focusPolicy: Qt.NoFocus
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: AppRouter.pop()
            }
            Text {
                Layout.fillWidth: true
                text: AppStrings.text("预入库", "Pre-Stock")
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
        }
    }

    PreStockPanel {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        warehouseId: WarehouseModel.activeId
    }
}
