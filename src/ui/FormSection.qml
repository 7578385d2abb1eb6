import QtQuick
import QtQuick.Layouts
import Stockmere

// A titled card of a form page, with an optional control at the right of its title.
Rectangle {
    id: section
    property string title
    property alias control: controlSlot.data
    default property alias content: sectionBody.data
    implicitHeight: sectionLayout.implicitHeight + 32
    radius: 14
    color: AppTheme.card
    border.width: AppTheme.cardBorderWidth
    border.color: AppTheme.cardBorder
    ColumnLayout {
        id: sectionLayout
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: section.title; color: AppTheme.primary; font.pixelSize: 16; font.bold: true }
            Item { id: controlSlot; implicitWidth: childrenRect.width; implicitHeight: childrenRect.height }
        }
        ColumnLayout {
            id: sectionBody
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
