import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// New stock-out: a goods, its quantity by specification, batch, serial code
// or plainly, a price, a customer and a remark. Confirm books once; a refusal
// keeps the dialog and what was entered.
Dialog {
    id: root
    objectName: "stockOutDialog"
    required property var dashboard
    property string seedKind
    property string seedName
    signal booked()

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 560
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 800) * 0.8)
    title: AppStrings.text("新增出库", "New Stock-Out")
    closePolicy: Popup.CloseOnEscape

    function openFor(kind, name) {
        root.seedKind = kind
        root.seedName = name
        root.open()
        controller.start(kind, name)
    }

    StockOutDialogController {
        id: controller
        objectName: "stockOutController"
        dashboard: root.dashboard
        isZh: AppStrings.isZh
        guard: stockOutGuard
        onToastRequested: (text) => AppToast.show(text)
        onFinished: { BookingSound.bookingSucceeded(); root.close(); root.booked() }
    }
    readonly property alias controller: controller
    OperationGuard {
        id: stockOutGuard
        store: OperationPasswordStore
        active: root.visible
    }
    PasswordPromptDialog {
        objectName: "stockOutPasswordPrompt"
        parent: Overlay.overlay
        guard: stockOutGuard
    }

    contentItem: Flickable {
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Keys.onReturnPressed: controller.submit()
        Keys.onEnterPressed: controller.submit()

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 12

            LabeledTextInput {
                visible: controller.seeded
                Layout.fillWidth: true
                label: AppStrings.text("库存商品", "Inventory Goods")
                readOnly: true
                text: controller.seedLabel
            }
            ColumnLayout {
                visible: !controller.seeded
                Layout.fillWidth: true
                spacing: 4
                Text { text: AppStrings.text("库存商品", "Inventory Goods"); color: AppTheme.secondaryText; font.pixelSize: 13 }
                ComboBox {
                    objectName: "stockOutGoods"
                    Layout.fillWidth: true
                    model: controller.goodsLabels
                    currentIndex: controller.selectedIndex
                    onActivated: (index) => controller.selectedIndex = index
                }
            }
            AppSpinner {
                Layout.alignment: Qt.AlignHCenter
                width: 32
                height: 32
                visible: controller.loadingDetail
                running: visible
            }

            ColumnLayout {
                visible: controller.form.length > 0
                Layout.fillWidth: true
                spacing: 12

                ScrollHintSection {
                    objectName: "stockOutSpecBox"
                    visible: controller.form === "spec"
                    Layout.fillWidth: true
                    title: AppStrings.text("选择规格出库数量", "Spec quantities")
                    Repeater {
                        model: controller.specRows
                        delegate: RowLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true
                                text: modelData.label + "  (" + AppStrings.text("库存", "Stock") + " " + modelData.stockText + ")"
                                color: AppTheme.text
                                elide: Text.ElideRight
                            }
                            QtyField {
                                objectName: "specQty_" + index
                                Layout.preferredWidth: 92
                                Layout.maximumWidth: 92
                                compact: true
                                maximum: modelData.stock
                                allowDecimal: controller.allowDecimal
                                decimalPlaces: controller.decimalPlaces
                                text: modelData.text
                                onEdited: controller.setRowText(index, text)
                                onAccepted: controller.submit()
                            }
                        }
                    }
                }
                ScrollHintSection {
                    objectName: "stockOutBatchBox"
                    visible: controller.form === "batch"
                    Layout.fillWidth: true
                    title: AppStrings.text("选择批次出库数量", "Batch quantities")
                    Repeater {
                        model: controller.batchRows
                        delegate: RowLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Text { text: AppStrings.text("批次号", "Batch") + ": " + modelData.id; color: AppTheme.text; font.pixelSize: 13 }
                                Text { text: AppStrings.text("到期", "Expiry") + ": " + modelData.expiry; color: AppTheme.text; font.pixelSize: 13 }
                                Text { text: AppStrings.text("库存", "Stock") + " " + modelData.stockText; color: AppTheme.secondaryText; font.pixelSize: 11 }
                            }
                            QtyField {
                                objectName: "batchQty_" + index
                                Layout.preferredWidth: 92
                                Layout.maximumWidth: 92
                                compact: true
                                maximum: modelData.stock
                                allowDecimal: controller.allowDecimal
                                decimalPlaces: controller.decimalPlaces
                                text: modelData.text
                                onEdited: controller.setRowText(index, text)
                                onAccepted: controller.submit()
                            }
                        }
                    }
                }
                ScrollHintSection {
                    objectName: "stockOutSerialBox"
                    visible: controller.form === "serial"
                    Layout.fillWidth: true
                    title: AppStrings.text("选择 SN 条码出库", "Select S/N codes")
                    Repeater {
                        model: controller.serialRows
                        // Drawn with the icon font: the same in both themes, no bitmap indicator.
                        delegate: AbstractButton {
                            id: codeRow
                            required property var modelData
                            objectName: "snCheck_" + modelData.code
                            Layout.fillWidth: true
                            implicitHeight: 36
                            checkable: true
                            checked: modelData.checked
                            onToggled: controller.setCodeChecked(modelData.code, checked)
                            contentItem: RowLayout {
                                spacing: 10
                                AppIcon {
                                    name: codeRow.checked ? "check_box" : "check_box_outline_blank"
                                    size: 22
                                    color: codeRow.checked ? AppTheme.primary : AppTheme.secondaryText
                                }
                                Text { Layout.fillWidth: true; text: codeRow.modelData.code; color: AppTheme.text; font.pixelSize: 14 }
                            }
                        }
                    }
                }
                QtyField {
                    objectName: "stockOutQuantity"
                    visible: controller.form === "plain"
                    Layout.fillWidth: true
                    label: controller.allowDecimal ? AppStrings.text("出库数量（可小数）", "Count (decimal)")
                                                   : AppStrings.text("出库数量（整数）", "Count (integer)")
                    maximum: controller.stock
                    allowDecimal: controller.allowDecimal
                    decimalPlaces: controller.decimalPlaces
                    tappable: controller.hasUnit
                    helpLine: controller.unitHelp
                    text: controller.quantity
                    onEdited: controller.quantity = text
                    onAccepted: controller.submit()
                    onTapped: {
                        unitCount.allowDecimal = controller.allowDecimal
                        unitCount.decimalPlaces = controller.decimalPlaces
                        unitCount.firstUnit = controller.firstUnit
                        unitCount.secondUnit = controller.secondUnit
                        unitCount.goodsName = controller.goodsName
                        unitCount.quantity = PriceInput.parse(controller.quantity)
                        unitCount.factor = controller.unitFactor
                        unitCount.callerTitle = AppStrings.text("出库总数", "Total out")
                        unitCount.open()
                    }
                }

                Text {
                    objectName: "stockOutTotalLine"
                    text: AppStrings.text("合计出库", "Total out") + "：" + controller.outCountText + "   /   "
                          + AppStrings.text("库存", "Stock") + " " + controller.stockText
                    color: AppTheme.text
                    font.pixelSize: 14
                    font.bold: true
                }
                RowLayout {
                    spacing: 12
                    LabeledTextInput {
                        objectName: "stockOutPrice"
                        Layout.fillWidth: true
                        label: AppStrings.text("出库单价", "Unit Price")
                        number: true
                        suffix: controller.priceUnit
                        text: controller.unitPrice
                        onEdited: controller.unitPrice = text
                        onAccepted: controller.submit()
                    }
                    LabeledTextInput {
                        objectName: "stockOutTotal"
                        Layout.fillWidth: true
                        label: AppStrings.text("出库总价（自动）", "Total (auto)")
                        readOnly: true
                        text: controller.totalText
                    }
                }
                PartySelector {
                    objectName: "stockOutCustomer"
                    Layout.fillWidth: true
                    label: AppStrings.text("客户", "Customer")
                    value: controller.customer
                    placeholder: AppStrings.text("请选择客户", "Select customer")
                    onClicked: {
                        customerSheet.parties = controller.customers
                        customerSheet.current = controller.customer
                        customerSheet.open()
                    }
                }
                LabeledTextInput {
                    objectName: "stockOutRemark"
                    Layout.fillWidth: true
                    label: AppStrings.text("备注（选填）", "Remark")
                    text: controller.remark
                    onEdited: controller.remark = text
                    onAccepted: controller.submit()
                }
                Text {
                    objectName: "stockOutFailure"
                    visible: controller.failure.length > 0
                    Layout.fillWidth: true
                    text: controller.failure
                    color: AppTheme.error
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "stockOutCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("取消", "Cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "stockOutConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("确定出库", "Confirm")
            enabled: controller.canConfirm
            onClicked: controller.submit()
        }
    }

    PartyPickerSheet {
        id: customerSheet
        label: "客户"
        onPicked: (name) => controller.chooseCustomer(name)
    }
    UnitCountDialog {
        id: unitCount
        onTotalChosen: (total) => controller.applyUnitCount(total)
    }
}
