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
    // Stock-in section only: the goods' edit page, or its images.
    signal editRequested()
    signal imagesRequested()
    readonly property bool editable: root.section === "stockIn"

    readonly property string unit: root.goods.isWeighed ? root.weightUnit : root.goods.firstUnit

    objectName: "goodsRow_" + root.goods.goodsName

    MouseArea {
        objectName: "goodsRowTap"
        anchors.fill: parent
        enabled: root.editable
        cursorShape: root.editable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.editRequested()
    }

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
            MouseArea {
                objectName: "goodsImageTap"
                anchors.fill: parent
                enabled: root.editable
                onClicked: root.imagesRequested()
            }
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
                ToolButton {
                    objectName: "goodsEdit"
                    visible: root.editable
                    padding: 2
                    ToolTip.visible: hovered
                    ToolTip.text: "编辑商品"
                    contentItem: AppIcon { name: "edit"; size: 18; color: AppTheme.primary }
                    onClicked: root.editRequested()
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
