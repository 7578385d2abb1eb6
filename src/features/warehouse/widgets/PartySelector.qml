import QtQuick
import QtQuick.Layouts
import Stockmere

// A labelled box that shows a choice (or a muted placeholder) and opens a picker.
ColumnLayout {
    id: root
    property string label
    property string value
    property string placeholder
    property bool error: false
    signal clicked()
    spacing: 4
    Text { visible: root.label.length > 0; text: root.label; color: AppTheme.secondaryText; font.pixelSize: 13 }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 6
        color: "transparent"
        border.width: 1
        border.color: root.error ? AppTheme.error : AppTheme.outline
        Text {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: chevron.left
            anchors.leftMargin: 10
            text: root.value.length > 0 ? root.value : root.placeholder
            color: root.value.length > 0 ? AppTheme.text : (root.error ? AppTheme.error : AppTheme.secondaryText)
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        AppIcon { id: chevron; anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 20; color: AppTheme.secondaryText }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.clicked() }
    }
}
