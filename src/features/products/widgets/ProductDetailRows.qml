import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// The lines of a breakdown section of the product edit page (specifications,
// serial units or batches), drawn lazily inside a bounded height.
ListView {
    id: list
    property int rowHeight: 60
    property bool removable: false
    signal removed(int row)
    Layout.fillWidth: true
    Layout.preferredHeight: Math.min(count * (rowHeight + spacing), 420)
    clip: true
    interactive: contentHeight > height
    spacing: 8
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    delegate: Rectangle {
        required property int index
        required property string title
        required property string line1
        required property string line2
        required property string line3
        required property string trailing
        required property string status
        required property bool alert
        width: list.width
        height: list.rowHeight
        radius: 10
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.05)
        border.width: 1
        border.color: AppTheme.cardBorder
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    spacing: 10
                    Text { text: title; color: AppTheme.text; font.pixelSize: 14; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: status.length === 0 }
                    Text {
                        visible: status.length > 0
                        Layout.fillWidth: true
                        text: status
                        color: alert ? "#E53935" : "#2196F3"
                        font.pixelSize: 13
                        font.bold: true
                    }
                }
                Text { visible: line1.length > 0; text: line1; color: AppTheme.secondaryText; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true }
                Text { visible: line2.length > 0; text: line2; color: AppTheme.secondaryText; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true }
                Text { visible: line3.length > 0; text: line3; color: AppTheme.secondaryText; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true }
            }
            Text { visible: trailing.length > 0; text: trailing; color: AppTheme.text; font.pixelSize: 16; font.bold: true }
            ToolButton {
                objectName: "detailRowDelete_" + index
                visible: list.removable
                ToolTip.visible: hovered
                ToolTip.text: "删除"
                contentItem: AppIcon { name: "delete_outline"; size: 22; color: AppTheme.error }
                onClicked: list.removed(index)
            }
        }
    }
}
