import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "出库收益": income and profit of the stock-out records of the active
// warehouse, filtered by the statistics filter bar and a search, 100 a page.
Item {
    id: root
    objectName: "earningsView"
    readonly property alias controller: earnings

    EarningsController {
        id: earnings
        objectName: "earningsController"
        database: AppDatabase
        warehouseId: WarehouseModel.activeId
        currency: AppSettingsModel.currency
        onMessage: (text) => AppToast.show(text)
    }
    Component.onCompleted: earnings.reload()

    function nearEnd() {
        if (!earnings.hasMore || earnings.loading || earnings.loadingMore || list.contentHeight <= list.height)
            return
        if (list.contentY + list.height >= list.originY + list.contentHeight - 240)
            earnings.loadMore()
    }

    component Badge: Rectangle {
        id: badge
        property string label
        property string value
        property color tone: AppTheme.primary
        radius: 14
        implicitWidth: badgeRow.implicitWidth + 24
        implicitHeight: 32
        color: Qt.rgba(badge.tone.r, badge.tone.g, badge.tone.b, 0.12)
        RowLayout {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 6
            Text { text: badge.label; color: AppTheme.secondaryText; font.pixelSize: 13 }
            Text { objectName: badge.objectName + "Value"; text: badge.value; color: badge.tone; font.pixelSize: 15; font.bold: true }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        ExtensionViewHeader {
            Layout.fillWidth: true
            title: "出库收益"
            description: "统计出库记录的收入与利润，利润 = 出库总价 - 进价×数量；支持时间/种类/商品/客户筛选，列表上拉加载，合计随展示变化。"
        }

        StatisticsFilterBar {
            objectName: "earningsFilterBar"
            Layout.fillWidth: true
            panel: earnings
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Badge { objectName: "incomeBadge"; label: "总收入"; value: earnings.incomeText }
            Badge { objectName: "profitBadge"; label: "总利润"; value: earnings.profitText; tone: AppTheme.secondary }
            Text {
                objectName: "earningsCount"
                text: earnings.countText
                color: AppTheme.secondaryText
                font.pixelSize: 13
            }
            Item { Layout.fillWidth: true }
            SearchField {
                objectName: "earningsSearch"
                Layout.preferredWidth: 340
                placeholderText: "搜索商品种类/名称/客户/条码/标签"
                text: earnings.searchText
                onTextEdited: earnings.searchText = text
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppSpinner {
                anchors.centerIn: parent
                width: 36
                height: 36
                running: earnings.loading
            }
            Text {
                objectName: "earningsEmpty"
                anchors.centerIn: parent
                visible: !earnings.loading && earnings.model.count === 0
                text: "暂无出库收益记录"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            ListView {
                id: list
                objectName: "earningsList"
                anchors.fill: parent
                clip: true
                spacing: 6
                visible: earnings.model.count > 0
                model: earnings.model
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: root.nearEnd()
                onContentHeightChanged: root.nearEnd()
                delegate: AppCard {
                    id: row
                    required property int index
                    required property bool up
                    required property string title
                    required property string detail
                    required property string income
                    required property string profit
                    objectName: "earningsRow_" + index
                    width: list.width
                    height: 64
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 16
                        spacing: 12
                        AppIcon {
                            name: row.up ? "arrow_upward" : "arrow_downward"
                            color: row.up ? "#2E9D5B" : AppTheme.error
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { text: row.title; color: AppTheme.text; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                            Text { text: row.detail; color: AppTheme.secondaryText; font.pixelSize: 12; elide: Text.ElideRight; Layout.fillWidth: true }
                        }
                        ColumnLayout {
                            spacing: 2
                            Text { Layout.alignment: Qt.AlignRight; text: row.income; color: AppTheme.text; font.pixelSize: 14 }
                            Text { Layout.alignment: Qt.AlignRight; text: row.profit; color: row.up ? "#2E9D5B" : AppTheme.error; font.pixelSize: 14; font.bold: true }
                        }
                    }
                }
                footer: Item {
                    width: list.width
                    height: 48
                    AppSpinner {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        running: earnings.loadingMore
                    }
                    ItemDelegate {
                        objectName: "earningsFooter"
                        anchors.fill: parent
                        visible: !earnings.loadingMore
                        enabled: earnings.hasMore
                        contentItem: Text {
                            text: earnings.footerText
                            color: AppTheme.secondaryText
                            font.pixelSize: 13
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: earnings.loadMore()
                    }
                }
            }
        }
    }
}
