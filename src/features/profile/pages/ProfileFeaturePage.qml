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
    // Inside the extension hub a view has no way back of its own: the hub's list is beside it.
    property bool embedded: false
    // A page a view opens inside itself keeps its way back.
    property bool backInside: false
    property string backObjectName: "featureBack"
    signal back()

    color: root.embedded ? "transparent" : AppTheme.pageBackground

    AppCard {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        radius: root.embedded ? AppTheme.cardRadius : 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root.embedded ? 20 : 8
            anchors.rightMargin: 20
            spacing: 10
            ToolButton {
                objectName: root.backObjectName
                visible: !root.embedded || root.backInside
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
        anchors.margins: root.embedded ? 0 : 24
        anchors.topMargin: root.embedded ? 16 : 24
    }
}
