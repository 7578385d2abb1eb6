import QtQuick
import QtQuick.Controls.Material
import Stockmere

// The filled button of both themes: at least 42 high, corners of 8.
Button {
    id: root
    property color fillColor: AppTheme.primary

    implicitHeight: Math.max(42, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 20
    rightPadding: 20
    font.pixelSize: 15
    font.capitalization: Font.MixedCase
    topInset: 0
    bottomInset: 0

    contentItem: Text {
        text: root.text
        font: root.font
        color: "#FFFFFF"
        opacity: root.enabled ? 1 : 0.6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 42
        radius: AppTheme.buttonRadius
        color: root.down ? Qt.darker(root.fillColor, 1.15)
                         : root.hovered ? Qt.lighter(root.fillColor, 1.08) : root.fillColor
        opacity: root.enabled ? 1 : 0.5
    }
}
