import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One clerk's login credential: the QR code of its token, its reset, and the
// code saved as an image.
AppPageScaffold {
    id: root
    property var member: ({})
    signal back()

    objectName: "credentialPage"

    CredentialController {
        id: credential
        profileData: ProfileDataModel
        onMessage: (text) => AppToast.show(text)
    }
    Component.onCompleted: credential.begin(member.clerkId || "", member.name || "", member.memberId || "",
                                            member.token || "")

    AppConfirmDialog {
        id: resetDialog
        objectName: "resetCredentialDialog"
        title: "重置登录凭证"
        message: "重置后，之前登录该店员账号的设备会被禁用！\n\n每个账号 5 天内只能重置一次。"
        cancelText: "取消"
        confirmText: "确定重置"
        destructive: true
        onConfirmed: credential.resetToken()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20

        RowLayout {
            spacing: 8
            ToolButton {
                objectName: "credentialBack"
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: root.back()
            }
            Text {
                text: credential.name + " · 登录凭证"
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 40

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 14
                ProfileAvatar { name: credential.name; size: 72 }
                ProfileInfoRow { label: "店员"; value: credential.name }
                ProfileInfoRow { label: "ID"; value: credential.memberId }
                Text {
                    Layout.fillWidth: true
                    text: "店员用货栈通扫描右侧二维码登录账号。"
                    color: AppTheme.secondaryText
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.topMargin: 12
                    spacing: 12
                    AppButton {
                        objectName: "resetCredentialButton"
                        text: credential.resetting ? "" : "重置凭证"
                        fillColor: AppTheme.secondary
                        enabled: !credential.resetting
                        onClicked: resetDialog.open()
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 28
                            height: 28
                            running: credential.resetting
                            visible: running
                        }
                    }
                    AppButton {
                        objectName: "saveCredentialButton"
                        text: "保存图片"
                        enabled: credential.token.length > 0 && !credential.saving
                        onClicked: credential.saveImage()
                    }
                }
            }

            Rectangle {
                objectName: "credentialQr"
                Layout.alignment: Qt.AlignVCenter
                width: 280
                height: 280
                radius: 12
                color: "#FFFFFF"
                border.width: 1
                border.color: "#E3E6EB"
                QrCodeItem {
                    anchors.fill: parent
                    anchors.margins: 8
                    text: credential.token
                    visible: valid
                }
                Text {
                    anchors.centerIn: parent
                    visible: credential.token.length === 0
                    text: "暂无登录凭证"
                    color: "#5F6670"
                    font.pixelSize: 15
                }
            }
        }
    }
}
