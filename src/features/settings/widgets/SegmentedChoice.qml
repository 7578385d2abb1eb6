import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// A row of joined choices, the current one filled. `options` is a list of
// { label, value }; a tap reports the value and the binding of `current`
// follows the model it comes from.
Rectangle {
    id: root
    required property var options
    property var current
    property int segmentWidth: 56
    signal chosen(var value)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 34
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: AppTheme.isDark ? "#3A3D44" : "#D5D9E0"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 0
        Repeater {
            model: root.options
            delegate: AbstractButton {
                id: segment
                required property var modelData
                readonly property bool selected: root.current === segment.modelData.value
                objectName: root.objectName + "_" + segment.modelData.value
                width: Math.max(root.segmentWidth, label.implicitWidth + 20)
                height: 30
                checkable: false
                onClicked: root.chosen(segment.modelData.value)
                background: Rectangle {
                    radius: 6
                    color: segment.selected ? AppTheme.primary
                           : segment.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
                                             : "transparent"
                }
                contentItem: Text {
                    id: label
                    text: segment.modelData.label
                    color: segment.selected ? "#FFFFFF" : AppTheme.text
                    font.pixelSize: 13
                    font.weight: segment.selected ? Font.DemiBold : Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
