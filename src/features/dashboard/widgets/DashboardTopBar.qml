import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Logo, product and warehouse line (opens the switcher), refresh, language
// and the account button with its menu.
RowLayout {
    id: root
    required property var controller
    signal switchWarehouse()

    spacing: 14

    // Shop name, else the manager id (a clerk's own id), else "Guest".
    readonly property string displayName: {
        if (AuthModel.shopName.length > 0)
            return AuthModel.shopName
        const id = AuthModel.isClerk ? AuthModel.clerkId : AuthModel.managerId
        return id.length > 0 ? id : AppStrings.text("未登录", "Guest")
    }

    AppLogo { size: 44; radius: 12 }

    ColumnLayout {
        spacing: 2
        Text {
            text: AppStrings.appName
            color: AppTheme.text
            font.pixelSize: 20
            font.bold: true
        }
        Item {
            objectName: "warehouseLine"
            implicitWidth: lineRow.implicitWidth
            implicitHeight: lineRow.implicitHeight
            RowLayout {
                id: lineRow
                spacing: 4
                Text {
                    objectName: "workspaceLabel"
                    text: AppStrings.text("Windows 桌面工作台", "Windows Console")
                          + (WarehouseModel.activeName.length > 0 ? " · " + WarehouseModel.activeName : "")
                    color: AppTheme.secondaryText
                    font.pixelSize: 14
                }
                AppIcon { name: "unfold_more"; size: 18; color: AppTheme.secondaryText }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.switchWarehouse()
            }
        }
    }

    Item { Layout.fillWidth: true }

    Button {
        objectName: "refreshButton"
        flat: true
        enabled: !root.controller.refreshing
        font.capitalization: Font.MixedCase
        text: AppStrings.text("刷新", "Refresh")
        icon.width: 0
        leftPadding: 40
        onClicked: root.controller.refreshAll()
        AppIcon {
            visible: !root.controller.refreshing
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            name: "refresh"
            size: 20
            color: AppTheme.primary
        }
        AppSpinner {
            running: root.controller.refreshing
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: 20
            height: 20
        }
    }

    ToolButton {
        objectName: "languageButton"
        ToolTip.visible: hovered
        ToolTip.text: "Language"
        contentItem: AppIcon { name: "translate"; color: AppTheme.text }
        onClicked: AppLocaleModel.toggleLocale()
    }

    Item {
        objectName: "accountButton"
        implicitWidth: accountRow.implicitWidth + 16
        implicitHeight: 48
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: accountArea.containsMouse ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
                                             : "transparent"
        }
        RowLayout {
            id: accountRow
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: AppTheme.primary
                Text {
                    anchors.centerIn: parent
                    objectName: "accountBadge"
                    text: root.displayName.substring(0, 2).toUpperCase()
                    color: "white"
                    font.pixelSize: 14
                    font.bold: true
                }
            }
            Text {
                text: root.displayName
                color: AppTheme.text
                font.pixelSize: 15
                elide: Text.ElideRight
                Layout.maximumWidth: 220
            }
        }
        MouseArea {
            id: accountArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: accountMenu.popup(parent, 0, parent.height)
        }
        Menu {
            id: accountMenu
            objectName: "accountMenu"
            MenuItem {
                objectName: "menuProfile"
                text: AppStrings.text("个人中心", "Profile")
                onTriggered: AppRouter.push("/profile")
            }
            MenuItem {
                objectName: "menuSettings"
                text: AppStrings.text("设置", "Setup")
                onTriggered: AppRouter.push("/settings")
            }
            MenuItem {
                objectName: "menuLogout"
                text: AppStrings.text("退出登录", "Logout")
                Material.foreground: AppTheme.error
                onTriggered: AuthModel.logout()
            }
        }
    }
}
