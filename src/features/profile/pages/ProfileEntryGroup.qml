import QtQuick
import QtQuick.Layouts
import Stockmere

// A titled card of profile entries.
ColumnLayout {
    id: root
    required property string title
    default property alias entries: list.data

    spacing: 8
    Text {
        text: root.title
        color: AppTheme.secondaryText
        font.pixelSize: 13
        font.weight: Font.Medium
        leftPadding: 4
    }
    AppCard {
        Layout.fillWidth: true
        implicitHeight: list.implicitHeight + 8
        ColumnLayout {
            id: list
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            spacing: 0
        }
    }
}
