import QtQuick
import QtQuick.Layouts
import Stockmere

// The title and description of an extension view, its buttons at the right.
RowLayout {
    id: root
    property string title
    property string description
    default property alias actions: actionRow.data
    spacing: 16

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Text {
            text: root.title
            color: AppTheme.text
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            Layout.fillWidth: true
            text: root.description
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
    RowLayout {
        id: actionRow
        spacing: 10
    }
}
