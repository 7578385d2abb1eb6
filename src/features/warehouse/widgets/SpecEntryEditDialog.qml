import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One new specification of a goods being booked in: colour and/or size
// (picked or added), its count and its prices.
Dialog {
    id: root
    property bool allowDecimal: false
    property int decimalPlaces: 3
    property var colors: []
    property var sizes: []
    property string color
    property string size
    // A colour or size added here; the page keeps it for the next entry.
    signal optionAdded(bool isColor, string option)
    signal entryChosen(string color, string size, real count, string purchasePrice, string salePrice)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 480
    title: "新增规格"
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: {
        root.color = ""
        root.size = ""
        countField.text = "1"
        purchaseField.text = "0"
        saleField.text = "0"
    }

    function confirm() {
        if (!(PriceInput.parse(countField.text) > 0)) {
            AppToast.show("数量须大于0")
            return
        }
        if (root.color.length === 0 && root.size.length === 0) {
            AppToast.show("请至少选择颜色或尺寸")
            return
        }
        root.close()
        root.entryChosen(root.color, root.size, PriceInput.parse(countField.text),
                         purchaseField.text.trim(), saleField.text.trim())
    }

    contentItem: ColumnLayout {
        spacing: 10
        PickerRow {
            objectName: "specColorPicker"
            label: "颜色（点选/新增）"
            value: root.color
            onClicked: { picker.pickingColor = true; picker.title = "选择颜色"; picker.options = root.colors; picker.current = root.color; picker.open() }
        }
        PickerRow {
            objectName: "specSizePicker"
            label: "尺寸（点选/新增）"
            value: root.size
            onClicked: { picker.pickingColor = false; picker.title = "选择尺寸"; picker.options = root.sizes; picker.current = root.size; picker.open() }
        }
        QtyField {
            id: countField
            objectName: "specCountField"
            Layout.fillWidth: true
            label: root.allowDecimal ? "该规格数量（小数）" : "该规格数量（整数）"
            allowDecimal: root.allowDecimal
            decimalPlaces: root.decimalPlaces
            onAccepted: root.confirm()
        }
        RowLayout {
            spacing: 12
            LabeledTextInput { id: purchaseField; Layout.fillWidth: true; label: "该规格进价"; number: true; onAccepted: root.confirm() }
            LabeledTextInput { id: saleField; Layout.fillWidth: true; label: "该规格售价"; number: true; onAccepted: root.confirm() }
        }
    }

    footer: DialogButtonBox {
        Button { flat: true; text: "取消"; onClicked: root.close() }
        Button { objectName: "specEntryConfirm"; flat: true; text: "确定"; onClicked: root.confirm() }
    }

    OptionPickerSheet {
        id: picker
        property bool pickingColor: true
        onPicked: (option) => {
            if (option.length === 0)
                return
            const list = picker.pickingColor ? root.colors : root.sizes
            if (list.indexOf(option) < 0) {
                if (picker.pickingColor) root.colors = list.concat([option])
                else root.sizes = list.concat([option])
                root.optionAdded(picker.pickingColor, option)
            }
            if (picker.pickingColor) root.color = option
            else root.size = option
        }
    }

    component PickerRow: ColumnLayout {
        id: pickerRow
        property string label
        property string value
        signal clicked()
        Layout.fillWidth: true
        spacing: 4
        Text { text: pickerRow.label; color: AppTheme.secondaryText; font.pixelSize: 13 }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: AppTheme.outline
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 10
                text: pickerRow.value.length > 0 ? pickerRow.value : "请选择"
                color: pickerRow.value.length > 0 ? AppTheme.text : AppTheme.secondaryText
                font.pixelSize: 15
            }
            AppIcon { anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 20; color: AppTheme.secondaryText }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: pickerRow.clicked() }
        }
    }
}
