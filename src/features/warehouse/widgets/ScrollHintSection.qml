import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// A bordered box whose rows scroll in at most 240 pixels, with arrows that
// show there is more above or below.
Rectangle {
    id: root
    property string title
    default property alias rows: column.data
    readonly property real scrollLimit: 240

    implicitHeight: layout.implicitHeight + 24
    radius: 10
    color: "transparent"
    border.width: 1
    border.color: AppTheme.cardBorder.a > 0 ? AppTheme.cardBorder : AppTheme.outline

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4
        Text {
            text: root.title
            color: AppTheme.text
            font.pixelSize: 14
            font.bold: true
        }
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "keyboard_arrow_up"
            size: 18
            color: AppTheme.secondaryText
            opacity: flick.contentY > 2 ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
        Flickable {
            id: flick
            objectName: "scrollHintArea"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(column.implicitHeight, root.scrollLimit)
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; visible: flick.contentHeight > flick.height }
            ColumnLayout {
                id: column
                width: flick.width - 14
                spacing: 6
            }
        }
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "keyboard_arrow_down"
            size: 18
            color: AppTheme.secondaryText
            opacity: flick.contentHeight - flick.height - flick.contentY > 2 ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
    }
}
