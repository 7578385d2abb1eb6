import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// A label and its value; a tappable row shows a pencil and reports taps.
ItemDelegate {
    id: root
    required property string label
    required property string value
    property bool editable: false

    Layout.fillWidth: true
    implicitHeight: 44
    leftPadding: 0
    rightPadding: 0
    hoverEnabled: root.editable
    down: root.editable && pressed

    contentItem: RowLayout {
        spacing: 12
        Text {
            text: root.label
            color: AppTheme.secondaryText
            font.pixelSize: 14
            Layout.preferredWidth: 56
        }
        Text {
            text: root.value
            color: AppTheme.text
            font.pixelSize: 14
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        AppIcon {
            visible: root.editable
            name: "edit"
            size: 18
            color: AppTheme.secondaryText
        }
    }
}
