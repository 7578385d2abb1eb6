import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The signed-in home: the top bar with the shop and the account, and sign-out.
Rectangle {
    id: root
    property var routeExtra

    color: AppTheme.pageBackground

    Dialog {
        id: signOutDialog
        objectName: "signOutDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        title: AppStrings.text("退出登录", "Sign Out")
        width: 420
        contentItem: Text {
            text: AppStrings.text("确定要退出登录吗？", "Are you sure you want to sign out?")
            color: AppTheme.text
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                text: AppStrings.text("取消", "Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmSignOut"
                flat: true
                text: AppStrings.text("退出", "Sign Out")
                Material.foreground: AppTheme.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: {
            AuthModel.logout()
            AppToast.show(AppStrings.text("已退出登录", "Signed out"))
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppCard {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            radius: 0
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 12
                AppLogo { size: 40; radius: 10 }
                Text {
                    objectName: "shopName"
                    text: AuthModel.shopName.length > 0 ? AuthModel.shopName : AppStrings.appName
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.bold: true
                }
                Item { Layout.fillWidth: true }
                // The active warehouse; opens the warehouse management view.
                Button {
                    objectName: "dashboardWarehouseButton"
                    flat: true
                    text: WarehouseModel.activeName
                    font.capitalization: Font.MixedCase
                    icon.width: 0
                    onClicked: AppRouter.push("/profile", ProfileQuickTarget.WarehouseManagement)
                }
                // The avatar and name open the profile page.
                Item {
                    objectName: "dashboardProfileButton"
                    implicitWidth: profileRow.implicitWidth
                    implicitHeight: 44
                    RowLayout {
                        id: profileRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        ProfileAvatar { name: AuthModel.userName; size: 32 }
                        Text {
                            text: AuthModel.userName
                            color: AppTheme.secondaryText
                            font.pixelSize: 15
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: AppRouter.push("/profile")
                    }
                }
                Rectangle {
                    radius: 12
                    implicitWidth: roleText.implicitWidth + 20
                    implicitHeight: 24
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
                    Text {
                        id: roleText
                        anchors.centerIn: parent
                        text: AuthModel.isClerk ? AppStrings.text("店员", "Staff")
                                                : AppStrings.text("管理员", "Administrator")
                        color: AppTheme.primary
                        font.pixelSize: 13
                    }
                }
                Button {
                    objectName: "signOutButton"
                    flat: true
                    text: AppStrings.text("退出登录", "Sign Out")
                    Material.foreground: AppTheme.error
                    onClicked: signOutDialog.open()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppCard {
                anchors.centerIn: parent
                width: Math.min(520, parent.width - 48)
                height: welcome.implicitHeight + 48
                radius: 16
                ColumnLayout {
                    id: welcome
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 8
                    Text {
                        text: AppStrings.text("欢迎使用货栈通", "Welcome to Stockmere")
                        color: AppTheme.text
                        font.pixelSize: 22
                        font.bold: true
                    }
                    Text {
                        text: "ID: " + (AuthModel.isClerk ? AuthModel.clerkId : AuthModel.managerId)
                        color: AppTheme.secondaryText
                        font.pixelSize: 15
                    }
                }
            }
        }
    }
}
