import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// On a phone every page is replaced by this notice; elsewhere the content shows unchanged.
Item {
    id: root
    default property alias content: holder.data
    readonly property bool gated: DeviceLayout.showPhoneGate

    Item {
        id: holder
        anchors.fill: parent
        visible: !root.gated
        enabled: !root.gated
    }

    Rectangle {
        objectName: "phoneGate"
        anchors.fill: parent
        visible: root.gated
        color: AppTheme.pageBackground

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            spacing: 16

            AppIcon {
                name: "screen_rotation"
                size: 72
                color: AppTheme.primary
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                text: AppStrings.text("设备不支持", "Unsupported Device")
                color: AppTheme.text
                font.pixelSize: 22
                font.bold: true
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                readonly property string system: DeviceLayout.systemName
                text: AppStrings.text("当前设备为 " + system + " 手机。该应用是横屏模式，只支持 " + system + " 平板使用。",
                                      "This is a " + system + " phone. This landscape app only supports " + system + " tablets.")
                color: AppTheme.secondaryText
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            AppButton {
                text: AppStrings.text("下载 " + DeviceLayout.systemName + " APP",
                                      "Download " + DeviceLayout.systemName + " App")
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                onClicked: {
                    if (!SystemBrowser.openWebPage("/html/app_download.html"))
                        AppToast.show(AppStrings.text("无法打开下载页面", "Unable to open download page"))
                }
            }
        }
    }
}
