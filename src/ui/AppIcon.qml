import QtQuick

// A Material icon by its ligature name, e.g. "screen_rotation".
Text {
    id: root
    required property string name
    property int size: 24

    text: root.name
    font.family: "Material Icons"
    font.pixelSize: root.size
    width: root.size
    height: root.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
