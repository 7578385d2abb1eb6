import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// One goods of the operation panel's list: picture, barcode state, name with
// its type badges, stock and price, update time, and the section's action.
Item {
    id: root
    required property var goods
    required property int row
    required property string section
    property string weightUnit: "kg"
    signal action()

    readonly property string unit: root.goods.isWeighed ? root.weightUnit : root.goods.firstUnit

    objectName: "goodsRow_" + root.goods.goodsName

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: 1
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 14

        GoodsImage {
            Layout.preferredWidth: 96
            Layout.preferredHeight: 122
            Layout.alignment: Qt.AlignVCenter
            imageUrl: root.goods.imageUrl
            kind: root.goods.goodsKind
            name: root.goods.goodsName
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                BarcodeStatusIcon { barcode: root.goods.qrCode; serial: root.goods.isSerial }
                Text {
                    objectName: "goodsName"
                    Layout.fillWidth: Layout.preferredWidth > width
                    Layout.maximumWidth: implicitWidth
                    text: root.goods.goodsName
                    color: AppTheme.text
                    font.pixelSize: 18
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
                objectName: "goodsStock"
                Layout.fillWidth: true
                text: "库存: " + PriceInput.money(root.goods.count) + " " + root.unit + "   "
                      + (root.section === "stockOut" ? "售价:" + PriceInput.money(root.goods.salePrice)
                                                     : "进价:" + PriceInput.money(root.goods.price))
                color: AppTheme.text
                font.pixelSize: 14
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: "更新时间:" + root.goods.time
                color: AppTheme.secondaryText
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
            Button {
                objectName: "goodsAction"
                Layout.preferredWidth: 96
                font.capitalization: Font.MixedCase
                flat: true
                text: root.section === "stockIn" ? AppStrings.text("入库", "Stock In") : AppStrings.text("出库", "Stock Out")
                Material.foreground: AppTheme.primary
                background: Rectangle { implicitHeight: 36; radius: 8; color: "transparent"; border.width: 1; border.color: AppTheme.primary }
                onClicked: root.action()
            }
            Button {
                Layout.preferredWidth: 96
                font.capitalization: Font.MixedCase
                flat: true
                enabled: false
                text: "删除"
                background: Rectangle { implicitHeight: 36; radius: 8; color: "transparent"; border.width: 1; border.color: AppTheme.outline; opacity: 0.5 }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.cardBorder
    }
}
