import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One stored order as it was when opened: its goods, remark and figures.
// Also the order page of the combination-sale history.
Popup {
    id: root
    objectName: "checkoutDetailPage"
    property var order: ({})
    property bool isCombination: false
    readonly property var items: root.order && root.order.items ? root.order.items : []

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    function openOrder(order) {
        root.order = order
        root.open()
    }

    // Amounts: 2 decimals, 0 when unreadable.
    function _money(value) {
        const number = Number(value)
        return (isNaN(number) || String(value).trim().length === 0 ? 0 : number).toFixed(2)
    }
    // Counts and rates: shortest form, the raw text when unreadable.
    function _num(value) {
        const text = value === undefined || value === null ? "" : String(value)
        const number = Number(text)
        return text.trim().length === 0 || isNaN(number) ? text : String(number)
    }
    function _time(text) {
        let shown = String(text === undefined ? "" : text).replace("T", " ")
        const dot = shown.indexOf(".")
        return dot >= 0 ? shown.substring(0, dot) : shown
    }
    function _text(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    background: Rectangle { color: AppTheme.pageBackground }

    contentItem: ColumnLayout {
        spacing: 0
        AppCard {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            radius: 0
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 20
                spacing: 10
                ToolButton {
                    objectName: "detailBack"
                    contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                    onClicked: root.close()
                }
                Text {
                    objectName: "detailTitle"
                    Layout.fillWidth: true
                    text: root.isCombination ? AppStrings.text("组合销售订单详情", "Combo Order Detail")
                                             : AppStrings.text("收银订单详情", "Checkout Detail")
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.bold: true
                }
                ToolButton {
                    objectName: "detailPrint"
                    enabled: !ReceiptPrinter.busy && root._text(root.order.id).length > 0
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("打印小票", "Print Receipt")
                    contentItem: AppIcon { name: "print"; color: AppTheme.primary }
                    onClicked: {
                        if (!ReceiptPrinter.configured)
                            printerDialog.open()
                        else if (root.isCombination)
                            ReceiptPrinter.printCombinationOrder(root.order.id)
                        else
                            ReceiptPrinter.printCheckoutOrder(root.order.id, -1)
                    }
                }
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: cards.implicitHeight + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: cards
                y: 20
                width: Math.min(parent.width - 40, 900)
                x: (parent.width - width) / 2
                spacing: 14

                Rectangle {
                    objectName: "detailCancelled"
                    visible: root.order.isCancelled === true
                    Layout.fillWidth: true
                    implicitHeight: 48
                    radius: AppTheme.cardRadius
                    color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.14)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        spacing: 10
                        AppIcon { name: "block"; size: 22; color: AppTheme.error }
                        Text {
                            Layout.fillWidth: true
                            text: AppStrings.text("该订单已撤销", "This order has been cancelled")
                            color: AppTheme.error
                            font.pixelSize: 15
                            font.bold: true
                        }
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    implicitHeight: goods.implicitHeight + 32
                    ColumnLayout {
                        id: goods
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 10
                        Text {
                            objectName: "detailGoodsTitle"
                            text: AppStrings.text("商品明细", "Goods") + "（" + root.items.length + "）"
                            color: AppTheme.text
                            font.pixelSize: 16
                            font.bold: true
                        }
                        Text {
                            visible: root.items.length === 0
                            text: AppStrings.text("无商品明细", "No goods")
                            color: AppTheme.secondaryText
                            font.pixelSize: 14
                        }
                        Repeater {
                            model: root.items
                            delegate: ColumnLayout {
                                id: line
                                required property var modelData
                                readonly property string rate: root._text(modelData.discountRate)
                                readonly property string finalPrice: root._text(modelData.discountPrice)
                                Layout.fillWidth: true
                                spacing: 6
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            Layout.fillWidth: true
                                            text: root._text(line.modelData.goodsName)
                                            color: AppTheme.text
                                            font.pixelSize: 15
                                            font.bold: true
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                        }
                                        Text {
                                            visible: text.length > 0
                                            text: root._text(line.modelData.goodsKind)
                                            color: AppTheme.secondaryText
                                            font.pixelSize: 12
                                        }
                                    }
                                    Text {
                                        text: "×" + root._num(line.modelData.count)
                                        color: AppTheme.text
                                        font.pixelSize: 15
                                    }
                                    Text {
                                        text: "¥" + root._money(line.modelData.lineTotal)
                                        color: AppTheme.text
                                        font.pixelSize: 15
                                        font.bold: true
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Figure { label: AppStrings.text("单价", "Price"); value: root._money(line.modelData.sellUnitPrice) }
                                    Figure { label: AppStrings.text("折扣%", "Rate%"); value: line.rate.length > 0 ? root._num(line.rate) : "100" }
                                    Figure {
                                        label: AppStrings.text("折后价", "Final")
                                        value: root._money(line.finalPrice.length > 0 ? line.finalPrice : line.modelData.sellUnitPrice)
                                    }
                                    Figure { label: AppStrings.text("数量", "Qty"); value: root._num(line.modelData.count) }
                                }
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.cardBorder; opacity: 0.8 }
                            }
                        }
                    }
                }

                AppCard {
                    objectName: "detailRemark"
                    visible: root._text(root.order.remark).length > 0
                    Layout.fillWidth: true
                    implicitHeight: remark.implicitHeight + 32
                    ColumnLayout {
                        id: remark
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 6
                        Text { text: AppStrings.text("备注", "Remark"); color: AppTheme.text; font.pixelSize: 16; font.bold: true }
                        Text {
                            Layout.fillWidth: true
                            text: root._text(root.order.remark)
                            color: AppTheme.text
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                        }
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    implicitHeight: info.implicitHeight + 32
                    ColumnLayout {
                        id: info
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 8
                        Text { text: AppStrings.text("订单信息", "Order Info"); color: AppTheme.text; font.pixelSize: 16; font.bold: true }
                        InfoRow { label: AppStrings.text("订单ID", "Order ID"); value: root._text(root.order.id) }
                        InfoRow { objectName: "detailTime"; label: AppStrings.text("结算时间", "Time"); value: root._time(root.order.timeIso) }
                        InfoRow { label: AppStrings.text("销售门店", "Store"); value: root._text(root.order.store); visible: value.length > 0 }
                        InfoRow { label: AppStrings.text("销售人员", "Salesperson"); value: root._text(root.order.salesman); visible: value.length > 0 }
                        InfoRow { label: AppStrings.text("客户", "Customer"); value: root._text(root.order.customerName); visible: value.length > 0 }
                        InfoRow { label: AppStrings.text("商品数量", "Count"); value: root._num(root.order.count) }
                        InfoRow {
                            label: AppStrings.text("整单折扣", "Discount Rate")
                            value: Number(root.order.discountRate).toFixed(0) + "%"
                        }
                        InfoRow { label: AppStrings.text("整单优惠", "Preferential"); value: "¥" + root._money(root.order.preferential) }
                        InfoRow { label: AppStrings.text("应收金额", "Total"); value: "¥" + root._money(root.order.totalMoney) }
                        InfoRow {
                            objectName: "detailActual"
                            label: AppStrings.text("实收金额", "Actual")
                            value: "¥" + root._money(root.order.actualAmount)
                            valueColor: AppTheme.secondary
                            bold: true
                        }
                        InfoRow {
                            visible: root.order.debt === true
                            label: AppStrings.text("赊账", "Credit")
                            value: AppStrings.text("是", "Yes")
                            valueColor: AppTheme.error
                        }
                    }
                }
            }
        }
    }

    PrinterNotConnectedDialog {
        id: printerDialog
        onAccepted: { root.close(); AppRouter.push("/printer") }
    }

    component Figure: ColumnLayout {
        property string label
        property string value
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        Text { Layout.fillWidth: true; text: parent.label; color: AppTheme.secondaryText; font.pixelSize: 12 }
        Text { Layout.fillWidth: true; text: parent.value; color: AppTheme.text; font.pixelSize: 14 }
    }

    component InfoRow: RowLayout {
        property string label
        property string value
        property color valueColor: AppTheme.text
        property bool bold: false
        Layout.fillWidth: true
        spacing: 12
        Text { text: parent.label; color: AppTheme.secondaryText; font.pixelSize: 14 }
        Text {
            objectName: "infoValue"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: parent.value
            color: parent.valueColor
            font.pixelSize: 14
            font.bold: parent.bold
            elide: Text.ElideRight
        }
    }
}
