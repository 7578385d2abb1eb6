import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The cashier on its own page, for the active warehouse. Leaving the page
// discards the cart.
Rectangle {
    id: root
    objectName: "cashierPage"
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
                objectName: "cashierBack"
                focusPolicy: Qt.NoFocus
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: AppRouter.pop()
            }
            Text {
                Layout.fillWidth: true
                text: AppStrings.text("收银台", "Cashier")
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
        }
    }

    CashierPanel {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        warehouseId: WarehouseModel.activeId
    }
}
