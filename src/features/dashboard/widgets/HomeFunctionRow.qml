import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One function in the home-functions view: its icon on a tint of its accent,
// the label, a note, a move button, and a drag handle or a lock.
Item {
    id: root
    required property string functionId
    property string note
    property string moveText
    property string moveIcon
    property bool draggable: true
    // Set by the list while this row is dragged, so it can follow the pointer.
    property alias handle: handleArea
    signal moveRequested()

    readonly property var definition: HomeFunctionsModel.definition(root.functionId)
    readonly property color accent: root.definition.accent ? root.definition.accent : AppTheme.primary
    readonly property color iconColor: AppTheme.iconInk(root.accent)

    implicitHeight: 56

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: handleArea.drag.active ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.10) : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 8
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14)
            AppIcon {
                anchors.centerIn: parent
                name: root.definition.icon
                size: 22
                color: root.iconColor
            }
        }
        Text {
            Layout.fillWidth: true
            text: AppStrings.text(root.definition.labelZh, root.definition.labelEn)
            color: AppTheme.text
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        Text {
            visible: root.note.length > 0
            text: root.note
            color: AppTheme.secondaryText
            font.pixelSize: 12
        }
        ToolButton {
            objectName: "move_" + root.functionId
            visible: root.moveText.length > 0
            text: root.moveText
            contentItem: RowLayout {
                spacing: 4
                Text {
                    text: root.moveText
                    color: AppTheme.primary
                    font.pixelSize: 12
                }
                AppIcon {
                    name: root.moveIcon
                    size: 16
                    color: AppTheme.primary
                }
            }
            onClicked: root.moveRequested()
        }
        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            AppIcon {
                anchors.centerIn: parent
                name: root.draggable ? "drag_indicator" : "lock"
                size: 20
                color: AppTheme.secondaryText
            }
            MouseArea {
                id: handleArea
                anchors.fill: parent
                enabled: root.draggable
                cursorShape: root.draggable ? Qt.OpenHandCursor : Qt.ArrowCursor
            }
        }
    }
}
