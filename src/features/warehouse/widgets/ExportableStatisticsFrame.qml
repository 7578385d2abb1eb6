import QtQuick
import Stockmere

// A statistics view with the export button floating over its bottom-right
// corner. The child fills the frame.
Item {
    id: root
    default property Item content
    property string title
    property DashboardController dashboard
    // "inventory", "stockIn" or "stockOut".
    property string source
    // For the inventory: the goods on screen (an InventoryGroupModel).
    property var goodsModel: null
    readonly property alias exportButton: button

    onContentChanged: {
        if (root.content) {
            root.content.parent = holder
            root.content.anchors.fill = holder
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    StatisticsExportButton {
        id: button
        z: 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        title: root.title
        dashboard: root.dashboard
        source: root.source
        goodsModel: root.goodsModel
    }
}
