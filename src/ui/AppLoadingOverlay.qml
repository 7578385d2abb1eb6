import QtQuick
import QtQuick.Controls.Material
import Stockmere
import Stockmere.State

// The blocking busy overlay of AppLoading: dims the window and takes every touch.
Rectangle {
    id: root
    visible: AppLoading.visible
    color: Qt.rgba(0, 0, 0, 0.32)

    Component.onCompleted: AppLoading.hostReady = true
    Component.onDestruction: AppLoading.hostReady = false

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        readonly property string trimmed: AppLoading.message.trim()
        width: Math.max(120, Math.min(280, label.implicitWidth + 48))
        height: column.implicitHeight + 40
        radius: 12
        color: AppTheme.card

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 14
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: root.visible
                width: 40
                height: 40
            }
            Text {
                id: label
                visible: parent.parent.trimmed.length > 0
                text: parent.parent.trimmed
                width: Math.min(implicitWidth, 232)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                anchors.horizontalCenter: parent.horizontalCenter
                color: AppTheme.text
                font.pixelSize: 14
            }
        }
    }
}
