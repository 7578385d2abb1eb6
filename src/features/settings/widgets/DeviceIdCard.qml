import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// This device's id, as the server knows it; a tap copies it.
AppCard {
    id: root
    readonly property alias controller: deviceId

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 8

    DeviceIdController {
        id: deviceId
        api: ApiClient
        onCopied: AppToast.show("本机 UUID 已复制", 4000)
    }
    Component.onCompleted: deviceId.load()

    ItemDelegate {
        id: row
        objectName: "deviceIdRow"
        anchors.fill: parent
        anchors.margins: 4
        implicitHeight: 68
        leftPadding: 16
        rightPadding: 12
        background: Rectangle {
            radius: 6
            color: row.down || row.hovered
                   ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, row.down ? 0.14 : 0.07)
                   : "transparent"
        }
        onClicked: deviceId.copy()
        contentItem: RowLayout {
            spacing: 14
            AppIcon {
                name: "fingerprint"
                size: 26
                color: AppTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: "本机 UUID"
                    color: AppTheme.text
                    font.pixelSize: 15
                    font.weight: Font.Black
                }
                Text {
                    objectName: "deviceIdText"
                    Layout.fillWidth: true
                    text: deviceId.state === DeviceIdController.Reading ? "读取中…"
                          : deviceId.state === DeviceIdController.Failed ? "读取失败" : deviceId.deviceId
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                    font.family: deviceId.state === DeviceIdController.Ready ? "monospace" : Qt.application.font.family
                    elide: Text.ElideMiddle
                }
            }
            AppIcon {
                visible: deviceId.state === DeviceIdController.Ready
                name: "content_copy"
                size: 20
                color: AppTheme.secondaryText
            }
        }
    }
}
