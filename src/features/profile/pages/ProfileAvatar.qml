import QtQuick
import Stockmere

// A round avatar with the first character of a name, or a person symbol.
Rectangle {
    id: root
    property string name
    property int size: 56

    width: size
    height: size
    radius: size / 2
    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)

    Text {
        anchors.centerIn: parent
        visible: root.name.length > 0
        text: root.name.length > 0 ? root.name.charAt(0).toUpperCase() : ""
        color: AppTheme.primary
        font.pixelSize: root.size * 0.42
        font.bold: true
    }
    AppIcon {
        anchors.centerIn: parent
        visible: root.name.length === 0
        name: "person"
        size: root.size * 0.55
        color: AppTheme.primary
    }
}
