import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// The frame of a view opened from the profile page: a back button, the
// entry's icon and label, an optional note and actions, and the content.
Rectangle {
    id: root
    property string icon
    property string label
    property string note
    default property alias content: body.data
    property alias actions: actionRow.data
    signal back()

    color: AppTheme.pageBackground

    AppCard {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        radius: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 20
            spacing: 10
            ToolButton {
                objectName: "featureBack"
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: root.back()
            }
            AppIcon {
                name: root.icon
                size: 24
                color: AppTheme.primary
            }
            Text {
                text: root.label
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
            Text {
                visible: root.note.length > 0
                text: root.note
                color: AppTheme.secondaryText
                font.pixelSize: 13
            }
            Item { Layout.fillWidth: true }
            RowLayout {
                id: actionRow
                spacing: 10
            }
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
    }
}
