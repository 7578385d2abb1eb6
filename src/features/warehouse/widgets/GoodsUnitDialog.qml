import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "1 <first unit> = N <second units>" for one goods. The unit buttons open the
// unit picker of their level; a unit added there is stored through
// `addUnit(firstLevel, name)`, whose answer replaces this dialog's list of
// that level. "确定" or Enter returns the setting once it is complete.
Dialog {
    id: root
    objectName: "goodsUnitDialog"
    property var firstUnits: []
    property var secondUnits: []
    property string goodsName
    // null, or {firstUnit, secondUnit, factor}.
    property var current: null
    property var addUnit
    signal unitChosen(string firstUnit, string secondUnit, real factor)

    // The dialog's own lists, which a unit added in the picker joins.
    property var firstOptions: []
    property var secondOptions: []

    title: "设置单位"
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    GoodsUnitForm { id: form }

    function confirm() {
        const refusal = form.refusal()
        if (refusal.length > 0) {
            AppToast.show(refusal)
            return
        }
        root.close()
        root.unitChosen(form.firstUnit, form.secondUnit, form.factor)
    }

    function pickUnit(firstLevel) {
        picker.firstLevel = firstLevel
        picker.title = firstLevel ? "选择一级单位" : "选择二级单位"
        picker.options = firstLevel ? root.firstOptions : root.secondOptions
        picker.current = firstLevel ? form.firstUnit : form.secondUnit
        picker.open()
    }

    onAboutToShow: {
        root.firstOptions = root.firstUnits ? root.firstUnits : []
        root.secondOptions = root.secondUnits ? root.secondUnits : []
        form.start(root.current)
        factorField.text = form.factorText
    }
    onOpened: factorField.forceActiveFocus()

    component UnitButton: Button {
        id: unitButton
        property string unit
        property string placeholder
        // Equal shares of the row, whatever the unit names.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 44
        flat: true
        topInset: 0
        bottomInset: 0
        font.pixelSize: 15
        font.capitalization: Font.MixedCase
        contentItem: RowLayout {
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: unitButton.unit.length > 0 ? unitButton.unit : unitButton.placeholder
                color: unitButton.unit.length > 0 ? AppTheme.text : AppTheme.secondaryText
                font: unitButton.font
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            AppIcon { name: "arrow_drop_down"; size: 20; color: AppTheme.secondaryText }
        }
        background: Rectangle {
            radius: 8
            color: unitButton.down ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12) : "transparent"
            border.width: 1
            border.color: unitButton.unit.length > 0 ? AppTheme.primary : AppTheme.outline
        }
    }

    contentItem: ColumnLayout {
        spacing: 14
        Text {
            objectName: "goodsUnitName"
            Layout.fillWidth: true
            visible: root.goodsName.length > 0
            text: root.goodsName
            color: AppTheme.text
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text { text: "1 "; color: AppTheme.text; font.pixelSize: 16 }
            UnitButton {
                objectName: "goodsUnitFirst"
                unit: form.firstUnit
                placeholder: "一级单位"
                onClicked: root.pickUnit(true)
            }
            Text { text: "="; color: AppTheme.text; font.pixelSize: 16 }
            PriceTextField {
                id: factorField
                objectName: "goodsUnitFactor"
                Layout.preferredWidth: 84
                decimal: true
                horizontalAlignment: TextInput.AlignHCenter
                placeholderText: "N"
                onTextChanged: form.factorText = text
                onAccepted: root.confirm()
            }
            UnitButton {
                objectName: "goodsUnitSecond"
                unit: form.secondUnit
                placeholder: "二级单位"
                onClicked: root.pickUnit(false)
            }
        }
        Text {
            Layout.fillWidth: true
            text: "设置「1 一级单位 = N 二级单位」，如 1 箱 = 12 瓶。点击单位弹出列表选择。"
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }

        UnitPickerDialog {
            id: picker
            property bool firstLevel: true
            addUnit: (name) => {
                if (!root.addUnit)
                    return undefined
                const list = root.addUnit(picker.firstLevel, name)
                if (list) {
                    if (picker.firstLevel)
                        root.firstOptions = list
                    else
                        root.secondOptions = list
                }
                return list
            }
            onPicked: (unit) => {
                if (picker.firstLevel)
                    form.firstUnit = unit
                else
                    form.secondUnit = unit
                factorField.forceActiveFocus()
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "goodsUnitCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            onClicked: root.close()
        }
        Button {
            objectName: "goodsUnitConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: "确定"
            onClicked: root.confirm()
        }
    }
}
