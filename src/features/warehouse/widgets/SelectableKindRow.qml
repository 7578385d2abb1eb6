import QtQuick
import QtQuick.Layouts
import Stockmere

// A kind in a list of kinds: its name and a note or badge, highlighted when chosen.
Rectangle {
    id: root
    property string label
    property string note
    property string badge
    property bool selected: false
    signal clicked()

    height: 52
    radius: 8
    color: selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                    : mouse.containsMouse ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.05)
                    : "transparent"
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 12
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: root.label
            color: root.selected ? AppTheme.primary : AppTheme.text
            font.pixelSize: 15
            font.bold: root.selected
            elide: Text.ElideRight
        }
        Rectangle {
            visible: root.badge.length > 0
            radius: 10
            implicitWidth: badgeText.implicitWidth + 14
            implicitHeight: 22
            color: Qt.rgba(AppTheme.secondary.r, AppTheme.secondary.g, AppTheme.secondary.b, 0.16)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: root.badge
                color: AppTheme.secondary
                font.pixelSize: 12
                font.bold: true
            }
        }
        Text {
            visible: root.badge.length === 0
            text: root.note
            color: AppTheme.secondaryText
            font.pixelSize: 13
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
