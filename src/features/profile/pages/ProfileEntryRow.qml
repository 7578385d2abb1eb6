import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// One entry of the profile page: icon, label and description, and a chevron.
// An entry whose view does not exist yet stays visible but dimmed and inert.
ItemDelegate {
    id: root
    required property string iconName
    required property string label
    required property string description

    Layout.fillWidth: true
    implicitHeight: 64
    opacity: enabled ? 1 : 0.45
    leftPadding: 16
    rightPadding: 12

    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            width: 40
            height: 40
            radius: 10
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
            AppIcon {
                anchors.centerIn: parent
                name: root.iconName
                size: 22
                color: AppTheme.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: root.label
                color: AppTheme.text
                font.pixelSize: 15
                font.weight: Font.Medium
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Text {
                text: root.description
                color: AppTheme.secondaryText
                font.pixelSize: 12
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        AppIcon {
            name: "chevron_right"
            size: 22
            color: AppTheme.secondaryText
        }
    }
}
