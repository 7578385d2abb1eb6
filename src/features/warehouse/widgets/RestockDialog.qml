import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// More stock of an existing goods, in the form its kind needs. Confirm books
// once; a refusal keeps the dialog and what was entered.
Dialog {
    id: root
    objectName: "restockDialog"
    required property var dashboard
    signal booked()

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 560
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 800) * 0.8)
    title: AppStrings.text("入库（补货）", "Restock")
    closePolicy: Popup.CloseOnEscape

    function openFor(kind, name) {
        root.open()
        controller.start(kind, name)
    }

    RestockDialogController {
        id: controller
        objectName: "restockController"
        dashboard: root.dashboard
        isZh: AppStrings.isZh
        onToastRequested: (text) => AppToast.show(text)
        onFinished: { BookingSound.bookingSucceeded(); root.close(); root.booked() }
    }
    readonly property alias controller: controller

    function openUnitCount() {
        unitCount.allowDecimal = controller.allowDecimal
        unitCount.decimalPlaces = controller.decimalPlaces
        unitCount.firstUnit = controller.firstUnit
        unitCount.secondUnit = controller.secondUnit
        unitCount.goodsName = controller.goodsName
        unitCount.quantity = PriceInput.parse(controller.quantity)
        unitCount.factor = controller.unitFactor
        unitCount.callerTitle = AppStrings.text("入库总数", "Total in")
        unitCount.open()
    }

    function addSerial(code) {
        snDialog.initialCode = code
        snDialog.defaultPrice = controller.serialPrice.trim()
        snDialog.initialTags = ""
        snDialog.open()
    }

    contentItem: Flickable {
        implicitHeight: controller.loading ? 120 : body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        AppSpinner {
            anchors.centerIn: parent
            width: 36
            height: 36
            visible: controller.loading
            running: visible
        }

        ColumnLayout {
            id: body
            visible: !controller.loading
            width: parent.width
            spacing: 12

            LabeledTextInput {
                objectName: "restockGoods"
                Layout.fillWidth: true
                label: AppStrings.text("商品", "Goods")
                readOnly: true
                text: controller.goodsLabel
            }

            // Specification goods: free combinations of the stored colours and sizes.
            Rectangle {
                visible: controller.form === "spec"
                Layout.fillWidth: true
                implicitHeight: specColumn.implicitHeight + 24
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: AppTheme.outline
                ColumnLayout {
                    id: specColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6
                    Text { text: AppStrings.text("规格组合（可自由添加）", "Spec combinations"); color: AppTheme.text; font.bold: true }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Text { Layout.fillWidth: true; Layout.preferredWidth: 1; text: AppStrings.text("颜色", "Color"); color: AppTheme.secondaryText }
                        Text { Layout.fillWidth: true; Layout.preferredWidth: 1; text: AppStrings.text("尺寸", "Size"); color: AppTheme.secondaryText }
                        Text { Layout.preferredWidth: 70; text: AppStrings.text("数量", "Qty"); color: AppTheme.secondaryText }
                        Text { Layout.preferredWidth: 76; text: AppStrings.text("进价", "Price"); color: AppTheme.secondaryText }
                        Item { Layout.preferredWidth: 36 }
                    }
                    Repeater {
                        model: controller.specRows
                        delegate: RowLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 6
                            ComboBox {
                                objectName: "restockColor_" + index
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                model: controller.colorChoices
                                displayText: currentIndex < 0 ? AppStrings.text("选择", "Pick") : currentText
                                currentIndex: controller.colorChoices.indexOf(modelData.color)
                                onActivated: (i) => controller.setSpecRow(index, "color", controller.colorChoices[i])
                            }
                            ComboBox {
                                objectName: "restockSize_" + index
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                model: controller.sizeChoices
                                displayText: currentIndex < 0 ? AppStrings.text("选择", "Pick") : currentText
                                currentIndex: controller.sizeChoices.indexOf(modelData.size)
                                onActivated: (i) => controller.setSpecRow(index, "size", controller.sizeChoices[i])
                            }
                            QtyField {
                                objectName: "restockSpecQty_" + index
                                Layout.preferredWidth: 70
                                Layout.maximumWidth: 70
                                compact: true
                                allowDecimal: controller.allowDecimal
                                decimalPlaces: controller.decimalPlaces
                                text: modelData.qty
                                onEdited: controller.setSpecRow(index, "qty", text)
                                onAccepted: controller.submit()
                            }
                            PriceTextField {
                                objectName: "restockSpecPrice_" + index
                                Layout.preferredWidth: 76
                                Layout.maximumWidth: 76
                                placeholderText: "0"
                                text: modelData.price
                                onTextEdited: controller.setSpecRow(index, "price", text)
                                onAccepted: controller.submit()
                            }
                            ToolButton {
                                Layout.preferredWidth: 36
                                opacity: controller.specRows.length >= 2 ? 1 : 0
                                enabled: controller.specRows.length >= 2
                                contentItem: AppIcon { name: "remove_circle_outline"; size: 20; color: AppTheme.error }
                                onClicked: controller.removeSpecRow(index)
                            }
                        }
                    }
                    Button {
                        objectName: "restockAddSpec"
                        flat: true
                        font.capitalization: Font.MixedCase
                        text: AppStrings.text("添加规格", "Add spec")
                        icon.name: "add"
                        onClicked: controller.addSpecRow()
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.cardBorder }
                    Text {
                        objectName: "restockSpecSummary"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: AppTheme.text
                        text: AppStrings.text("数量", "Qty") + ": " + controller.specQuantityText + "    "
                              + AppStrings.text("进价", "Prices") + ": " + controller.specPricesText + "    "
                              + AppStrings.text("总价", "Total") + ": " + controller.specTotalText
                    }
                }
            }

            // Serial-number goods.
            Rectangle {
                visible: controller.form === "serial"
                Layout.fillWidth: true
                implicitHeight: snColumn.implicitHeight + 24
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: AppTheme.outline
                ColumnLayout {
                    id: snColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6
                    RowLayout {
                        Text {
                            Layout.fillWidth: true
                            text: AppStrings.text("SN 商品  共 " + controller.snEntries.length + " 条", "S/N items  " + controller.snEntries.length)
                            color: AppTheme.text
                            font.bold: true
                        }
                        Button { objectName: "restockSnAdd"; flat: true; font.capitalization: Font.MixedCase; text: AppStrings.text("添加", "Add"); onClicked: root.addSerial("") }
                        Button { objectName: "restockSnScan"; flat: true; font.capitalization: Font.MixedCase; text: AppStrings.text("扫码添加", "Scan"); onClicked: snScanner.scan() }
                    }
                    Text {
                        visible: controller.snEntries.length === 0
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: AppStrings.text("点击「添加」输入条码，或点击「扫码添加」；每条可填写进价和标签", "Add or scan an S/N; each item can have its own price and tags")
                        color: AppTheme.secondaryText
                    }
                    Repeater {
                        model: controller.snEntries
                        delegate: SerialEntryRow {
                            Layout.fillWidth: true
                            priceWord: AppStrings.text("进价", "Price")
                            tagsWord: AppStrings.text("标签", "Tags")
                            removeTip: AppStrings.text("删除该 SN", "Remove S/N")
                            onRemove: controller.removeSnEntry(index)
                        }
                    }
                }
            }
            RowLayout {
                visible: controller.form === "serial"
                spacing: 12
                LabeledTextInput { objectName: "restockSerialPrice"; Layout.fillWidth: true; label: AppStrings.text("SN 单价", "S/N Price"); number: true; suffix: controller.priceUnit; text: controller.serialPrice; onEdited: controller.serialPrice = text }
                LabeledTextInput { Layout.fillWidth: true; label: AppStrings.text("售价", "Sale Price"); number: true; suffix: controller.priceUnit; text: controller.salePrice; onEdited: controller.salePrice = text }
            }

            // Ordinary and dated goods: a count (by units when the goods has them).
            QtyField {
                objectName: "restockQuantity"
                visible: controller.form === "normal" || controller.form === "date"
                Layout.fillWidth: true
                label: AppStrings.text("入库数量", "Count")
                allowDecimal: controller.allowDecimal
                decimalPlaces: controller.decimalPlaces
                tappable: controller.hasUnit
                helpLine: controller.unitHelp
                text: controller.quantity
                onEdited: controller.quantity = text
                onTapped: root.openUnitCount()
                onAccepted: controller.submit()
            }
            Button {
                objectName: "restockExpiry"
                visible: controller.form === "date"
                Layout.fillWidth: true
                font.capitalization: Font.MixedCase
                text: controller.expiry.length > 0 ? AppStrings.text("到期", "Expiry") + ": " + controller.expiry
                                                   : AppStrings.text("选择到期日期", "Pick expiry date")
                onClicked: {
                    const now = new Date()
                    datePicker.minimumDate = new Date(now.getFullYear() - 1, 0, 1)
                    datePicker.maximumDate = new Date(now.getFullYear() + 20, 0, 1)
                    datePicker.selectedDate = now
                    datePicker.open()
                }
            }
            RowLayout {
                visible: controller.form === "normal" || controller.form === "date"
                spacing: 12
                LabeledTextInput { objectName: "restockPurchasePrice"; Layout.fillWidth: true; label: AppStrings.text("进价", "Purchase Price"); number: true; suffix: controller.priceUnit; text: controller.purchasePrice; onEdited: controller.purchasePrice = text; onAccepted: controller.submit() }
                LabeledTextInput { objectName: "restockSalePrice"; Layout.fillWidth: true; label: AppStrings.text("售价", "Sale Price"); number: true; suffix: controller.priceUnit; text: controller.salePrice; onEdited: controller.salePrice = text; onAccepted: controller.submit() }
            }

            PartySelector {
                objectName: "restockSupplier"
                Layout.fillWidth: true
                label: AppStrings.text("供应商", "Supplier")
                value: controller.supplier
                placeholder: AppStrings.text("请选择供应商", "Select supplier")
                onClicked: {
                    supplierSheet.parties = controller.suppliers
                    supplierSheet.current = controller.supplier
                    supplierSheet.open()
                }
            }
            LabeledTextInput {
                objectName: "restockRemark"
                Layout.fillWidth: true
                label: AppStrings.text("备注（选填）", "Remark")
                text: controller.remark
                onEdited: controller.remark = text
                onAccepted: controller.submit()
            }
            Text {
                objectName: "restockFailure"
                visible: controller.failure.length > 0
                Layout.fillWidth: true
                text: controller.failure
                color: AppTheme.error
                wrapMode: Text.Wrap
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "restockCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("取消", "Cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "restockConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("确定入库", "Confirm")
            enabled: !controller.loading && !controller.busy
            onClicked: controller.submit()
        }
    }

    PartyPickerSheet {
        id: supplierSheet
        label: "供应商"
        onPicked: (name) => controller.chooseSupplier(name)
    }
    UnitCountDialog {
        id: unitCount
        onTotalChosen: (total) => controller.applyUnitCount(total)
    }
    DatePickerDialog {
        id: datePicker
        onPicked: (isoDate) => controller.setExpiryDate(isoDate)
    }
    SnEntryEditDialog {
        id: snDialog
        bilingual: true
        onEntryChosen: (code, price, tags) => {
            const refusal = controller.addSnEntry(code, price, tags)
            if (refusal.length > 0)
                AppToast.show(refusal)
        }
    }
    BarcodeScanner {
        id: snScanner
        onFinished: (code) => { if (code.trim().length > 0) root.addSerial(code.trim()) }
    }
}
