import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "扩展模块": the extension functions on the left, the chosen one's view on the
// right. A view is made when its entry is chosen and dropped when another is,
// so what it held unsaved (counts, ticks, drag orders) goes with it.
ProfileFeaturePage {
    id: root
    objectName: "extensionsView"
    icon: "extension"
    label: AppStrings.text("扩展模块", "Extensions")

    // The entry to open with; empty opens the purchase-and-sales view.
    property string initialEntry
    property string currentEntry: root.initialEntry.length > 0 && root.indexOf(root.initialEntry) >= 0
                                  ? root.initialEntry : "purchaseSales"
    readonly property Item currentView: viewLoader.item

    // Title, subtitle and the home function whose icon and colour the entry wears.
    readonly property var entries: [
        { id: "homeFunctions", zh: "首页功能", en: "Home Functions", subZh: "配置首页与更多功能", subEn: "Home and more features", fn: "preview", icon: "dashboard_customize" },
        { id: "purchaseSales", zh: "进销关系", en: "Purchase & Sales", subZh: "供应商、客户、一客一价", subEn: "Suppliers, customers, special prices", fn: "purchaseSales" },
        { id: "inventoryWarning", zh: "库存预警", en: "Inventory Alert", subZh: "预警设置与预警列表", subEn: "Thresholds and alerts", fn: "inventoryWarning" },
        { id: "creditManagement", zh: "赊账管理", en: "Credit", subZh: "待收款、待付款", subEn: "Receivables and payables", fn: "creditManagement" },
        { id: "earnings", zh: "出库收益", en: "Revenue", subZh: "利润统计与收益明细", subEn: "Profit and earnings", fn: "revenue" },
        { id: "stockTaking", zh: "库存盘点", en: "Stock Taking", subZh: "批量盘点与盈亏记录", subEn: "Counts, gains and losses", fn: "stocktaking" },
        { id: "goodsSpecs", zh: "商品规格", en: "Product Specs", subZh: "颜色、尺码选项设置", subEn: "Colour and size options", fn: "productSpecs" },
        { id: "unitManagement", zh: "单位管理", en: "Unit Management", subZh: "一级 / 二级单位设置", subEn: "Large and small units", fn: "unitManagement" },
        { id: "goodsSorting", zh: "商品排序", en: "Sorting", subZh: "拖拽调整商品顺序", subEn: "Drag to order goods", fn: "sorting" },
        { id: "warehouseTransfer", zh: "多仓库调拨", en: "Transfer", subZh: "仓库间库存调拨", subEn: "Move stock between warehouses", fn: "transfer" },
        { id: "warehouseManagement", zh: "仓库管理", en: "Warehouse", subZh: "仓库切换、编辑、清空", subEn: "Switch, rename, clear", fn: "warehouse" },
        { id: "xlsBuild", zh: "XLS建库", en: "XLS Build", subZh: "Excel 模板批量建库 / 入库", subEn: "Build stock from Excel", fn: "xlsBuild" }
    ]

    function indexOf(entry) {
        for (let i = 0; i < root.entries.length; ++i) {
            if (root.entries[i].id === entry)
                return i
        }
        return -1
    }

    function select(entry) {
        if (root.indexOf(entry) >= 0)
            root.currentEntry = entry
    }

    // The entry a view opened from elsewhere stands for.
    function entryForTarget(target) {
        switch (target) {
        case ProfileQuickTarget.WarehouseManagement: return "warehouseManagement"
        case ProfileQuickTarget.WarehouseTransfer: return "warehouseTransfer"
        case ProfileQuickTarget.StockTaking: return "stockTaking"
        case ProfileQuickTarget.GoodsSorting: return "goodsSorting"
        case ProfileQuickTarget.InventoryWarning: return "inventoryWarning"
        case ProfileQuickTarget.XlsBuild: return "xlsBuild"
        case ProfileQuickTarget.Earnings: return "earnings"
        case ProfileQuickTarget.PurchaseSales: return "purchaseSales"
        case ProfileQuickTarget.UnitManagement: return "unitManagement"
        case ProfileQuickTarget.CreditManagement: return "creditManagement"
        case ProfileQuickTarget.ProductSpecs: return "goodsSpecs"
        }
        return ""
    }

    // Opened for a function of the dashboard, the page wears that function's title.
    function titleForTarget(target) {
        if (target === ProfileQuickTarget.WarehouseManagement)
            return AppStrings.text("多仓库管理", "Warehouses")
        const entry = root.entries[root.indexOf(root.entryForTarget(target))]
        return entry ? AppStrings.text(entry.zh, entry.en) : AppStrings.text("扩展模块", "Extensions")
    }

    // A given entry is brought to the middle of the list once it is laid out.
    Component.onCompleted: {
        if (root.initialEntry.length > 0)
            Qt.callLater(root.centreCurrent)
    }

    function centreCurrent() {
        const index = root.indexOf(root.currentEntry)
        if (index < 0)
            return
        const rowTop = index * entryList.rowHeight
        const target = rowTop + entryList.rowHeight / 2 - entryList.height / 2
        const maxY = Math.max(0, entryList.contentHeight - entryList.height)
        centring.to = Math.max(0, Math.min(maxY, target))
        centring.restart()
    }

    NumberAnimation {
        id: centring
        target: entryList
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }

    RowLayout {
        anchors.fill: parent
        spacing: 20

        AppCard {
            Layout.preferredWidth: 272
            Layout.fillHeight: true

            ListView {
                id: entryList
                objectName: "extensionEntries"
                readonly property int rowHeight: 68
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: root.entries
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    readonly property bool selected: row.modelData.id === root.currentEntry
                    readonly property var definition: HomeFunctionsModel.definition(row.modelData.fn)
                    readonly property color accent: row.definition.accent ? row.definition.accent : AppTheme.primary
                    objectName: "extension_" + row.modelData.id
                    width: ListView.view.width
                    height: entryList.rowHeight
                    leftPadding: 12
                    rightPadding: 8
                    highlighted: row.selected
                    onClicked: root.select(row.modelData.id)

                    background: Rectangle {
                        radius: 10
                        color: row.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                            : (row.hovered ? Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.05)
                                                           : "transparent")
                    }

                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            width: 38
                            height: 38
                            radius: 10
                            color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.14)
                            AppIcon {
                                anchors.centerIn: parent
                                name: row.modelData.icon ? row.modelData.icon
                                                         : (row.definition.icon ? row.definition.icon : "extension")
                                size: 22
                                color: AppTheme.iconInk(row.accent)
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: AppStrings.text(row.modelData.zh, row.modelData.en)
                                color: row.selected ? AppTheme.primary : AppTheme.text
                                font.pixelSize: 15
                                font.weight: row.selected ? Font.Bold : Font.Medium
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                text: AppStrings.text(row.modelData.subZh, row.modelData.subEn)
                                color: AppTheme.secondaryText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }

        Loader {
            id: viewLoader
            objectName: "extensionViewLoader"
            property int seenGeneration: -1
            Component.onCompleted: viewLoader.seenGeneration = DataSyncService.dataGeneration
            Connections {
                target: DataSyncService
                function onChanged() { root.followGeneration(DataSyncService.dataGeneration) }
            }
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.componentFor(root.currentEntry)
        }
    }

    // A team copy that replaced the database makes the view anew, so it never
    // shows, or books against, what the old file held.
    function followGeneration(generation) {
        if (generation === viewLoader.seenGeneration)
            return
        viewLoader.seenGeneration = generation
        viewLoader.active = false
        viewLoader.active = true
    }

    function componentFor(entry) {
        switch (entry) {
        case "homeFunctions": return homeFunctionsComponent
        case "warehouseManagement": return warehouseComponent
        case "inventoryWarning": return warningComponent
        case "goodsSpecs": return specsComponent
        case "unitManagement": return unitsComponent
        case "stockTaking": return stockTakingComponent
        case "warehouseTransfer": return transferComponent
        case "goodsSorting": return sortingComponent
        case "xlsBuild": return xlsComponent
        case "purchaseSales": return purchaseSalesComponent
        case "creditManagement": return creditComponent
        case "earnings": return earningsComponent
        }
        return null
    }

    Component {
        id: homeFunctionsComponent
        HomeFunctionsView { embedded: true }
    }
    Component {
        id: warehouseComponent
        WarehouseManagementView { embedded: true }
    }
    Component {
        id: warningComponent
        InventoryWarningView {}
    }
    Component {
        id: specsComponent
        GoodsSpecsView {}
    }
    Component {
        id: unitsComponent
        UnitManagementView {}
    }
    Component {
        id: stockTakingComponent
        StockTakingView {}
    }
    Component {
        id: transferComponent
        WarehouseTransferView {}
    }
    Component {
        id: sortingComponent
        GoodsSortingView {}
    }
    Component {
        id: xlsComponent
        AppCard {
            XlsBuildView {
                anchors.fill: parent
                anchors.margins: 20
                warehouseId: WarehouseModel.activeId
            }
        }
    }
    Component {
        id: purchaseSalesComponent
        PurchaseSalesView {}
    }
    Component {
        id: creditComponent
        CreditManagementView {}
    }
    Component {
        id: earningsComponent
        EarningsView {}
    }
}
