import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Route "/profile": the account, the team and the management entries. Views
// opened from here stack inside the page and come back to it.
Rectangle {
    id: root
    property var routeExtra

    color: AppTheme.pageBackground

    BackupActions {
        id: backupActions
    }

    TeamController {
        id: teamController
        profileData: ProfileDataModel
        authModel: AuthModel
        onMessage: (text) => AppToast.show(text)
    }

    // After the first frame: the clerks, and the view a quick target asks for.
    Component.onCompleted: Qt.callLater(root.start)

    function start() {
        ProfileDataModel.reload()
        if (typeof root.routeExtra === "number")
            root.openQuickTarget(root.routeExtra)
    }

    function openQuickTarget(target) {
        if (target === ProfileQuickTarget.TeamManagement)
            root.openTeam()
        else
            root.openExtensions(target)
    }

    // The extension hub, on the entry a quick target stands for (none: its first view).
    function openExtensions(target) {
        views.push(extensionsView, { "quickTarget": target === undefined ? -1 : target }, StackView.Immediate)
    }

    function openTeam() {
        views.push(teamView, {}, StackView.Immediate)
    }

    // 0 basic settings, 1 free configuration, 2 professional settings.
    function openSwitches(list, icon, label) {
        views.push(switchView, { "list": list, "icon": icon, "label": label }, StackView.Immediate)
    }

    function openView(component) {
        views.push(component, {}, StackView.Immediate)
    }

    function goBack() {
        if (AppRouter.depth > 1)
            AppRouter.pop()
        else
            AppRouter.go("/")
    }

    function editShopName() {
        if (!AuthModel.isManager) {
            AppToast.show("店员账号无法修改店铺名称")
            return
        }
        shopDialog.initialValue = AuthModel.shopName
        shopDialog.open()
    }

    TextInputDialog {
        id: shopDialog
        objectName: "shopNameDialog"
        title: "店铺名称"
        label: "店铺"
        hint: "请输入店铺名称"
        onSubmitted: (text) => {
            if (text.length > 0)
                teamController.renameShop(text)
        }
    }

    AppConfirmDialog {
        id: signOutDialog
        objectName: "profileSignOutDialog"
        title: AppStrings.text("退出登录", "Sign Out")
        message: AppStrings.text("确定要退出登录吗？", "Are you sure you want to sign out?")
        confirmText: AppStrings.text("退出", "Sign Out")
        destructive: true
        onConfirmed: {
            AuthModel.logout()
            AppToast.show(AppStrings.text("已退出登录", "Signed out"))
        }
    }

    Component {
        id: teamView
        TeamManagementView {
            team: teamController
            onBack: views.pop(StackView.Immediate)
            onEditShopName: root.editShopName()
            onOpenCredential: (member) => views.push(credentialPage, { "member": member }, StackView.Immediate)
        }
    }
    Component {
        id: credentialPage
        CredentialPage {
            onBack: views.pop(StackView.Immediate)
        }
    }
    Component {
        id: extensionsView
        ExtensionsView {
            id: hub
            property int quickTarget: -1
            initialEntry: hub.quickTarget >= 0 ? hub.entryForTarget(hub.quickTarget) : ""
            label: hub.quickTarget >= 0 ? hub.titleForTarget(hub.quickTarget) : AppStrings.text("扩展模块", "Extensions")
            onBack: views.pop(StackView.Immediate)
        }
    }
    Component {
        id: switchView
        FeatureSwitchView {
            onBack: views.pop(StackView.Immediate)
        }
    }
    Component {
        id: usageView
        UsageSettingsView {
            onBack: views.pop(StackView.Immediate)
        }
    }
    Component {
        id: aboutView
        AboutView {
            onBack: views.pop(StackView.Immediate)
        }
    }
    Component {
        id: helpView
        HelpView {
            onBack: views.pop(StackView.Immediate)
        }
    }
    StackView {
        id: views
        objectName: "profileViews"
        anchors.fill: parent
        pushEnter: Transition {}
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {}
        initialItem: home
    }

    Component {
        id: home
        ColumnLayout {
            spacing: 0

            AppCard {
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                radius: 0
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 20
                    spacing: 8
                    ToolButton {
                        objectName: "profileBack"
                        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                        onClicked: root.goBack()
                    }
                    Text {
                        text: AppStrings.text("个人中心", "Profile")
                        color: AppTheme.text
                        font.pixelSize: 20
                        font.bold: true
                    }
                    Rectangle {
                        visible: AuthModel.isManager
                        radius: 12
                        implicitWidth: adminText.implicitWidth + 36
                        implicitHeight: 26
                        color: Qt.rgba(AppTheme.secondary.r, AppTheme.secondary.g, AppTheme.secondary.b, 0.16)
                        RowLayout {
                            anchors.centerIn: parent
                            spacing: 4
                            AppIcon { name: "verified_user"; size: 15; color: AppTheme.secondary }
                            Text {
                                id: adminText
                                text: AppStrings.text("管理员账号", "Admin")
                                color: AppTheme.secondary
                                font.pixelSize: 13
                                font.weight: Font.Medium
                            }
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "profileSignOut"
                        flat: true
                        text: AppStrings.text("退出登录", "Sign Out")
                        font.capitalization: Font.MixedCase
                        Material.foreground: AppTheme.error
                        onClicked: signOutDialog.open()
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 24
                spacing: 24

                AppCard {
                    objectName: "accountCard"
                    Layout.preferredWidth: 340
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: account.implicitHeight + 48
                    ColumnLayout {
                        id: account
                        anchors.fill: parent
                        anchors.margins: 24
                        spacing: 10
                        ProfileAvatar {
                            Layout.alignment: Qt.AlignHCenter
                            name: AuthModel.userName
                            size: 72
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: AuthModel.userName.length > 0 ? AuthModel.userName : "-"
                            color: AppTheme.text
                            font.pixelSize: 18
                            font.bold: true
                        }
                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            radius: 11
                            implicitWidth: roleText.implicitWidth + 20
                            implicitHeight: 22
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
                            Text {
                                id: roleText
                                anchors.centerIn: parent
                                text: AuthModel.isManager ? AppStrings.text("管理员", "Administrator")
                                                          : AppStrings.text("店员", "Staff")
                                color: AppTheme.primary
                                font.pixelSize: 12
                            }
                        }
                        Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; height: 1; color: AppTheme.cardBorder }
                        ProfileInfoRow {
                            label: "ID"
                            value: {
                                const id = AuthModel.isClerk ? AuthModel.clerkId : AuthModel.managerId
                                return id.length > 0 ? id : "-"
                            }
                        }
                        ProfileInfoRow {
                            objectName: "accountShopRow"
                            label: AppStrings.text("店铺", "Store")
                            value: AuthModel.shopName.length > 0 ? AuthModel.shopName : AppStrings.text("未设置", "Not set")
                            editable: AuthModel.isManager
                            onClicked: root.editShopName()
                        }
                    }
                }

                Flickable {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentHeight: groups.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    ColumnLayout {
                        id: groups
                        width: parent.width
                        spacing: 20

                        ProfileEntryGroup {
                            Layout.fillWidth: true
                            title: AppStrings.text("团队和账号", "Team & Account")
                            ProfileEntryRow {
                                objectName: "teamEntry"
                                iconName: "supervisor_account"
                                label: AppStrings.text("团队管理", "Team Management")
                                description: AppStrings.text("子账号、权限、登录凭证", "Sub accounts and credentials")
                                onClicked: root.openTeam()
                            }
                            ProfileEntryRow {
                                objectName: "exportBackupEntry"
                                iconName: "file_download"
                                label: AppStrings.text("导出仓库数据", "Export Warehouse Data")
                                description: AppStrings.text("导出 .hzt 备份文件", "Export .hzt backup")
                                enabled: !backupActions.busy
                                onClicked: backupActions.exportBackup()
                            }
                        }

                        ProfileEntryGroup {
                            Layout.fillWidth: true
                            title: AppStrings.text("功能和设置", "Features & Settings")
                            ProfileEntryRow {
                                objectName: "extensionsEntry"
                                iconName: "extension"
                                label: AppStrings.text("扩展模块", "Extensions")
                                description: AppStrings.text("进销、盘点、规格、调拨", "Inventory tools")
                                onClicked: root.openExtensions()
                            }
                            ProfileEntryRow {
                                iconName: "tune"
                                label: AppStrings.text("基础设置", "Basic Settings")
                                description: AppStrings.text("提示音、规格、SN、日期等", "Beep, specs, S/N, dates")
                                objectName: "basicSettingsEntry"
                                onClicked: root.openSwitches(0, iconName, label)
                            }
                            ProfileEntryRow {
                                iconName: "build"
                                label: AppStrings.text("专业设置", "Professional Settings")
                                description: AppStrings.text("客户、预警、盘点、多仓等", "Customers, alerts, multi-warehouse")
                                objectName: "professionalSettingsEntry"
                                onClicked: root.openSwitches(2, iconName, label)
                            }
                            ProfileEntryRow {
                                iconName: "dashboard"
                                label: AppStrings.text("自由配置", "Free Configuration")
                                description: AppStrings.text("提示、图标、搜索、排序等", "Prompts, icons, search, order")
                                objectName: "freeConfigurationEntry"
                                onClicked: root.openSwitches(1, iconName, label)
                            }
                            ProfileEntryRow {
                                iconName: "settings"
                                label: AppStrings.text("软件设置", "Software Settings")
                                description: AppStrings.text("单位、预警、安全、备份", "Units, alerts, backup")
                                objectName: "softwareSettingsEntry"
                                onClicked: AppRouter.push("/settings")
                            }
                            ProfileEntryRow {
                                iconName: "settings_applications"
                                label: AppStrings.text("系统设置", "System Settings")
                                description: AppStrings.text("语言、主题、UUID", "Language and theme")
                                objectName: "systemSettingsEntry"
                                onClicked: root.openView(usageView)
                            }
                        }

                        ProfileEntryGroup {
                            Layout.fillWidth: true
                            title: AppStrings.text("关于和帮助", "About & Help")
                            ProfileEntryRow {
                                iconName: "info"
                                label: AppStrings.text("关于", "About")
                                description: AppStrings.text("应用信息与服务协议", "App info and terms")
                                objectName: "aboutEntry"
                                onClicked: root.openView(aboutView)
                            }
                            ProfileEntryRow {
                                iconName: "help"
                                label: AppStrings.text("帮助", "Help")
                                description: AppStrings.text("教程、客服、常见问题", "Guides and support")
                                objectName: "helpEntry"
                                onClicked: root.openView(helpView)
                            }
                            ProfileEntryRow {
                                iconName: "history"
                                label: AppStrings.text("版本", "Version")
                                description: AppStrings.text("当前版本 ", "Current ") + Qt.application.version
                                enabled: false
                            }
                        }
                    }
                }
            }
        }
    }
}
