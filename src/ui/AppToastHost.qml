import QtQuick
import Stockmere
import Stockmere.State

// Shows AppToast's floating message near the bottom edge.
Item {
    id: root

    Component.onCompleted: AppToast.hostReady = true
    Component.onDestruction: AppToast.hostReady = false

    Rectangle {
        id: bubble
        visible: opacity > 0
        opacity: AppToast.visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: Math.min(message.implicitWidth + 40, root.width - 48)
        height: message.implicitHeight + 24
        radius: 8
        color: AppTheme.toastBackground

        Text {
            id: message
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 88)
            text: AppToast.text
            color: AppTheme.toastText
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
