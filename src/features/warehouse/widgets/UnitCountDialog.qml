import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// A quantity in two units: whole first units plus second units, linked to the
// total in second units (UnitCountForm keeps the three in step). "确定" or
// Enter returns the total once it is valid.
Dialog {
    id: root
    objectName: "unitCountDialog"
    property bool allowDecimal: false
    property int decimalPlaces: 0
    property string firstUnit
    property string goodsName
    property string secondUnit
    property real quantity: 0
    // Second units per first unit.
    property real factor: 0
    property string callerTitle
    signal totalChosen(real total)

    title: "设置数量"
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(440, (parent ? parent.width : 440) - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    UnitCountForm {
        id: form
        allowDecimal: root.allowDecimal
        decimalPlaces: root.decimalPlaces
        factor: root.factor
    }

    function confirm() {
        const refusal = form.refusal()
        if (refusal.length > 0) {
            AppToast.show(refusal)
            return
        }
        root.close()
        root.totalChosen(form.total)
    }

    onAboutToShow: form.start(root.quantity)
    onOpened: {
        totalField.forceActiveFocus()
        totalField.selectAll()
    }

    component UnitText: Text {
        color: AppTheme.text
        font.pixelSize: 15
        elide: Text.ElideRight
        Layout.maximumWidth: 72
    }

    contentItem: ColumnLayout {
        spacing: 14
        Text {
            objectName: "unitCountName"
            Layout.fillWidth: true
            visible: root.goodsName.length > 0
            text: root.goodsName
            color: AppTheme.text
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "unitCountRule"
            Layout.fillWidth: true
            text: "1 " + root.firstUnit + " = " + form.factorText + " " + root.secondUnit
            color: AppTheme.secondaryText
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PriceTextField {
                id: firstField
                objectName: "unitCountFirst"
                Layout.fillWidth: true
                decimal: false
                horizontalAlignment: TextInput.AlignHCenter
                placeholderText: "0"
                text: form.firstText
                onTextEdited: form.editFirst(text)
                onAccepted: root.confirm()
            }
            UnitText { text: root.firstUnit }
            Text { text: "+"; color: AppTheme.secondaryText; font.pixelSize: 16 }
            PriceTextField {
                id: secondField
                objectName: "unitCountSecond"
                Layout.fillWidth: true
                decimal: form.decimalInput
                places: form.decimalInput ? root.decimalPlaces : 0
                horizontalAlignment: TextInput.AlignHCenter
                placeholderText: "0"
                text: form.secondText
                onTextEdited: form.editSecond(text)
                onAccepted: root.confirm()
            }
            UnitText { text: root.secondUnit }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: root.callerTitle + "："
                color: AppTheme.text
                font.pixelSize: 15
                font.bold: true
            }
            PriceTextField {
                id: totalField
                objectName: "unitCountTotal"
                Layout.fillWidth: true
                decimal: form.decimalInput
                places: form.decimalInput ? root.decimalPlaces : 0
                horizontalAlignment: TextInput.AlignHCenter
                placeholderText: "0"
                text: form.totalText
                onTextEdited: form.editTotal(text)
                onAccepted: root.confirm()
            }
            UnitText { text: root.secondUnit }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "unitCountCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            onClicked: root.close()
        }
        Button {
            objectName: "unitCountConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: "确定"
            onClicked: root.confirm()
        }
    }
}
