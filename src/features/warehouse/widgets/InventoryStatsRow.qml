import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// One goods of the inventory statistics: picture, name and badges, stock
// value, its batches (or its update time), and the stock at the right.
Item {
    id: root
    required property var goods
    property string weightUnit: "kg"
    signal opened()
    signal batchesOpened()

    readonly property string unit: root.goods.isWeighed ? root.weightUnit
                                   : root.goods.firstUnit.length > 0 ? root.goods.firstUnit : "库存"
    readonly property bool anyExpired: root.goods.expiredBatches > 0

    objectName: "statsRow_" + root.goods.goodsName

    TapHandler { onTapped: root.opened() }

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: 1
        anchors.leftMargin: 4
        anchors.rightMargin: 12
        spacing: 14

        GoodsImage {
            Layout.preferredWidth: 82
            Layout.preferredHeight: 82
            imageUrl: root.goods.imageUrl
            kind: root.goods.goodsKind
            name: root.goods.goodsName
            decodeSize: 170
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.fillWidth: Layout.preferredWidth > width
                    Layout.maximumWidth: implicitWidth
                    text: root.goods.goodsName
                    color: AppTheme.text
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                GoodsTypeBadges {
                    hasSpecs: root.goods.hasSpecs
                    isSerial: root.goods.isSerial
                    isFresh: root.goods.isFresh
                    isWeighed: root.goods.isWeighed
                }
                Item { Layout.fillWidth: true }
            }
            Text {
                objectName: "statsValue"
                text: "库存金额：" + root.goods.stockValue
                color: AppTheme.secondary
                font.pixelSize: 13
            }
            Text {
                objectName: "statsUpdated"
                visible: root.goods.batchCount === 0
                text: "更新：" + root.goods.time
                color: AppTheme.secondaryText
                font.pixelSize: 12
            }
            // The batch summary; batches come nearest expiry first.
            Rectangle {
                objectName: "statsBatches"
                visible: root.goods.batchCount > 0
                Layout.fillWidth: true
                Layout.maximumWidth: batchLine.implicitWidth + 16
                implicitHeight: 26
                radius: 6
                color: batchTap.pressed ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10) : "transparent"
                // Takes the tap for itself: the row under it opens the detail page.
                RowLayout {
                    id: batchLine
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    AppIcon { name: "calendar_month"; size: 16; color: root.anyExpired ? AppTheme.error : AppTheme.primary }
                    Text {
                        objectName: "statsBatchText"
                        text: root.goods.batchCount + "批次"
                              + (root.anyExpired ? "（" + root.goods.expiredBatches + " 批已过期）" : "")
                              + "  最近到期 " + root.goods.nearestExpiry
                        color: root.anyExpired ? AppTheme.error : AppTheme.text
                        font.pixelSize: 12
                        font.bold: root.anyExpired
                    }
                    AppIcon { name: "chevron_right"; size: 16; color: AppTheme.secondaryText }
                }
                MouseArea { id: batchTap; anchors.fill: parent; onClicked: root.batchesOpened() }
            }
        }
        ColumnLayout {
            spacing: 2
            Text {
                objectName: "statsCount"
                Layout.alignment: Qt.AlignRight
                text: root.goods.countText
                color: AppTheme.text
                font.pixelSize: 24
                font.bold: true
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: root.unit
                color: AppTheme.secondaryText
                font.pixelSize: 12
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 120
        anchors.right: parent.right
        height: 1
        color: AppTheme.cardBorder
    }
}
