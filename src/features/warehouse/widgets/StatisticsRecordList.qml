import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// A record tab of the statistics section: the totals of what is loaded, the
// records, and a footer that loads the next page (also when the list is
// scrolled near its end).
Item {
    id: root
    required property var panel
    readonly property var records: root.panel.records
    readonly property bool stockOut: root.panel.statisticsTab === "stockOut"
    signal recordOpened(int row)

    function nearEnd() {
        if (!root.panel.hasMore || root.panel.loadingMore || list.contentHeight <= list.height)
            return
        if (list.contentY + list.height >= list.originY + list.contentHeight - 240)
            root.panel.loadMore()
    }

    Text {
        objectName: "recordsEmpty"
        anchors.centerIn: parent
        visible: root.records.count === 0 && !root.panel.recordsLoading
        text: AppStrings.text("暂无匹配数据", "No matching records")
        color: AppTheme.secondaryText
        font.pixelSize: 15
    }
    AppSpinner {
        anchors.centerIn: parent
        width: 32
        height: 32
        running: root.records.count === 0 && root.panel.recordsLoading
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        visible: root.records.count > 0

        Rectangle {
            objectName: "recordTotals"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            radius: 10
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                Text {
                    objectName: "recordTotalsCount"
                    Layout.fillWidth: true
                    text: root.records.totalsText
                    color: AppTheme.text
                    font.pixelSize: 14
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "recordTotalsSums"
                    text: root.records.sumsText
                    color: AppTheme.primary
                    font.pixelSize: 14
                    font.bold: true
                }
            }
            // A reload under way keeps the old rows until it lands.
            AppSpinner {
                anchors.right: parent.right
                anchors.rightMargin: -26
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                running: root.panel.recordsLoading
            }
        }

        ListView {
            id: list
            objectName: "recordList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.records
            reuseItems: true
            cacheBuffer: 400
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            onContentYChanged: root.nearEnd()
            onContentHeightChanged: Qt.callLater(root.nearEnd)

            delegate: Item {
                id: recordRow
                required property int index
                required property string goodsName
                required property string goodsKind
                required property string imageUrl
                required property bool hasSpecs
                required property bool isSerial
                required property bool isFresh
                required property bool isWeighed
                required property string line
                required property string countText
                required property string unitPrice
                required property string total
                objectName: "recordRow_" + index
                width: list.width
                height: 109

                RowLayout {
                    anchors.fill: parent
                    anchors.bottomMargin: 1
                    anchors.leftMargin: 4
                    anchors.rightMargin: 12
                    spacing: 14
                    GoodsImage {
                        Layout.preferredWidth: 78
                        Layout.preferredHeight: 78
                        imageUrl: recordRow.imageUrl
                        kind: recordRow.goodsKind
                        name: recordRow.goodsName
                        decodeSize: 160
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                Layout.fillWidth: Layout.preferredWidth > width
                                Layout.maximumWidth: implicitWidth
                                text: recordRow.goodsName
                                color: AppTheme.text
                                font.pixelSize: 16
                                font.bold: true
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            GoodsTypeBadges {
                                hasSpecs: recordRow.hasSpecs
                                isSerial: recordRow.isSerial
                                isFresh: recordRow.isFresh
                                isWeighed: recordRow.isWeighed
                            }
                            Item { Layout.fillWidth: true }
                        }
                        Text {
                            text: recordRow.goodsKind
                            color: AppTheme.primary
                            font.pixelSize: 12
                        }
                        Text {
                            Layout.fillWidth: true
                            text: recordRow.line
                            color: AppTheme.secondaryText
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }
                    ColumnLayout {
                        spacing: 4
                        Text {
                            Layout.alignment: Qt.AlignRight
                            objectName: "recordCount"
                            text: recordRow.countText
                            color: AppTheme.text
                            font.pixelSize: 20
                            font.bold: true
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            objectName: "recordUnitPrice"
                            text: (root.stockOut ? "售价" : "进价") + " " + AppSettingsModel.currency + recordRow.unitPrice
                            color: AppTheme.secondaryText
                            font.pixelSize: 13
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            objectName: "recordTotal"
                            text: "总额 " + AppSettingsModel.currency + recordRow.total
                            color: AppTheme.secondary
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.leftMargin: 110
                    anchors.right: parent.right
                    height: 1
                    color: AppTheme.cardBorder
                }
                TapHandler { onTapped: root.recordOpened(recordRow.index) }
            }

            footer: Item {
                objectName: "recordFooter"
                width: list.width
                height: 56
                RowLayout {
                    anchors.centerIn: parent
                    spacing: 8
                    AppSpinner {
                        visible: root.panel.loadingMore
                        running: visible
                        width: 18
                        height: 18
                    }
                    Text {
                        objectName: "recordFooterText"
                        text: root.panel.loadingMore ? "加载中…"
                              : root.panel.hasMore ? "已加载 " + root.records.count + " 条，上拉加载更多"
                              : "已全部加载，共 " + root.records.count + " 条"
                        color: root.panel.hasMore && !root.panel.loadingMore ? AppTheme.primary : AppTheme.secondaryText
                        font.pixelSize: 13
                    }
                }
                TapHandler {
                    enabled: root.panel.hasMore && !root.panel.loadingMore
                    onTapped: root.panel.loadMore()
                }
            }
        }
    }
}
