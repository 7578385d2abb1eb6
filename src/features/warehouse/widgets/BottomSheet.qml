import QtQuick
import QtQuick.Controls
import Stockmere

// The frame of the picker sheets: rises from the bottom edge of the window to
// `heightRatio` of its height; Esc or a press outside closes it.
Popup {
    id: root
    property real heightRatio: 0.74
    readonly property real windowWidth: parent ? parent.width : 1280
    readonly property real windowHeight: parent ? parent.height : 800

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    // A sheet as wide as a desktop window would stretch every row; a phone-sized column reads better.
    width: Math.min(root.windowWidth, 760)
    height: root.windowHeight * root.heightRatio
    x: (root.windowWidth - width) / 2
    y: root.windowHeight - height

    enter: Transition {
        NumberAnimation { property: "y"; from: root.windowHeight; to: root.windowHeight - root.height; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: root.windowHeight; duration: 150; easing.type: Easing.InCubic }
    }

    // Rounded at the top only: the bottom edge sits on the window's edge.
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: AppTheme.card
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 18
            color: AppTheme.card
        }
    }
}
