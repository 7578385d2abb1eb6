import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One goods of warehouse 1 changed outside stock in and stock out: picture,
// basic data, prices and quantity, tags, and the breakdown of its type. It
// ends with finished(changed), whichever way it is left. Its texts are
// Chinese in both languages.
Popup {
    id: root
    objectName: "productEditPage"
    signal finished(bool changed)

    readonly property alias controller: controller
    readonly property var badgeColors: ({ serial: "#3F51B5", spec: "#673AB7", date: "#009688" })
    readonly property color badgeColor: root.badgeColors[controller.goodsType] !== undefined
                                        ? root.badgeColors[controller.goodsType] : AppTheme.primary

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    function openFor(kind, name) {
        root.open()
        controller.load(kind, name)
    }

    onClosed: root.finished(controller.hasChanges)

    ProductEditController {
        id: controller
        objectName: "productEditController"
        database: AppDatabase
        settings: AppSettingsModel
        onToastRequested: (text) => AppToast.show(text)
        onSaved: root.close()
    }

    function askSave() {
        if (controller.loading || controller.saving || !controller.exists)
            return
        saveQuestion.open()
    }

    function openQuantity() {
        const action = controller.quantityAction()
        if (action === "spec" || action === "date") {
            quantityDialog.title = action === "spec" ? "编辑规格数量" : "保质期批次"
            quantityDialog.dialogWidth = action === "spec" ? 460 : 520
            quantityDialog.listHeight = action === "spec" ? -1 : 420
            quantityDialog.allowDecimal = controller.allowDecimal
            quantityDialog.rows = controller.quantityRows()
            quantityDialog.open()
        } else if (action === "unit") {
            unitCount.allowDecimal = controller.allowDecimal
            unitCount.decimalPlaces = controller.decimalPlaces
            unitCount.firstUnit = controller.firstUnit
            unitCount.secondUnit = controller.secondUnit
            unitCount.goodsName = controller.name.trim()
            unitCount.quantity = PriceInput.parse(controller.quantity)
            unitCount.factor = controller.unitFactor
            unitCount.callerTitle = "数量总计"
            unitCount.open()
        }
    }

    background: Rectangle { color: AppTheme.pageBackground }

    contentItem: ColumnLayout {
        spacing: 0

        // Header: back, title, type badge, save.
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
                    objectName: "productEditBack"
                    contentItem: AppIcon { name: "arrow_back"; size: 24; color: AppTheme.text }
                    onClicked: root.close()
                }
                Text {
                    objectName: "productEditTitle"
                    text: "编辑商品"
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.bold: true
                }
                Rectangle {
                    objectName: "productTypeBadge"
                    visible: controller.exists
                    implicitWidth: badgeLabel.implicitWidth + 16
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(root.badgeColor.r, root.badgeColor.g, root.badgeColor.b, 0.12)
                    Text {
                        id: badgeLabel
                        anchors.centerIn: parent
                        text: controller.badgeText
                        // Indigo and deep purple need their light tones to read on a dark card.
                        color: AppTheme.isDark ? Qt.lighter(root.badgeColor, 1.7) : root.badgeColor
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
                Item { Layout.fillWidth: true }
                AppSpinner {
                    width: 22
                    height: 22
                    running: controller.saving
                }
                ToolButton {
                    objectName: "productPrintLabels"
                    visible: !controller.loading && controller.exists
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("打印商品标签", "Print Goods Labels")
                    contentItem: AppIcon { name: "qr_code"; size: 24; color: AppTheme.primary }
                    onClicked: labelDialog.openFor([{ "goodsKind": controller.kind, "goodsName": controller.name,
                                                      "salePrice": Number(controller.salePrice) || 0,
                                                      "qrCode": controller.barcode }], 1)
                }
                AppButton {
                    objectName: "productEditSave"
                    visible: !controller.loading && controller.exists
                    text: "保存"
                    enabled: !controller.saving
                    onClicked: root.askSave()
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
                running: controller.loading
            }
            Text {
                objectName: "productMissing"
                anchors.centerIn: parent
                visible: !controller.loading && !controller.exists
                text: "商品不存在或已被删除"
                color: AppTheme.secondaryText
                font.pixelSize: 16
            }
            Flickable {
                id: scroller
                objectName: "productEditScroller"
                anchors.fill: parent
                visible: !controller.loading && controller.exists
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

                    // Picture.
                    FormSection {
                        Layout.preferredWidth: 280
                        Layout.alignment: Qt.AlignTop
                        title: "商品图标"
                        GoodsImageView {
                            objectName: "productImage"
                            Layout.fillWidth: true
                            Layout.preferredHeight: width
                            imageUrl: controller.imageUrl
                            goodsKind: controller.storedKind
                            goodsName: controller.storedName
                            cacheWidth: 400
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: imageChooser.open() }
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: "点击更换商品图标"
                            color: AppTheme.secondaryText
                            font.pixelSize: 12
                        }
                        Button {
                            objectName: "productGalleryButton"
                            Layout.fillWidth: true
                            flat: true
                            font.capitalization: Font.MixedCase
                            text: "高清大图 (最多12张)"
                            icon.name: "photo_library"
                            Material.foreground: AppTheme.primary
                            background: Rectangle { implicitHeight: 38; radius: 8; color: "transparent"; border.width: 1; border.color: AppTheme.primary }
                            // The images are kept under the stored key until a save renames the goods.
                            onClicked: gallery.openFor(controller.storedKind, controller.storedName)
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 16

                        FormSection {
                            Layout.fillWidth: true
                            title: "基本信息"
                            PartySelector {
                                objectName: "productKind"
                                Layout.fillWidth: true
                                label: "商品种类"
                                value: controller.kind
                                placeholder: "请选择商品种类"
                                onClicked: kindDialog.open()
                            }
                            LabeledTextInput {
                                objectName: "productName"
                                Layout.fillWidth: true
                                label: "商品名称"
                                text: controller.name
                                onEdited: controller.name = text
                            }
                            ColumnLayout {
                                objectName: "productBarcode"
                                visible: controller.goodsType !== "serial"
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    LabeledTextInput {
                                        id: barcodeField
                                        objectName: "productBarcodeField"
                                        Layout.fillWidth: true
                                        label: "条码"
                                        text: controller.barcode
                                        onEdited: controller.barcode = text
                                    }
                                    ToolButton {
                                        objectName: "productBarcodeScan"
                                        Layout.alignment: Qt.AlignBottom
                                        ToolTip.visible: hovered
                                        ToolTip.text: "扫码"
                                        contentItem: AppIcon { name: "qr_code_scanner"; size: 24; color: AppTheme.primary }
                                        onClicked: scanner.scan()
                                    }
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text { text: "备注"; color: AppTheme.secondaryText; font.pixelSize: 13 }
                                TextArea {
                                    objectName: "productRemark"
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 68
                                    wrapMode: TextEdit.Wrap
                                    leftPadding: 10
                                    rightPadding: 10
                                    topPadding: 8
                                    bottomPadding: 8
                                    text: controller.remark
                                    onTextChanged: if (activeFocus || text !== controller.remark) controller.remark = text
                                    background: Rectangle {
                                        radius: 6
                                        color: "transparent"
                                        border.width: parent.activeFocus ? 2 : 1
                                        border.color: parent.activeFocus ? AppTheme.primary : AppTheme.outline
                                    }
                                }
                            }
                            PartySelector {
                                objectName: "productUnit"
                                visible: controller.goodsType !== "serial"
                                Layout.fillWidth: true
                                label: "设置单位（选填）"
                                value: controller.hasUnit ? controller.unitText : ""
                                placeholder: "点击设置一二级单位换算"
                                onClicked: {
                                    unitDialog.firstUnits = controller.firstUnits
                                    unitDialog.secondUnits = controller.secondUnits
                                    unitDialog.goodsName = controller.name.trim()
                                    unitDialog.current = controller.hasUnit
                                        ? { firstUnit: controller.firstUnit, secondUnit: controller.secondUnit, factor: controller.unitFactor }
                                        : null
                                    unitDialog.open()
                                }
                            }
                        }

                        FormSection {
                            Layout.fillWidth: true
                            title: "价格与数量"
                            control: RowLayout {
                                objectName: "productDecimalSwitch"
                                visible: controller.goodsType !== "serial"
                                enabled: controller.decimalSwitchEnabled
                                spacing: 0
                                Button {
                                    objectName: "productInteger"
                                    flat: true
                                    checkable: true
                                    checked: !controller.allowDecimal
                                    text: "整数"
                                    onClicked: { controller.allowDecimal = false; checked = Qt.binding(() => !controller.allowDecimal) }
                                }
                                Button {
                                    objectName: "productDecimal"
                                    flat: true
                                    checkable: true
                                    checked: controller.allowDecimal
                                    text: "小数"
                                    onClicked: { controller.allowDecimal = true; checked = Qt.binding(() => controller.allowDecimal) }
                                }
                            }
                            GridLayout {
                                Layout.fillWidth: true
                                columns: 3
                                columnSpacing: 12
                                rowSpacing: 12
                                LabeledTextInput {
                                    objectName: "productAverageCost"
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    label: "平均成本价"
                                    number: true
                                    text: controller.averageCost
                                    onEdited: controller.averageCost = text
                                }
                                QtyField {
                                    objectName: "productQuantity"
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    label: "数量"
                                    allowDecimal: controller.allowDecimal
                                    decimalPlaces: Math.max(controller.decimalPlaces, controller.allowDecimal ? 3 : 0)
                                    tappable: controller.quantityReadOnly
                                    helpLine: controller.quantityHint
                                    text: controller.quantity
                                    onEdited: controller.quantity = text
                                    onTapped: root.openQuantity()
                                }
                                LabeledTextInput {
                                    objectName: "productTotal"
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    label: "商品总价"
                                    number: true
                                    text: controller.totalValue
                                    onEdited: controller.totalValue = text
                                }
                                LabeledTextInput {
                                    objectName: "productPurchasePrice"
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    label: "进价"
                                    number: true
                                    text: controller.purchasePrice
                                    onEdited: controller.purchasePrice = text
                                }
                                LabeledTextInput {
                                    objectName: "productSalePrice"
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    label: "售价"
                                    number: true
                                    text: controller.salePrice
                                    onEdited: controller.salePrice = text
                                }
                            }
                        }

                        FormSection {
                            Layout.fillWidth: true
                            title: "标签（最多3个）"
                            Flow {
                                Layout.fillWidth: true
                                spacing: 8
                                Repeater {
                                    model: controller.tags
                                    delegate: Rectangle {
                                        required property string modelData
                                        required property int index
                                        objectName: "productTag_" + modelData
                                        implicitWidth: tagRow.implicitWidth + 20
                                        implicitHeight: 32
                                        radius: 16
                                        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                                        RowLayout {
                                            id: tagRow
                                            anchors.centerIn: parent
                                            spacing: 4
                                            Text { text: modelData; color: AppTheme.primary; font.pixelSize: 13 }
                                            AppIcon {
                                                name: "close"
                                                size: 16
                                                color: AppTheme.primary
                                                MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: controller.removeTag(index) }
                                            }
                                        }
                                    }
                                }
                                Rectangle {
                                    objectName: "productAddTag"
                                    visible: controller.tags.length < 3
                                    implicitWidth: addTagRow.implicitWidth + 20
                                    implicitHeight: 32
                                    radius: 16
                                    color: "transparent"
                                    border.width: 1
                                    border.color: AppTheme.outline
                                    RowLayout {
                                        id: addTagRow
                                        anchors.centerIn: parent
                                        spacing: 4
                                        AppIcon { name: "add"; size: 16; color: AppTheme.secondaryText }
                                        Text { text: "添加标签"; color: AppTheme.secondaryText; font.pixelSize: 13 }
                                    }
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: tagDialog.open() }
                                }
                            }
                        }

                        FormSection {
                            objectName: "productSpecSection"
                            visible: controller.goodsType === "spec"
                            Layout.fillWidth: true
                            title: "规格（颜色 / 尺码）"
                            control: Button {
                                objectName: "productSpecEdit"
                                flat: true
                                font.capitalization: Font.MixedCase
                                text: "编辑数量"
                                onClicked: root.openQuantity()
                            }
                            ProductDetailRows {
                                objectName: "productSpecList"
                                model: controller.specRows
                                rowHeight: 56
                            }
                        }

                        FormSection {
                            objectName: "productSerialSection"
                            visible: controller.goodsType === "serial"
                            Layout.fillWidth: true
                            title: "SN 条码（共 " + controller.serialRows.count + " 个）"
                            ProductDetailRows {
                                objectName: "productSerialList"
                                model: controller.serialRows
                                rowHeight: 96
                                removable: true
                                onRemoved: (row) => controller.removeSerial(row)
                            }
                        }

                        FormSection {
                            objectName: "productBatchSection"
                            visible: controller.goodsType === "date"
                            Layout.fillWidth: true
                            title: "保质期批次（共 " + controller.batchRows.count + " 批）"
                            control: Button {
                                objectName: "productBatchEdit"
                                flat: true
                                font.capitalization: Font.MixedCase
                                text: "编辑数量"
                                onClicked: root.openQuantity()
                            }
                            Text {
                                visible: controller.batchRows.count === 0
                                text: "暂无保质期批次"
                                color: AppTheme.secondaryText
                                font.pixelSize: 14
                            }
                            ProductDetailRows {
                                objectName: "productBatchList"
                                visible: controller.batchRows.count > 0
                                model: controller.batchRows
                                rowHeight: 76
                            }
                        }
                    }
                }
            }
        }
    }

    AppConfirmDialog {
        id: saveQuestion
        objectName: "productSaveQuestion"
        parent: Overlay.overlay
        title: "提示"
        message: "修改商品信息，之前出入库数据不会同步更改，只会影响之后的数据。请谨慎修改！"
        cancelText: "取消"
        confirmText: "确定"
        onConfirmed: controller.save()
    }

    Dialog {
        id: kindDialog
        objectName: "productKindDialog"
        title: "选择商品种类"
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 380
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: ListView {
            implicitHeight: Math.min(contentHeight, 420)
            clip: true
            model: controller.kinds
            delegate: ItemDelegate {
                required property string modelData
                width: ListView.view.width
                text: modelData
                font.bold: modelData === controller.kind
                icon.name: ""
                AppIcon {
                    visible: modelData === controller.kind
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 20
                    color: AppTheme.primary
                }
                onClicked: { controller.kind = modelData; kindDialog.close() }
            }
        }
    }

    TextInputDialog {
        id: tagDialog
        objectName: "productTagDialog"
        parent: Overlay.overlay
        title: "新增标签"
        hint: "请输入标签"
        onSubmitted: (text) => controller.addTag(text)
    }
    QuantityListDialog {
        id: quantityDialog
        onQuantitiesChosen: (values) => controller.applyQuantities(values)
    }
    UnitCountDialog {
        id: unitCount
        onTotalChosen: (total) => controller.applyUnitCount(total)
    }
    GoodsUnitDialog {
        id: unitDialog
        addUnit: (firstLevel, name) => controller.addUnit(firstLevel, name)
        onUnitChosen: (first, second, factor) => controller.setUnit(first, second, factor)
    }
    FileDialog {
        id: imageChooser
        nameFilters: ["图片 (*.jpg *.jpeg *.png *.webp *.heic)"]
        onAccepted: controller.pickImage(selectedFile.toString())
    }
    BarcodeScanner {
        id: scanner
        onFinished: (code) => { if (code.trim().length > 0) controller.barcode = code.trim() }
    }
    ProductImageGalleryPage {
        id: gallery
        onFinished: (changed) => { if (changed) controller.imagesChanged() }
    }

    GoodsLabelDialog {
        id: labelDialog
        onConnectRequested: labelPrinterDialog.open()
    }

    PrinterNotConnectedDialog {
        id: labelPrinterDialog
        // Leaving for the printer page must not drop unsaved edits.
        onAccepted: {
            if (controller.hasChanges) {
                AppToast.show(AppStrings.text("请先保存商品的修改", "Save the goods' changes first"))
                return
            }
            root.close()
            AppRouter.push("/printer")
        }
    }
}
