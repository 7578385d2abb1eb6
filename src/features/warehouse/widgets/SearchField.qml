import QtQuick
import QtQuick.Controls
import Stockmere

// A search field with a clear cross while it holds text.
TextField {
    id: root
    selectByMouse: true
    rightPadding: clear.visible ? 40 : 12
    ToolButton {
        id: clear
        objectName: root.objectName + "Clear"
        visible: root.text.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { name: "close"; size: 18; color: AppTheme.secondaryText }
        onClicked: { root.clear(); root.textEdited() }
    }
}
