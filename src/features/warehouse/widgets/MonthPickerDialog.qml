import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A whole month: a year with its twelve months; the current month is marked.
Dialog {
    id: root
    objectName: "monthPickerDialog"
    property int currentYear: new Date().getFullYear()
    property int currentMonth: new Date().getMonth() + 1
    property int shownYear: root.currentYear
    signal picked(int year, int month)

    function openAt(year) {
        root.shownYear = year
        root.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 320
    modal: true
    focus: true
    title: "选择月份"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "monthPrevYear"
                contentItem: AppIcon { name: "chevron_left"; color: AppTheme.text }
                onClicked: root.shownYear -= 1
            }
            Text {
                objectName: "monthYear"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.shownYear + " 年"
                color: AppTheme.text
                font.pixelSize: 16
                font.bold: true
            }
            ToolButton {
                objectName: "monthNextYear"
                enabled: root.shownYear < root.currentYear + 1
                contentItem: AppIcon { name: "chevron_right"; color: AppTheme.text; opacity: parent.enabled ? 1 : 0.3 }
                onClicked: root.shownYear += 1
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 4
            rowSpacing: 6
            columnSpacing: 6
            Repeater {
                model: 12
                Button {
                    required property int index
                    readonly property bool current: root.shownYear === root.currentYear && index + 1 === root.currentMonth
                    objectName: "month_" + (index + 1)
                    Layout.fillWidth: true
                    flat: true
                    text: (index + 1) + "月"
                    font.bold: current
                    Material.foreground: current ? AppTheme.primary : AppTheme.text
                    onClicked: {
                        root.close()
                        root.picked(root.shownYear, index + 1)
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button { text: "取消"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
    }
}
