import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// One serial-number piece in a list: position, code, price, tags, remove.
RowLayout {
    id: root
    required property var modelData
    required property int index
    property string priceWord: "进价"
    property string tagsWord: "标签"
    property string removeTip: "删除该 SN"
    signal remove()
    spacing: 8
    Rectangle {
        width: 24
        height: 24
        radius: 12
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
        Text { anchors.centerIn: parent; text: root.index + 1; color: AppTheme.primary; font.pixelSize: 12; font.bold: true }
    }
    Text {
        Layout.fillWidth: true
        elide: Text.ElideRight
        color: AppTheme.text
        text: root.modelData.code + "   " + root.priceWord + ":" + (root.modelData.price.length > 0 ? root.modelData.price : "0")
              + (root.modelData.tags.length > 0 ? "   " + root.tagsWord + ":" + root.modelData.tags : "")
    }
    ToolButton {
        ToolTip.visible: hovered
        ToolTip.text: root.removeTip
        contentItem: AppIcon { name: "delete_outline"; size: 20; color: AppTheme.error }
        onClicked: root.remove()
    }
}
