import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The usage settings' operation-password card (Chinese only): whether a
// password is set, and the dialog that sets, changes or clears it.
AppCard {
    id: root
    readonly property alias controller: password

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 8

    OperationPasswordController {
        id: password
        store: OperationPasswordStore
        cardTexts: true
        onMessage: (zh, en) => AppToast.show(zh)
    }
    Component.onCompleted: Qt.callLater(password.refresh)

    OperationPasswordDialog {
        id: dialog
        objectName: "cardPasswordDialog"
        parent: Overlay.overlay
        controller: password
        title: password.hasPassword ? "修改操作密码" : "设置操作密码"
        currentLabel: "当前操作密码"
        label: "新操作密码（4-8 位数字，留空表示清除）"
        helperText: "设置后，删除盘点记录、清空仓库等敏感操作前需输入此密码。"
    }

    ItemDelegate {
        id: row
        objectName: "operationPasswordCardRow"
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
        enabled: password.known
        onClicked: dialog.open()
        contentItem: RowLayout {
            spacing: 14
            AppIcon {
                name: password.hasPassword ? "lock" : "lock_open"
                size: 26
                color: AppTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: "操作密码"
                    color: AppTheme.text
                    font.pixelSize: 15
                    font.weight: Font.Black
                }
                Text {
                    objectName: "operationPasswordCardStatus"
                    Layout.fillWidth: true
                    text: !password.known ? "读取中…"
                                          : password.hasPassword ? "已设置，删除等敏感操作前需输入密码"
                                                                 : "未设置，敏感操作不会二次校验"
                    color: AppTheme.secondaryText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
            AppIcon {
                name: "chevron_right"
                size: 22
                color: AppTheme.secondaryText
            }
        }
    }
}
