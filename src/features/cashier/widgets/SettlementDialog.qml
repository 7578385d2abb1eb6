import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Checkout of the whole cart: discount amount, percentage and amount
// received follow each other; store and salesperson are required; a cash
// sale takes the cash handed over and shows the change. Enter confirms, Esc
// cancels; one confirmation settles once.
Dialog {
    id: root
    objectName: "settlementDialog"
    required property var controller
    property string countText
    // Set by the first confirmation: a second press before the dialog is gone does nothing.
    property bool confirming: false
    signal confirmed(var settlement)

    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: 480
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 800) * 0.9)
    title: AppStrings.text("结算", "Checkout")
    closePolicy: Popup.CloseOnEscape

    function openFor(total, countText, store, salesman) {
        root.countText = countText
        root.confirming = false
        form.start(total, store, salesman, AppSettingsModel.toggle("debtDefault"))
        root.open()
        // The cashier types the cash handed over first.
        if (form.cash)
            tenderedField.field.forceActiveFocus()
    }

    function confirm() {
        if (root.confirming || root.controller.settling)
            return
        const refusal = form.check(!AppStrings.isZh)
        if (refusal.length > 0) {
            AppToast.show(refusal)
            return
        }
        root.confirming = true
        const settlement = form.settlement()
        root.close()
        root.confirmed(settlement)
    }

    SettlementForm {
        id: form
        objectName: "settlementForm"
        currency: AppSettingsModel.currency
    }
    readonly property alias form: form

    contentItem: Flickable {
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Keys.onReturnPressed: root.confirm()
        Keys.onEnterPressed: root.confirm()

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: AppStrings.text("应收金额", "Total")
                    color: AppTheme.secondaryText
                    font.pixelSize: 14
                }
                Text {
                    objectName: "settlementTotal"
                    Layout.fillWidth: true
                    text: "¥" + form.total.toFixed(2) + "   (" + root.countText + " " + AppStrings.text("件", "items") + ")"
                    color: AppTheme.secondary
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
            FormField {
                objectName: "settlementPreferential"
                label: AppStrings.text("整单优惠 (¥)", "Discount Amount")
                number: true
                value: form.preferentialText
                onTyped: (text) => form.editPreferential(text)
            }
            FormField {
                objectName: "settlementRate"
                label: AppStrings.text("整单折扣 (%)", "Discount %")
                number: true
                value: form.rateText
                onTyped: (text) => form.editRate(text)
            }
            FormField {
                objectName: "settlementActual"
                label: AppStrings.text("实收金额 (¥)", "Actual")
                number: true
                value: form.actualText
                onTyped: (text) => form.editActual(text)
            }
            FormField {
                id: tenderedField
                objectName: "settlementTendered"
                visible: form.cash
                label: AppStrings.text("实收现金", "Cash Tendered")
                number: true
                value: form.tenderedText
                onTyped: (text) => form.editTendered(text)
            }
            RowLayout {
                visible: form.cash
                Layout.fillWidth: true
                spacing: 8
                readonly property bool isShort: form.shortText.length > 0
                Text {
                    text: parent.isShort ? AppStrings.text("还差", "Short by") : AppStrings.text("找零", "Change")
                    color: parent.isShort ? AppTheme.error : AppTheme.secondaryText
                    font.pixelSize: 14
                }
                Text {
                    objectName: "settlementChange"
                    Layout.fillWidth: true
                    text: parent.isShort ? form.shortText : form.changeText
                    color: parent.isShort ? AppTheme.error : AppTheme.primary
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
            FormField {
                objectName: "settlementStore"
                label: AppStrings.text("销售门店", "Store")
                value: form.store
                onTyped: (text) => form.store = text
            }
            FormField {
                objectName: "settlementSalesman"
                label: AppStrings.text("销售人员", "Salesperson")
                value: form.salesman
                onTyped: (text) => form.salesman = text
            }
            FormField {
                objectName: "settlementCustomer"
                label: AppStrings.text("客户（可选）", "Customer (optional)")
                value: form.customerName
                onTyped: (text) => form.customerName = text
            }
            FormField {
                objectName: "settlementRemark"
                label: AppStrings.text("收银备注（可选）", "Remark (optional)")
                value: form.remark
                onTyped: (text) => form.remark = text
            }
            Switch {
                objectName: "settlementDebt"
                text: AppStrings.text("赊账（挂账未付）", "On credit (unpaid)")
                checked: form.debt
                onToggled: form.debt = checked
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "settlementCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("取消", "Cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "settlementConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("确认收款", "Confirm")
            enabled: !root.controller.settling && !root.confirming
            onClicked: root.confirm()
        }
    }

    // A labelled field showing the form's value; what the user types goes
    // back to the form, which may change the other fields.
    component FormField: LabeledTextInput {
        id: formField
        property string value
        signal typed(string text)
        Layout.fillWidth: true
        text: formField.value
        onValueChanged: if (formField.text !== formField.value) formField.text = formField.value
        onEdited: formField.typed(formField.text)
    }
}
