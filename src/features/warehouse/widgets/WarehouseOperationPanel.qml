import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The stock-in, stock-out and statistics sections of the dashboard: a kind
// rail, the search (typed or scanned), the goods grouped by kind with the
// section's action, and the dialogs that book. It never writes itself.
Rectangle {
    id: root
    objectName: "operationPanel"
    required property var dashboard
    required property string section
    readonly property alias panel: panel
    readonly property bool statistics: root.section === "statistics"
    readonly property bool recordTab: root.statistics && panel.statisticsTab !== "preview"
    readonly property bool compactHeight: root.height < 260
    readonly property int outerMargin: root.compactHeight ? 8 : 22

    radius: 18
    color: AppTheme.card
    border.width: AppTheme.cardBorderWidth
    border.color: AppTheme.cardBorder

    OperationPanelController {
        id: panel
        objectName: "operationPanelController"
        dashboard: root.dashboard
        section: root.section
        onToastRequested: (zh, en) => AppToast.show(AppStrings.text(zh, en))
    }

    // A booking went through: the panel starts afresh.
    function afterBooking() { panel.reset(); goodsList.positionViewAtBeginning() }

    function scrollToKind(kind) {
        const offset = panel.selectKind(kind)
        if (offset < 0)
            return
        const limit = Math.max(0, goodsList.contentHeight - goodsList.height)
        listScroll.stop()
        listScroll.to = goodsList.originY + Math.min(offset, limit)
        listScroll.start()
    }

    NumberAnimation {
        id: listScroll
        target: goodsList
        property: "contentY"
        duration: 260
        easing.type: Easing.OutCubic
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.outerMargin
        spacing: root.compactHeight ? 6 : 16

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "operationTitle"
                Layout.fillWidth: true
                text: root.section === "stockIn" ? AppStrings.text("入库管理", "Stock-In")
                      : root.section === "stockOut" ? AppStrings.text("出库管理", "Stock-Out")
                      : AppStrings.text("统计查询", "Statistics")
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
            AppButton {
                objectName: "stockOutButton"
                visible: root.section === "stockOut"
                text: AppStrings.text("出库", "Stock Out")
                onClicked: stockOutDialog.openFor("", "")
            }
        }

        // Search, scan, add goods.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            TextField {
                id: searchField
                objectName: "inventorySearch"
                Layout.fillWidth: true
                Layout.maximumWidth: (root.width - 2 * root.outerMargin) * 2 / 3
                placeholderText: AppStrings.text("请输入商品名称/种类/标签/条码", "Search goods/category/tag/barcode")
                selectByMouse: true
                text: panel.searchText
                rightPadding: clearButton.visible ? 40 : 12
                onTextEdited: panel.searchText = text
                ToolButton {
                    id: clearButton
                    objectName: "inventorySearchClear"
                    visible: searchField.text.length > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("清空", "Clear")
                    contentItem: AppIcon { name: "close"; size: 18; color: AppTheme.secondaryText }
                    onClicked: { panel.clearSearch(); goodsList.positionViewAtBeginning() }
                }
            }
            ToolButton {
                objectName: "inventoryScan"
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.text("扫码", "Scan")
                contentItem: AppIcon { name: "qr_code_scanner"; size: 24; color: AppTheme.primary }
                onClicked: scanner.scan()
            }
            Item { Layout.fillWidth: true; visible: root.section === "stockIn" }
            AppButton {
                id: addGoodsButton
                objectName: "addGoodsButton"
                visible: root.section === "stockIn"
                text: AppStrings.text("新增商品", "Add Goods")
                onClicked: {
                    addMenu.popup(Overlay.overlay.width - 360, 116)
                    // Enter takes the type new goods default to.
                    addMenu.currentIndex = panel.newGoodsType === "serial" ? 3 : 0
                }
            }
        }

        // Statistics tabs, and the filters of the record tabs.
        TabBar {
            id: tabs
            objectName: "statisticsTabs"
            visible: root.statistics && root.height >= 170
            Layout.fillWidth: true
            currentIndex: panel.statisticsTab === "stockIn" ? 1 : panel.statisticsTab === "stockOut" ? 2 : 0
            TabButton { objectName: "tabPreview"; font.capitalization: Font.MixedCase; text: AppStrings.text("库存统计", "Inventory Stats"); onClicked: panel.statisticsTab = "preview" }
            TabButton { objectName: "tabStockIn"; font.capitalization: Font.MixedCase; text: AppStrings.text("入库统计", "Stock-In Stats"); onClicked: panel.statisticsTab = "stockIn" }
            TabButton { objectName: "tabStockOut"; font.capitalization: Font.MixedCase; text: AppStrings.text("出库统计", "Stock-Out Stats"); onClicked: panel.statisticsTab = "stockOut" }
        }
        StatisticsFilterBar {
            objectName: "statisticsFilterBar"
            visible: root.recordTab && root.height >= 170
            Layout.fillWidth: true
            Layout.bottomMargin: root.compactHeight ? 0 : 6
            panel: panel
        }

        // Body.
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12
            visible: !root.recordTab

            ListView {
                id: rail
                objectName: "kindRail"
                Layout.preferredWidth: 126
                Layout.fillHeight: true
                clip: true
                model: [""].concat(panel.model.kinds)
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    readonly property bool selected: panel.selectedKind === modelData
                    objectName: "railRow_" + (modelData.length > 0 ? modelData : "all")
                    width: rail.width
                    height: 52
                    radius: 10
                    color: selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14) : "transparent"
                    Rectangle { visible: parent.selected; width: 3; height: 24; radius: 2; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 8
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.length > 0 ? modelData : AppStrings.text("全部", "All")
                        color: parent.selected ? AppTheme.primary : AppTheme.text
                        font.bold: parent.selected
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.scrollToKind(modelData)
                    }
                }
                // The selected row comes into view after the frame.
                NumberAnimation { id: railScroll; target: rail; property: "contentY"; duration: 180; easing.type: Easing.OutCubic }
                Connections {
                    target: panel
                    function onSelectedKindChanged() {
                        Qt.callLater(() => {
                            const index = Math.max(0, panel.model.kinds.indexOf(panel.selectedKind) + (panel.selectedKind.length > 0 ? 1 : 0))
                            const limit = Math.max(0, rail.contentHeight - rail.height)
                            railScroll.stop()
                            railScroll.to = rail.originY + Math.min(index * 52, limit)
                            railScroll.start()
                        })
                    }
                }
            }
            Rectangle { Layout.fillHeight: true; width: 1; color: AppTheme.cardBorder }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Text {
                    objectName: "inventoryEmpty"
                    anchors.centerIn: parent
                    visible: panel.model.goodsCount === 0
                    text: root.statistics ? "暂无库存商品" : AppStrings.text("暂无库存商品", "No inventory goods")
                    color: AppTheme.secondaryText
                    font.pixelSize: 15
                }

                // The inventory statistics export the goods on screen.
                StatisticsExportButton {
                    objectName: "inventoryExport"
                    z: 2
                    visible: root.statistics && !root.recordTab
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: 16
                    anchors.bottomMargin: 16
                    title: AppStrings.text("库存统计", "Inventory Stats")
                    dashboard: root.dashboard
                    source: "inventory"
                    goodsModel: panel.model
                }

                ListView {
                    id: goodsList
                    objectName: "goodsList"
                    anchors.fill: parent
                    visible: panel.model.goodsCount > 0
                    clip: true
                    model: panel.model
                    boundsBehavior: Flickable.StopAtBounds
                    reuseItems: true
                    cacheBuffer: 400
                    ScrollBar.vertical: ScrollBar {}
                    onContentYChanged: if (!listScroll.running) panel.followScroll(contentY - originY)
                    delegate: Loader {
                        id: entry
                        required property var model
                        required property int index
                        width: goodsList.width
                        height: model.rowHeight
                        sourceComponent: root.statistics ? (model.isHeader ? (model.title.length > 0 ? statsHeader : statsTotal) : statsRow)
                                                         : (model.isHeader ? kindHeader : goodsRow)

                        // The inventory statistics: the total bar, kind headers with their sums, goods rows.
                        Component {
                            id: statsTotal
                            Rectangle {
                                objectName: "statsTotal"
                                radius: 10
                                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 12
                                    anchors.rightMargin: 12
                                    Text { Layout.fillWidth: true; text: "全部  共 " + entry.model.headerCount + " 种"; color: AppTheme.text; font.bold: true; font.pixelSize: 15 }
                                    Text { objectName: "statsTotalSums"; text: entry.model.sumsText; color: AppTheme.primary; font.bold: true; font.pixelSize: 14 }
                                }
                            }
                        }
                        Component {
                            id: statsHeader
                            RowLayout {
                                spacing: 6
                                AppIcon { name: "label"; size: 18; color: AppTheme.primary; Layout.leftMargin: 4 }
                                Text { text: entry.model.title; color: AppTheme.primary; font.bold: true; font.pixelSize: 15 }
                                Text { text: entry.model.headerCount + " 种"; color: AppTheme.secondaryText; font.pixelSize: 13 }
                                Item { Layout.fillWidth: true }
                                Text { text: entry.model.sumsText; color: AppTheme.secondaryText; font.pixelSize: 13; Layout.rightMargin: 12 }
                            }
                        }
                        Component {
                            id: statsRow
                            InventoryStatsRow {
                                goods: entry.model
                                weightUnit: AppSettingsModel.weightUnit
                                onOpened: detailPage.openDetail(panel.inventoryDetail(entry.index))
                                onBatchesOpened: batchDialog.openWith(panel.model.batchesAt(entry.index))
                            }
                        }

                        Component {
                            id: kindHeader
                            RowLayout {
                                spacing: 6
                                AppIcon { name: "label"; size: 18; color: AppTheme.primary; Layout.leftMargin: 4 }
                                Text { text: entry.model.title; color: AppTheme.primary; font.bold: true; font.pixelSize: 15 }
                                Text { text: entry.model.headerCount + " 种"; color: AppTheme.secondaryText; font.pixelSize: 13 }
                                Item { Layout.fillWidth: true }
                            }
                        }
                        Component {
                            id: goodsRow
                            InventoryGoodsRow {
                                goods: entry.model
                                row: entry.index
                                section: root.section
                                weightUnit: AppSettingsModel.weightUnit
                                onEditRequested: editPage.openFor(goods.goodsKind, goods.goodsName)
                                onImagesRequested: galleryPage.openFor(goods.goodsKind, goods.goodsName)
                                onAction: {
                                    if (root.section === "stockIn")
                                        restockDialog.openFor(goods.goodsKind, goods.goodsName)
                                    else
                                        stockOutDialog.openFor(goods.goodsKind, goods.goodsName)
                                }
                            }
                        }
                    }
                }
            }
        }

        // Record tabs, exportable as loaded.
        ExportableStatisticsFrame {
            objectName: "recordsFrame"
            visible: root.recordTab
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: panel.statisticsTab === "stockOut" ? AppStrings.text("出库统计", "Stock-Out Stats")
                                                      : AppStrings.text("入库统计", "Stock-In Stats")
            dashboard: root.dashboard
            source: root.recordTab ? panel.statisticsTab : ""
            StatisticsRecordList {
                objectName: "statisticsRecords"
                panel: panel
                onRecordOpened: (row) => detailPage.openDetail(panel.recordDetail(row))
            }
        }
    }

    // Near the window's top right: 360 from its right edge, 116 down, 42 clear of the edge.
    Menu {
        id: addMenu
        objectName: "addGoodsMenu"
        parent: Overlay.overlay
        width: 318
        MenuItem { objectName: "addNormal"; text: "新增普通商品"; onTriggered: stockInPage.openFor("normal", panel.inventoryKinds, panel.kindUsage) }
        MenuItem { objectName: "addSpec"; text: "新增规格商品"; onTriggered: stockInPage.openFor("spec", panel.inventoryKinds, panel.kindUsage) }
        MenuItem { objectName: "addDate"; text: "新增日期商品"; onTriggered: stockInPage.openFor("date", panel.inventoryKinds, panel.kindUsage) }
        MenuItem { objectName: "addSerial"; text: "新增[SN]商品"; onTriggered: stockInPage.openFor("serial", panel.inventoryKinds, panel.kindUsage) }
    }

    StatisticsDetailPage {
        id: detailPage
    }
    FreshBatchDialog {
        id: batchDialog
    }

    BarcodeScanner {
        id: scanner
        onFinished: (code) => panel.takeScan(code)
    }
    StockOutDialog {
        id: stockOutDialog
        dashboard: root.dashboard
        onBooked: root.afterBooking()
    }
    RestockDialog {
        id: restockDialog
        dashboard: root.dashboard
        onBooked: root.afterBooking()
    }
    // Goods of warehouse 1 edited or their images changed: the list reads its goods again.
    ProductEditPage {
        id: editPage
        onFinished: (changed) => { if (changed) root.dashboard.reload() }
    }
    ProductImageGalleryPage {
        id: galleryPage
        onFinished: (changed) => { if (changed) root.dashboard.reload() }
    }
    StockInPage {
        id: stockInPage
        dashboard: root.dashboard
        onBooked: root.afterBooking()
    }
}
