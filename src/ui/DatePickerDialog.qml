import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A month calendar between two dates; `picked` carries "yyyy-MM-dd".
Dialog {
    id: root
    property date minimumDate: new Date(2000, 0, 1)
    property date maximumDate: new Date(2099, 11, 31)
    property date selectedDate: new Date()
    property int shownYear: selectedDate.getFullYear()
    property int shownMonth: selectedDate.getMonth()
    signal picked(string isoDate)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 360
    padding: 12
    title: Qt.formatDate(new Date(root.shownYear, root.shownMonth, 1), "yyyy-MM")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        shownYear = selectedDate.getFullYear()
        shownMonth = selectedDate.getMonth()
    }

    function dayOnly(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }
    function inRange(d) { return dayOnly(d) >= dayOnly(root.minimumDate) && dayOnly(d) <= dayOnly(root.maximumDate) }
    function step(months) {
        const d = new Date(root.shownYear, root.shownMonth + months, 1)
        root.shownYear = d.getFullYear()
        root.shownMonth = d.getMonth()
    }

    contentItem: ColumnLayout {
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            ToolButton { text: "«"; onClicked: root.step(-12) }
            ToolButton { text: "‹"; onClicked: root.step(-1) }
            Item { Layout.fillWidth: true }
            ToolButton { text: "›"; onClicked: root.step(1) }
            ToolButton { text: "»"; onClicked: root.step(12) }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: grid.locale
        }
        MonthGrid {
            id: grid
            objectName: "datePickerGrid"
            Layout.fillWidth: true
            year: root.shownYear
            month: root.shownMonth
            locale: Qt.locale("zh_CN")
            delegate: Rectangle {
                id: cell
                required property var model
                // The grid's own dates are UTC midnights; the day is built from its parts.
                readonly property date day: new Date(model.year, model.month, model.day)
                readonly property bool allowed: model.month === grid.month && root.inRange(day)
                readonly property bool chosen: day.getTime() === root.dayOnly(root.selectedDate).getTime()
                implicitHeight: 36
                radius: 18
                color: chosen ? AppTheme.primary : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: parent.model.day
                    color: parent.chosen ? "#FFFFFF" : AppTheme.text
                    opacity: parent.allowed ? 1 : 0.3
                }
                TapHandler {
                    onTapped: {
                        if (!cell.allowed)
                            return
                        root.selectedDate = cell.day
                        root.close()
                        root.picked(Qt.formatDate(cell.day, "yyyy-MM-dd"))
                    }
                }
            }
        }
    }
}
