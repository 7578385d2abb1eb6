import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Shown while the signed-in account is banned; it cannot be dismissed, only
// left by signing out.
Dialog {
    id: root
    objectName: "banDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(460, parent ? parent.width - 48 : 460)
    title: "温馨提示"
    // The server's message of the refresh that found the ban, when it gave one.
    property string message

    readonly property string banMessage: AuthModel.isClerk
        ? "登录凭证已被管理员重置！你已被禁止使用，请重新扫码登录。"
        : "管理员账号已在其它设备登录！你已被禁止使用，5天内可切换设备登录一次。"

    contentItem: Text {
        objectName: "banText"
        text: (root.message.length > 0 ? root.message : root.banMessage)
              + "\n\n该状态下无法使用出入库、统计、收银台、扩展等功能。"
        color: AppTheme.text
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }
    footer: DialogButtonBox {
        Button {
            objectName: "banLogout"
            flat: true
            text: "退出登录"
            Material.foreground: AppTheme.error
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: AuthModel.logout()
}
