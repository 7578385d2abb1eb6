import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// New goods of one type booked in: image, basic data, prices, the quantity
// block of the type, supplier and barcode. "确定入库" books once; a refusal
// keeps the page and everything entered. Its texts are Chinese in both languages.
Popup {
    id: root
    objectName: "stockInPage"
    required property var dashboard
    signal booked()

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    readonly property var titles: ({ normal: "新增普通商品", spec: "新增规格商品", date: "新增日期商品", serial: "新增[SN]商品" })
    readonly property var badges: ({ normal: "普通商品", spec: "规格商品", date: "保质期", serial: "SN商品" })

    function openFor(goodsType, kinds, kindUsage) {
        root.open()
        controller.start(goodsType, kinds, kindUsage)
        nameField.field.forceActiveFocus()
    }

    StockInPageController {
        id: controller
        objectName: "stockInController"
        dashboard: root.dashboard
        onToastRequested: (text) => AppToast.show(text)
        onFinished: { BookingSound.bookingSucceeded(); root.close(); root.booked() }
        onConfirmationRequested: (question) => { storageConfirm.message = question; storageConfirm.open() }
    }
    AppConfirmDialog {
        id: storageConfirm
        objectName: "storageConfirmDialog"
        parent: Overlay.overlay
        title: "建库提示"
        cancelText: "取消"
        confirmText: "确定"
        onConfirmed: controller.confirmSubmit()
    }
    readonly property alias controller: controller

    function submit() {
        if (!controller.loading && !controller.busy)
            controller.submit()
    }

    function toggleDecimal(allow) {
        const refusal = controller.setAllowDecimal(allow)
        if (refusal.length > 0)
            AppToast.show(refusal)
    }

    function openUnitCount() {
        unitCount.allowDecimal = controller.allowDecimal
        unitCount.decimalPlaces = controller.decimalPlaces
        unitCount.firstUnit = controller.firstUnit
        unitCount.secondUnit = controller.secondUnit
        unitCount.goodsName = controller.name.trim()
        unitCount.quantity = PriceInput.parse(controller.quantity)
        unitCount.factor = controller.unitFactor
        unitCount.callerTitle = "入库总数"
        unitCount.open()
    }

    function addSerial(code) {
        snDialog.initialCode = code
        snDialog.defaultPrice = controller.snPurchasePrice.trim()
        snDialog.initialTags = ""
        snDialog.open()
    }

    background: Rectangle { color: AppTheme.pageBackground }

    contentItem: ColumnLayout {
        spacing: 0
        Keys.onReturnPressed: root.submit()
        Keys.onEnterPressed: root.submit()

        // Header: back, title, type badge, the booking button.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 64
            color: AppTheme.card
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 24
                spacing: 12
                ToolButton {
                    objectName: "stockInBack"
                    contentItem: AppIcon { name: "arrow_back"; size: 24; color: AppTheme.text }
                    onClicked: root.close()
                }
                Text {
                    objectName: "stockInTitle"
                    text: root.titles[controller.goodsType]
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.bold: true
                }
                Rectangle {
                    implicitWidth: badgeText.implicitWidth + 16
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                    Text { id: badgeText; anchors.centerIn: parent; text: root.badges[controller.goodsType]; color: AppTheme.primary; font.pixelSize: 12; font.bold: true }
                }
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "stockInConfirm"
                    text: "确定入库"
                    enabled: !controller.loading && !controller.busy
                    onClicked: root.submit()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppSpinner {
                anchors.centerIn: parent
                width: 40
                height: 40
                visible: controller.loading
                running: visible
            }
            Flickable {
                id: scroller
                anchors.fill: parent
                visible: !controller.loading
                contentHeight: form.implicitHeight + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                RowLayout {
                    id: form
                    x: 24
                    y: 24
                    width: scroller.width - 48
                    spacing: 24

                    // Image card.
                    Section {
                        Layout.preferredWidth: 240
                        Layout.alignment: Qt.AlignTop
                        title: "商品图标"
                        control: Button {
                            visible: controller.imagePath.length > 0
                            flat: true
                            text: "移除"
                            onClicked: controller.imagePath = ""
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: width
                            radius: 12
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06)
                            border.width: 1
                            border.color: AppTheme.cardBorder
                            GoodsImage {
                                anchors.fill: parent
                                anchors.margins: 8
                                visible: controller.imagePath.length > 0 || controller.name.length > 0
                                imageUrl: controller.imagePath
                                kind: controller.kind
                                name: controller.name
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                visible: controller.imagePath.length === 0 && controller.name.length === 0
                                name: "add_photo_alternate"
                                size: 48
                                color: AppTheme.secondaryText
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: imageChooser.open() }
                        }
                        Text {
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            color: AppTheme.secondaryText
                            font.pixelSize: 12
                            text: controller.imagePath.length > 0 ? "入库后即为该商品图标"
                                  : controller.name.length > 0 ? "点击选择图标（当前为按种类+名称匹配的历史图标）"
                                  : "点击选择商品图标"
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 16

                        Section {
                            Layout.fillWidth: true
                            title: "基本信息"
                            PartySelector {
                                objectName: "stockInKind"
                                Layout.fillWidth: true
                                label: "商品种类 *"
                                value: controller.kind
                                placeholder: "请选择商品种类"
                                onClicked: {
                                    kindSheet.kinds = controller.kinds
                                    kindSheet.kindUsage = controller.kindUsage
                                    kindSheet.currentKind = controller.kind
                                    kindSheet.open()
                                }
                            }
                            LabeledTextInput {
                                id: nameField
                                objectName: "stockInName"
                                Layout.fillWidth: true
                                label: "商品名称 *"
                                text: controller.name
                                onEdited: controller.name = text
                                onAccepted: root.submit()
                            }
                            LabeledTextInput {
                                objectName: "stockInRemark"
                                Layout.fillWidth: true
                                label: "备注（选填）"
                                text: controller.remark
                                onEdited: controller.remark = text
                                onAccepted: root.submit()
                            }
                            PartySelector {
                                objectName: "stockInUnit"
                                visible: controller.goodsType !== "serial"
                                Layout.fillWidth: true
                                label: "设置单位（选填）"
                                value: controller.unitText
                                placeholder: "点击设置一二级单位换算"
                                onClicked: {
                                    unitDialog.firstUnits = controller.firstUnits
                                    unitDialog.secondUnits = controller.secondUnits
                                    unitDialog.goodsName = controller.name.trim()
                                    unitDialog.current = controller.unitFactor > 0
                                        ? { firstUnit: controller.firstUnit, secondUnit: controller.secondUnit, factor: controller.unitFactor }
                                        : null
                                    unitDialog.open()
                                }
                            }
                        }

                        Section {
                            Layout.fillWidth: true
                            title: "价格"
                            RowLayout {
                                spacing: 12
                                LabeledTextInput {
                                    objectName: "stockInPurchasePrice"
                                    Layout.fillWidth: true
                                    label: controller.goodsType === "serial" ? "SN单价（进价）" : "进价"
                                    number: true
                                    text: controller.goodsType === "serial" ? controller.snPurchasePrice : controller.purchasePrice
                                    onEdited: {
                                        if (controller.goodsType === "serial") controller.snPurchasePrice = text
                                        else controller.purchasePrice = text
                                    }
                                    onAccepted: root.submit()
                                }
                                LabeledTextInput {
                                    objectName: "stockInSalePrice"
                                    Layout.fillWidth: true
                                    label: "售价"
                                    number: true
                                    text: controller.salePrice
                                    onEdited: controller.salePrice = text
                                    onAccepted: root.submit()
                                }
                            }
                        }

                        // Quantity of ordinary and dated goods.
                        Section {
                            visible: controller.goodsType === "normal" || controller.goodsType === "date"
                            Layout.fillWidth: true
                            title: controller.goodsType === "date" ? "日期 / 数量" : "数量"
                            control: DecimalToggle {}
                            Button {
                                objectName: "stockInExpiry"
                                visible: controller.goodsType === "date"
                                Layout.fillWidth: true
                                font.capitalization: Font.MixedCase
                                text: controller.expiry.length > 0 ? "到期时间：" + controller.expiry : "设置到期时间 *"
                                Material.foreground: controller.expiry.length > 0 ? AppTheme.text : AppTheme.error
                                onClicked: { expiryDialog.currentText = controller.expiry; expiryDialog.open() }
                            }
                            RowLayout {
                                spacing: 12
                                QtyField {
                                    objectName: "stockInQuantity"
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    label: controller.goodsType === "date" ? "数量"
                                           : controller.allowDecimal ? "数量（小数）" : "数量（整数）"
                                    allowDecimal: controller.allowDecimal
                                    decimalPlaces: controller.decimalPlaces
                                    tappable: controller.unitFactor > 0
                                    helpLine: controller.unitFactor > 0 ? controller.unitText + "，点击按单位录入" : ""
                                    text: controller.quantity
                                    onEdited: controller.quantity = text
                                    onTapped: root.openUnitCount()
                                    onAccepted: root.submit()
                                }
                                LabeledTextInput {
                                    objectName: "stockInTotal"
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    label: "入库总额（自动）"
                                    readOnly: true
                                    text: controller.total
                                }
                            }
                        }

                        // Specifications.
                        Section {
                            visible: controller.goodsType === "spec"
                            Layout.fillWidth: true
                            title: "规格明细  共 " + controller.specEntries.length + " 条"
                            control: RowLayout {
                                DecimalToggle {}
                                Button {
                                    objectName: "stockInAddSpec"
                                    flat: true
                                    text: "新增规格"
                                    onClicked: {
                                        specDialog.allowDecimal = controller.allowDecimal
                                        specDialog.decimalPlaces = controller.decimalPlaces
                                        specDialog.colors = controller.colors
                                        specDialog.sizes = controller.sizes
                                        specDialog.open()
                                    }
                                }
                            }
                            Text {
                                visible: controller.specEntries.length === 0
                                text: "请点击右上角「新增规格」添加"
                                color: AppTheme.secondaryText
                            }
                            Repeater {
                                model: controller.specEntries
                                delegate: RowLayout {
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Rectangle {
                                        width: 24
                                        height: 24
                                        radius: 12
                                        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
                                        Text { anchors.centerIn: parent; text: index + 1; color: AppTheme.primary; font.pixelSize: 12; font.bold: true }
                                    }
                                    Text { Layout.fillWidth: true; text: modelData.text; color: AppTheme.text; elide: Text.ElideRight }
                                    ToolButton {
                                        objectName: "removeSpec_" + index
                                        ToolTip.visible: hovered
                                        ToolTip.text: "删除该规格"
                                        contentItem: AppIcon { name: "delete_outline"; size: 20; color: AppTheme.error }
                                        onClicked: controller.removeSpecEntry(index)
                                    }
                                }
                            }
                        }

                        // Serial-number pieces.
                        Section {
                            visible: controller.goodsType === "serial"
                            Layout.fillWidth: true
                            title: "SN 商品  共 " + controller.snEntries.length + " 条"
                            control: RowLayout {
                                Button { objectName: "stockInSnAdd"; flat: true; text: "添加"; onClicked: root.addSerial("") }
                                Button { objectName: "stockInSnScan"; flat: true; text: "扫码添加"; onClicked: { scanner.target = "sn"; scanner.scan() } }
                            }
                            Text {
                                visible: controller.snEntries.length === 0
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: "请点击「添加」或「扫码添加」录入 SN 商品（每条含进价、标签）"
                                color: AppTheme.secondaryText
                            }
                            Repeater {
                                model: controller.snEntries
                                delegate: SerialEntryRow {
                                    Layout.fillWidth: true
                                    onRemove: controller.removeSnEntry(index)
                                }
                            }
                        }

                        Section {
                            Layout.fillWidth: true
                            title: "供应商 / 二维码"
                            PartySelector {
                                objectName: "stockInSupplier"
                                Layout.fillWidth: true
                                label: "供应商（选填）"
                                value: controller.supplier
                                placeholder: "请选择供应商"
                                onClicked: {
                                    supplierSheet.parties = controller.suppliers
                                    supplierSheet.current = controller.supplier
                                    supplierSheet.open()
                                }
                            }
                            RowLayout {
                                visible: controller.goodsType === "normal" || controller.goodsType === "date"
                                spacing: 8
                                LabeledTextInput {
                                    objectName: "stockInBarcode"
                                    Layout.fillWidth: true
                                    label: "二维码 / 条码（选填）"
                                    hint: "可手动输入或点右侧扫码"
                                    text: controller.barcode
                                    onEdited: controller.barcode = text
                                }
                                Button {
                                    Layout.alignment: Qt.AlignBottom
                                    text: "扫码"
                                    onClicked: { scanner.target = "barcode"; scanner.scan() }
                                }
                            }
                        }
                        Text {
                            objectName: "stockInFailure"
                            visible: controller.failure.length > 0
                            Layout.fillWidth: true
                            text: controller.failure
                            color: AppTheme.error
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }

    component Section: FormSection {}

    component DecimalToggle: RowLayout {
        spacing: 0
        Button {
            objectName: "toggleInteger"
            flat: true
            checkable: true
            checked: !controller.allowDecimal
            text: "整数"
            onClicked: root.toggleDecimal(false)
        }
        Button {
            objectName: "toggleDecimal"
            flat: true
            checkable: true
            checked: controller.allowDecimal
            text: "小数"
            onClicked: root.toggleDecimal(true)
        }
    }

    FileDialog {
        id: imageChooser
        nameFilters: ["图片 (*.jpg *.jpeg *.png *.webp *.heic)"]
        onAccepted: controller.imagePath = selectedFile.toString().replace(/^file:\/\//, "")
    }
    GoodsKindSheet {
        id: kindSheet
        saveKinds: (list) => controller.saveKinds(list)
        onPicked: (kind) => controller.kind = kind
    }
    GoodsUnitDialog {
        id: unitDialog
        addUnit: (firstLevel, name) => controller.addUnit(firstLevel, name)
        onUnitChosen: (first, second, factor) => controller.setUnit(first, second, factor)
    }
    UnitCountDialog {
        id: unitCount
        onTotalChosen: (total) => controller.applyUnitCount(total)
    }
    PartyPickerSheet {
        id: supplierSheet
        label: "供应商"
        onPicked: (name) => controller.chooseSupplier(name)
    }
    ExpiryDateDialog {
        id: expiryDialog
        onChosen: (isoDate) => controller.expiry = isoDate
    }
    SpecEntryEditDialog {
        id: specDialog
        onOptionAdded: (isColor, option) => controller.rememberOption(isColor, option)
        onEntryChosen: (color, size, count, purchasePrice, salePrice) =>
            controller.addSpecEntry(color, size, count, purchasePrice, salePrice)
    }
    SnEntryEditDialog {
        id: snDialog
        onEntryChosen: (code, price, tags) => {
            const refusal = controller.addSnEntry(code, price, tags)
            if (refusal.length > 0)
                AppToast.show(refusal)
        }
    }
    BarcodeScanner {
        id: scanner
        property string target
        onFinished: (code) => {
            const trimmed = code.trim()
            if (trimmed.length === 0)
                return
            if (scanner.target === "sn")
                root.addSerial(trimmed)
            else
                controller.barcode = trimmed
        }
    }
}
