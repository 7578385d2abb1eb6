import QtQuick
import QtQuick.Layouts
import Stockmere

// A section card of the settings: its title in the primary colour, then its rows.
AppCard {
    id: root
    required property string title
    default property alias rows: list.data

    Layout.fillWidth: true
    implicitHeight: list.implicitHeight + 28

    ColumnLayout {
        id: list
        anchors.fill: parent
        anchors.margins: 14
        spacing: 2
        Text {
            text: root.title
            color: AppTheme.primary
            font.pixelSize: 14
            font.weight: Font.DemiBold
            leftPadding: 6
            bottomPadding: 4
        }
    }
}
