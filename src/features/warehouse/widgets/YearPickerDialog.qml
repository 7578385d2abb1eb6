import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A whole year from 2018 to next year; the year shown first is marked.
Dialog {
    id: root
    objectName: "yearPickerDialog"
    property int lastYear: new Date().getFullYear() + 1
    property int markedYear: root.lastYear - 1
    signal picked(int year)

    function openAt(year) {
        root.markedYear = year
        root.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 340
    modal: true
    focus: true
    title: AppStrings.text("选择年份", "Pick year")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: GridLayout {
        columns: 4
        rowSpacing: 6
        columnSpacing: 6
        Repeater {
            model: Math.max(0, root.lastYear - 2018 + 1)
            Button {
                required property int index
                readonly property int year: 2018 + index
                objectName: "year_" + year
                Layout.fillWidth: true
                flat: true
                text: String(year)
                font.bold: year === root.markedYear
                Material.foreground: year === root.markedYear ? AppTheme.primary : AppTheme.text
                onClicked: {
                    root.close()
                    root.picked(year)
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button { text: AppStrings.text("取消", "Cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
    }
}
