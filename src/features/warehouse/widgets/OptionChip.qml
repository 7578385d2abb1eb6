import QtQuick
import QtQuick.Layouts
import Stockmere

// One option as a chip with a delete mark, or, with `adding`, the chip "添加".
Rectangle {
    id: root
    property string text
    property bool adding: false
    signal removeClicked()
    signal addClicked()

    readonly property color ink: adding ? AppTheme.primary : AppTheme.text
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: 17
    color: adding ? "transparent" : Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
    border.width: adding ? 1 : 0
    border.color: AppTheme.primary

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            visible: root.adding
            name: "add"
            size: 18
            color: AppTheme.primary
        }
        Text {
            text: root.adding ? "添加" : root.text
            color: root.ink
            font.pixelSize: 14
        }
        AppIcon {
            visible: !root.adding
            name: "close"
            size: 16
            color: AppTheme.secondaryText
            MouseArea {
                objectName: "chipRemove_" + root.text
                anchors.fill: parent
                anchors.margins: -6
                onClicked: root.removeClicked()
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.adding
        onClicked: root.addClicked()
    }
}
