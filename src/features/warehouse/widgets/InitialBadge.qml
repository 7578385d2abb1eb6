import QtQuick
import Stockmere

// A round badge with one character.
Rectangle {
    id: root
    property string letter
    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
    Text {
        anchors.centerIn: parent
        text: root.letter
        color: AppTheme.primary
        font.pixelSize: root.width * 0.42
        font.bold: true
    }
}
