import QtQuick
import QtQuick.Layouts
import Stockmere

// The head of an extension view: its title, a line about it, and its buttons on the right.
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
