import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A custom range between 1 January 2018 and a year from today: a start and
// an end day, each chosen on a calendar.
Dialog {
    id: root
    objectName: "dateRangeDialog"
    property int currentYear: new Date().getFullYear()
    property string fromText: ""
    property string toText: ""
    readonly property bool valid: root.fromText.length > 0 && root.toText.length > 0 && root.fromText <= root.toText
    signal picked(string from, string to)

    function openWith(from, to) {
        const both = from.length > 0 && to.length > 0
        root.fromText = both ? from : ""
        root.toText = both ? to : ""
        root.open()
    }
    function dateOf(text) {
        const parts = text.split("-")
        return parts.length === 3 ? new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2])) : new Date()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    modal: true
    focus: true
    title: AppStrings.text("自定义日期范围", "Custom range")
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 10
        Repeater {
            model: [
                { key: "from", zh: "开始日期", en: "Start date" },
                { key: "to", zh: "结束日期", en: "End date" }
            ]
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 12
                Text {
                    Layout.preferredWidth: 90
                    text: AppStrings.text(modelData.zh, modelData.en)
                    color: AppTheme.secondaryText
                    font.pixelSize: 14
                }
                Button {
                    objectName: "range_" + modelData.key
                    Layout.fillWidth: true
                    flat: true
                    font.capitalization: Font.MixedCase
                    readonly property string value: modelData.key === "from" ? root.fromText : root.toText
                    text: value.length > 0 ? value : AppStrings.text("请选择", "Choose")
                    onClicked: {
                        calendar.target = modelData.key
                        calendar.selectedDate = root.dateOf(value)
                        calendar.open()
                    }
                }
            }
        }
        Text {
            visible: root.fromText.length > 0 && root.toText.length > 0 && !root.valid
            text: AppStrings.text("结束日期不能早于开始日期", "The end date cannot be before the start date")
            color: AppTheme.error
            font.pixelSize: 13
        }
    }
    footer: DialogButtonBox {
        Button { text: AppStrings.text("取消", "Cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "rangeConfirm"
            text: AppStrings.text("确定", "OK")
            flat: true
            enabled: root.valid
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: if (root.valid) root.picked(root.fromText, root.toText)

    DatePickerDialog {
        id: calendar
        property string target: "from"
        minimumDate: new Date(2018, 0, 1)
        maximumDate: new Date(new Date().getTime() + 365 * 24 * 3600 * 1000)
        onPicked: (iso) => {
            if (calendar.target === "from")
                root.fromText = iso
            else
                root.toText = iso
        }
    }
}
