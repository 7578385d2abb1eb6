import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The cashier of one warehouse: the cart, the ways goods get into it (a
// keyboard-wedge scanner, the scan dialog, the picker) and the checkout.
// The cart lives as long as the panel.
Rectangle {
    id: root
    objectName: "cashierPanel"
    property int warehouseId: WarehouseModel.activeId
    // The dashboard the panel sits in, if any: its figures follow a sale.
    property var dashboard: null
    readonly property alias controller: cashier
    // What a scanner has typed since its last Enter.
    property string scanBuffer
    property bool started: false

    radius: 18
    color: AppTheme.card
    border.width: AppTheme.cardBorderWidth
    border.color: AppTheme.cardBorder
    focus: true

    CashierController {
        id: cashier
        objectName: "cashierController"
        database: AppDatabase
        isEnglish: !AppStrings.isZh
        onSettleFinished: (message) => {
            if (message.length > 0) {
                AppToast.show(message)
                return
            }
            BookingSound.bookingSucceeded()
            AppToast.show(AppStrings.text("结算成功", "Checkout completed"))
            if (root.dashboard)
                root.dashboard.reload()
        }
        // The receipt and the cash drawer, as the printer settings ask.
        onSaleCompleted: (orderId, cash, tendered) => ReceiptPrinter.afterSale(orderId, cash, tendered)
    }

    Binding {
        target: cashier.cart
        property: "unitPrices"
        value: AppSettingsModel.toggles["unitPrice"] === true
    }

    function load() {
        cashier.loadInventory(root.warehouseId)
        cashier.loadHistory()
    }
    Component.onCompleted: {
        root.started = true
        root.load()
        root.takeKeys()
    }
    onWarehouseIdChanged: if (root.started) root.load()
    onVisibleChanged: if (visible) root.takeKeys()

    // Keys that no field takes come here, so a scanner's burst is read
    // without a field to type into.
    function takeKeys() {
        root.scanBuffer = ""
        root.forceActiveFocus()
    }

    function addCode(code) {
        const trimmed = code.trim()
        if (trimmed.length === 0)
            return
        if (!cashier.addByQrCode(trimmed))
            AppToast.show(AppStrings.text("未找到该条码对应的库存商品", "No matching product"))
    }

    function checkout() {
        if (cashier.isEmpty) {
            AppToast.show(AppStrings.text("请先添加商品", "Add products first"))
            return
        }
        settlementDialog.openFor(cashier.totalMoney, cashier.totalCountText, AuthModel.shopName, AuthModel.userName)
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (root.scanBuffer.length > 0) {
                const code = root.scanBuffer
                root.scanBuffer = ""
                root.addCode(code)
                event.accepted = true
            }
            return
        }
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        if (event.text.length === 1 && event.text.charCodeAt(0) >= 32) {
            root.scanBuffer += event.text
            burstGap.restart()
            event.accepted = true
        }
    }
    // A scanner types a code in well under this; a stray key long before it is dropped.
    Timer {
        id: burstGap
        interval: 800
        onTriggered: root.scanBuffer = ""
    }

    TapHandler {
        onTapped: root.takeKeys()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                objectName: "cashierTitle"
                Layout.fillWidth: true
                text: AppStrings.text("收银台", "Cashier")
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            HeaderButton {
                objectName: "cashierHistoryButton"
                icon.name: "history"
                text: AppStrings.text("收银历史", "History")
                onClicked: historyPage.openHistory()
            }
            HeaderButton {
                objectName: "cashierScanButton"
                icon.name: "qr_code_scanner"
                text: AppStrings.text("扫码", "Scan")
                onClicked: scanner.scan()
            }
            HeaderButton {
                objectName: "cashierAddButton"
                icon.name: "add"
                text: AppStrings.text("手动添加", "Add")
                onClicked: picker.openPicker()
            }
        }

        AppCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: AppTheme.pageBackground

            ColumnLayout {
                objectName: "cartEmpty"
                anchors.centerIn: parent
                visible: cashier.isEmpty
                spacing: 12
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "point_of_sale"
                    size: 72
                    color: Qt.rgba(AppTheme.secondaryText.r, AppTheme.secondaryText.g, AppTheme.secondaryText.b, 0.5)
                }
                Text {
                    text: AppStrings.text("扫码或手动添加商品开始收银", "Scan or add products to start")
                    color: AppTheme.secondaryText
                    font.pixelSize: 15
                }
            }

            ListView {
                id: cartList
                objectName: "cartList"
                anchors.fill: parent
                anchors.margins: 8
                visible: !cashier.isEmpty
                clip: true
                spacing: 8
                model: cashier.cart
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: CartRow {
                    width: cartList.width - 4
                    controller: cashier
                    onRemoved: root.takeKeys()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "cartTotalCount"
                text: AppStrings.text("合计", "Total") + "：" + cashier.totalCountText + " " + AppStrings.text("件", "items") + "   "
                color: AppTheme.text
                font.pixelSize: 16
            }
            Text {
                objectName: "cartTotalMoney"
                Layout.fillWidth: true
                text: "¥" + cashier.totalMoney.toFixed(2)
                color: AppTheme.secondary
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            Button {
                objectName: "cartClear"
                visible: !cashier.isEmpty
                flat: true
                font.capitalization: Font.MixedCase
                text: AppStrings.text("清空", "Clear")
                onClicked: { cashier.clearCart(); root.takeKeys() }
            }
            AppButton {
                objectName: "checkoutButton"
                text: AppStrings.text("结算", "Checkout")
                onClicked: root.checkout()
            }
        }
    }

    BarcodeScanner {
        id: scanner
        onFinished: (code) => { root.addCode(code); root.takeKeys() }
    }
    GoodsPickerDialog {
        id: picker
        controller: cashier
        onClosed: root.takeKeys()
    }
    SettlementDialog {
        id: settlementDialog
        controller: cashier
        onConfirmed: (settlement) => cashier.settleFrom(settlement)
        onClosed: root.takeKeys()
    }
    CashierHistoryPage {
        id: historyPage
        controller: cashier
        onClosed: root.takeKeys()
    }

    component HeaderButton: Button {
        id: headerButton
        flat: true
        font.capitalization: Font.MixedCase
        font.pixelSize: 14
        focusPolicy: Qt.NoFocus
        contentItem: RowLayout {
            spacing: 6
            AppIcon { name: headerButton.icon.name; size: 20; color: AppTheme.primary }
            Text { text: headerButton.text; color: AppTheme.primary; font: headerButton.font }
        }
    }
}
