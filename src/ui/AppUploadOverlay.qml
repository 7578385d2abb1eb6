import QtQuick
import QtQuick.Controls.Material
import Stockmere
import Stockmere.State

// Shown while the team copy goes up: dims the window and takes every touch,
// for at most 8 s per upload.
Rectangle {
    id: root
    objectName: "uploadOverlay"
    visible: DataSyncService.isUploading
    color: Qt.rgba(0, 0, 0, 0.28)

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: row.implicitWidth + 48
        height: row.implicitHeight + 36
        radius: 12
        color: AppTheme.card
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 14
            BusyIndicator {
                running: root.visible
                width: 32
                height: 32
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: AppStrings.text("上传中…", "Uploading…")
                color: AppTheme.text
                font.pixelSize: 15
            }
        }
    }
}
