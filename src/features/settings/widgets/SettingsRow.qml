import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// One row of a settings section: title and subtitle on the left, its control
// (a choice, a switch, a spinner or a chevron) on the right. A row with
// `clickable` answers taps as a whole.
ItemDelegate {
    id: root
    required property string title
    property string subtitle
    property bool clickable: false
    property bool busy: false
    property color titleColor: AppTheme.text
    default property alias trailing: trailingRow.data

    Layout.fillWidth: true
    implicitHeight: Math.max(58, texts.implicitHeight + 20)
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: root.clickable
    down: root.clickable && pressed
    background: Rectangle {
        radius: 6
        color: root.clickable && (root.down || root.hovered)
               ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, root.down ? 0.14 : 0.07)
               : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.title
                color: root.titleColor
                font.pixelSize: 15
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Text {
                objectName: root.objectName.length > 0 ? root.objectName + "Subtitle" : ""
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                color: AppTheme.secondaryText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        RowLayout {
            id: trailingRow
            spacing: 8
        }
        AppSpinner {
            visible: root.busy
            running: root.busy
            width: 20
            height: 20
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        AppIcon {
            visible: root.clickable && !root.busy
            name: "chevron_right"
            size: 22
            color: AppTheme.secondaryText
        }
    }
}
