import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The right side of the dashboard: the chosen section (overview, stock in,
// stock out, statistics), the cashier, or the sales panel chosen on the module panel.
Item {
    id: root
    required property var controller
    readonly property bool overview: root.controller.panelFunction.length === 0 && root.controller.section === "preview"

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        visible: root.controller.panelFunction.length === 0

        RowLayout {
            visible: root.overview
            spacing: 8
            AppIcon { name: "pie_chart"; size: 24; color: AppTheme.primary }
            Text {
                text: AppStrings.text("当月概览", "Monthly Overview")
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppSpinner {
                objectName: "workspaceSpinner"
                anchors.centerIn: parent
                // The stock sections only wait for the goods list.
                running: root.controller.loading && (root.overview || !root.controller.goodsReady)
            }

            Text {
                objectName: "workspaceError"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: !root.controller.loading && root.controller.hasError
                text: root.controller.error
                color: AppTheme.error
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
            }

            ColumnLayout {
                objectName: "overviewContent"
                anchors.fill: parent
                spacing: 16
                visible: root.overview && !root.controller.loading && !root.controller.hasError

                GridLayout {
                    Layout.fillWidth: true
                    columns: 4
                    rowSpacing: 14
                    columnSpacing: 14
                    Repeater {
                        model: root.controller.summaryCards
                        SummaryCard {
                            required property var modelData
                            required property int index
                            objectName: "summaryCard_" + index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 92
                            card: modelData
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 16
                    OverviewSlot {
                        objectName: "analyticsCard"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 5
                        icon: "bar_chart"
                        title: AppStrings.text("热销商品 Top 10 (出库)", "Top 10 Selling (Outbound)")
                        subtitle: AppStrings.text("最近 1000 条出库记录销售额排名", "By sales of latest 1000 outbound")
                        busy: root.controller.topSellingLoading
                        empty: root.controller.topSelling.length === 0
                        emptyText: AppStrings.text("暂无出库销售数据", "No outbound sales data")
                        BestSellerChart {
                            anchors.fill: parent
                            controller: root.controller
                        }
                    }
                    OverviewSlot {
                        objectName: "alertsCard"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 7
                        icon: "warning"
                        title: AppStrings.text("库存预警", "Inventory Alerts")
                        busy: root.controller.warningsLoading
                        empty: root.controller.inventoryWarnings.count === 0
                        emptyIcon: "check_circle"
                        emptyText: "暂无库存预警"
                        ListView {
                            anchors.fill: parent
                            clip: true
                            spacing: 6
                            model: root.controller.inventoryWarnings
                            delegate: Rectangle {
                                id: alertTile
                                required property bool isOver
                                required property string alertTitle
                                required property string alertLimit
                                required property string alertCount
                                readonly property color tone: isOver ? "#FF920F" : "#00BFFF"
                                width: ListView.view.width
                                height: 54
                                radius: 10
                                color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 12
                                    anchors.rightMargin: 12
                                    spacing: 10
                                    AppIcon {
                                        name: alertTile.isOver ? "trending_up" : "trending_down"
                                        size: 22
                                        color: alertTile.tone
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            Layout.fillWidth: true
                                            text: alertTile.alertTitle
                                            color: AppTheme.text
                                            font.pixelSize: 14
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            text: alertTile.alertLimit
                                            color: AppTheme.secondaryText
                                            font.pixelSize: 12
                                        }
                                    }
                                    Text {
                                        text: alertTile.alertCount
                                        color: alertTile.tone
                                        font.pixelSize: 15
                                        font.bold: true
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // One panel per section, kept through reloads: a sync that reloads
            // the data never takes away a dialog or page being filled in.
            Loader {
                id: sectionLoader
                z: -1
                objectName: "sectionPanel"
                anchors.fill: parent
                active: !root.overview
                visible: active && !root.controller.hasError && (root.controller.goodsReady || item && item.panel.model.goodsCount > 0)
                opacity: root.controller.goodsReady ? 1 : 0.4
                enabled: root.controller.goodsReady
                sourceComponent: WarehouseOperationPanel {
                    dashboard: root.controller
                    section: root.controller.section
                }
            }
        }
    }

    // Made when chosen and gone when left, and the cart with it.
    Loader {
        objectName: "cashierSlot"
        anchors.fill: parent
        active: root.controller.panelFunction === "cashier"
        visible: active
        sourceComponent: CashierPanel {
            dashboard: root.controller
            warehouseId: root.controller.warehouseId
        }
    }

    Loader {
        objectName: "combinationSlot"
        anchors.fill: parent
        active: root.controller.panelFunction === "combo"
        visible: active
        sourceComponent: CombinationPanel {
            dashboard: root.controller
            warehouseId: root.controller.warehouseId
        }
    }

    Loader {
        objectName: "preStockSlot"
        anchors.fill: parent
        active: root.controller.panelFunction === "replenishment"
        visible: active
        sourceComponent: PreStockPanel {
            dashboard: root.controller
            warehouseId: root.controller.warehouseId
        }
    }

    PendingPanel {
        objectName: "salesPanel"
        anchors.fill: parent
        visible: root.controller.panelFunction.length > 0
                 && ["cashier", "combo", "replenishment"].indexOf(root.controller.panelFunction) < 0
        functionId: root.controller.panelFunction
    }

    component SummaryCard: Rectangle {
        id: summary
        property var card
        readonly property color accent: summary.card.color
        radius: 14
        color: AppTheme.card
        border.width: AppTheme.cardBorderWidth
        border.color: AppTheme.cardBorder
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: AppStrings.text(summary.card.titleZh, summary.card.titleEn)
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    width: 28
                    height: 28
                    radius: 8
                    color: Qt.rgba(summary.accent.r, summary.accent.g, summary.accent.b, 0.14)
                    AppIcon { anchors.centerIn: parent; name: summary.card.icon; size: 18; color: summary.accent }
                }
            }
            Text {
                objectName: "summaryValue"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: summary.card.value
                color: AppTheme.text
                font.pixelSize: 26
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    // A card of the overview's lower row: title, a spinner while its list is
    // read, its empty text, or the list given as its content.
    component OverviewSlot: Rectangle {
        id: slot
        property string icon
        property string title
        property string subtitle
        property bool busy: false
        property bool empty: false
        property string emptyIcon
        property string emptyText
        default property alias content: body.data
        radius: 14
        color: AppTheme.card
        border.width: AppTheme.cardBorderWidth
        border.color: AppTheme.cardBorder
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 18
            spacing: 4
            RowLayout {
                spacing: 8
                AppIcon { name: slot.icon; size: 22; color: AppTheme.secondary }
                Text {
                    text: slot.title
                    color: AppTheme.text
                    font.pixelSize: 16
                    font.bold: true
                }
            }
            Text {
                visible: slot.subtitle.length > 0
                text: slot.subtitle
                color: AppTheme.secondaryText
                font.pixelSize: 12
            }
            Item {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.topMargin: 10
                AppSpinner {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    running: slot.busy
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: !slot.busy && slot.empty
                    spacing: 6
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        visible: slot.emptyIcon.length > 0
                        name: slot.emptyIcon
                        size: 32
                        color: "#43A047"
                    }
                    Text {
                        text: slot.emptyText
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                }
                Item {
                    id: body
                    anchors.fill: parent
                    visible: !slot.busy && !slot.empty
                }
            }
        }
    }
}
