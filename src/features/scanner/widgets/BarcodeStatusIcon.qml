import QtQuick
import QtQuick.Controls
import Stockmere

// Whether a goods row has a barcode: indigo "S/N条码" for serial goods with
// one, "有条码" in the primary colour, "无条码" in the outline colour with a
// hollow dot.
Rectangle {
    id: root
    property string barcode
    property bool serial: false

    readonly property bool hasCode: root.barcode.trim().length > 0
    readonly property color tone: !root.hasCode ? AppTheme.outline : (root.serial ? "#FF3949AB" : AppTheme.primary)
    readonly property string tip: !root.hasCode ? "无条码" : (root.serial ? "S/N条码" : "有条码")

    width: 28
    height: 28
    radius: 7
    color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, root.hasCode ? 0.12 : 0.08)
    border.width: 1
    border.color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.35)

    AppIcon {
        anchors.centerIn: parent
        name: root.hasCode && root.serial ? "qr_code_2" : "view_week"
        size: 18
        color: root.tone
    }
    Rectangle {
        visible: !root.hasCode
        x: parent.width - 10
        y: parent.height - 10
        width: 7
        height: 7
        radius: 3.5
        color: AppTheme.card
        border.width: 1.5
        border.color: root.tone
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.tip
}
