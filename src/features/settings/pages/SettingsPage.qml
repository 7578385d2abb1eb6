import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Route "/settings": appearance, numbers, warehouse, devices, alerts, security
// and maintenance, in two columns of section cards. Every choice is stored at once.
AppPageScaffold {
    id: root
    property var routeExtra
    readonly property alias controller: settings
    readonly property alias cacheController: cache
    readonly property alias passwordController: password

    leftInset: 28
    topInset: 28
    rightInset: 28
    bottomInset: 28

    SettingsController {
        id: settings
        settings: AppSettingsModel
        theme: AppThemeModel
        warehouses: WarehouseModel
        onMessage: (zh, en) => AppToast.show(AppStrings.text(zh, en))
    }
    ImageCacheController {
        id: cache
        pictures: GoodsPictures
        onMessage: (zh, en) => AppToast.show(AppStrings.text(zh, en))
    }
    OperationPasswordController {
        id: password
        store: OperationPasswordStore
        onMessage: (zh, en) => AppToast.show(AppStrings.text(zh, en))
    }
    BackupActions {
        id: backup
        exportTitle: AppStrings.text("导出数据库备份", "Export Database Backup")
    }

    Component.onCompleted: {
        cache.measure()
        Qt.callLater(password.refresh)
    }

    function goBack() {
        if (AppRouter.depth > 1)
            AppRouter.pop()
        else
            AppRouter.go("/")
    }

    Component {
        id: recoveryPage
        PasswordRecoveryPage {}
    }

    OperationPasswordDialog {
        id: passwordDialog
        objectName: "settingsPasswordDialog"
        parent: Overlay.overlay
        controller: password
        title: AppStrings.text("设置操作密码", "Set Operation Password")
        currentLabel: AppStrings.text("当前操作密码", "Current password")
        label: AppStrings.text("新操作密码（4-8位数字，留空清除）", "New password (4-8 digits, empty to clear)")
        helperText: AppStrings.text("设置后，删除等敏感操作前需输入此密码", "After set, deletions require this password")
        confirmText: AppStrings.text("确定", "Confirm")
        cancelText: AppStrings.text("取消", "Cancel")
    }

    AppConfirmDialog {
        id: clearCacheDialog
        objectName: "clearCacheDialog"
        parent: Overlay.overlay
        title: AppStrings.text("清理图片缓存", "Clear Image Cache")
        message: AppStrings.text("这将删除本地缓存的商品历史图标（再次同步或查看时会重新下载），确定吗？",
                                 "This deletes locally cached goods icons. They re-download when needed. Continue?")
        confirmText: AppStrings.text("清理", "Clear")
        destructive: true
        onConfirmed: cache.clear()
    }

    AppConfirmDialog {
        id: resetDialog
        objectName: "resetDefaultsDialog"
        parent: Overlay.overlay
        title: AppStrings.text("恢复默认设置", "Reset to Defaults")
        message: AppStrings.text("将还原：数量小数位、临期提醒天数、基础/专业功能开关、显示模式。不影响业务数据和登录状态，确定吗？",
                                 "Resets decimals, near-expiry days, feature toggles and appearance. Business data and login are not affected. Continue?")
        onConfirmed: settings.resetToDefaults()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ToolButton {
                objectName: "settingsBack"
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: root.goBack()
            }
            Text {
                text: AppStrings.text("设置", "Settings")
                color: AppTheme.text
                font.pixelSize: 22
                font.bold: true
            }
            Item { Layout.fillWidth: true }
        }

        Flickable {
            id: flick
            objectName: "settingsFlick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: columns.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            RowLayout {
                id: columns
                width: flick.width
                spacing: 20

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 16

                    SettingsSection {
                        title: AppStrings.text("外观与语言", "Appearance & Language")
                        SettingsRow {
                            title: AppStrings.text("显示模式", "Appearance")
                            SegmentedChoice {
                                objectName: "themeChoice"
                                options: [{ "label": AppStrings.text("日间", "Light"), "value": "light" },
                                          { "label": AppStrings.text("夜间", "Dark"), "value": "dark" },
                                          { "label": AppStrings.text("自动", "Auto"), "value": "auto" }]
                                current: AppThemeModel.modeName
                                onChosen: (value) => AppThemeModel.setModeByName(value)
                            }
                        }
                        SettingsRow {
                            objectName: "languageRow"
                            title: AppStrings.text("语言", "Language")
                            clickable: true
                            onClicked: AppLocaleModel.toggleLocale()
                            Text {
                                text: AppLocaleModel.isZh ? "简体中文" : "English"
                                color: AppTheme.secondaryText
                                font.pixelSize: 14
                            }
                        }
                    }

                    SettingsSection {
                        title: AppStrings.text("数值与单位", "Numbers & Units")
                        SettingsRow {
                            title: AppStrings.text("数量小数位", "Decimal Places")
                            subtitle: AppStrings.text("称重 / 小数计数时允许的最大小数位", "Max decimal places for weighed/decimal counting")
                            SegmentedChoice {
                                objectName: "decimalChoice"
                                segmentWidth: 40
                                options: [0, 1, 2, 3].map(n => ({ "label": String(n), "value": n }))
                                current: AppSettingsModel.decimalPlaces
                                onChosen: (value) => AppSettingsModel.decimalPlaces = value
                            }
                        }
                        SettingsRow {
                            title: AppStrings.text("货币符号", "Currency Symbol")
                            subtitle: AppStrings.text("出入库统计、收益、收银台等所有金额展示", "Used for all amounts: stats, earnings, cashier")
                            SegmentedChoice {
                                objectName: "currencyChoice"
                                segmentWidth: 38
                                options: AppSettingsModel.allowedCurrencies.map(s => ({ "label": s, "value": s }))
                                current: AppSettingsModel.currency
                                onChosen: (value) => AppSettingsModel.currency = value
                            }
                        }
                        SettingsRow {
                            title: AppStrings.text("重量单位", "Weight Unit")
                            subtitle: AppStrings.text("称重商品数量后显示的单位", "Suffix shown after weighed goods quantity")
                            SegmentedChoice {
                                objectName: "weightChoice"
                                segmentWidth: 38
                                options: AppSettingsModel.allowedWeightUnits.map(u => ({ "label": u, "value": u }))
                                current: AppSettingsModel.weightUnit
                                onChosen: (value) => AppSettingsModel.weightUnit = value
                            }
                        }
                    }

                    SettingsSection {
                        title: AppStrings.text("仓库", "Warehouse")
                        SettingsRow {
                            objectName: "warehouseRow"
                            title: AppStrings.text("当前仓库", "Current Warehouse")
                            subtitle: AppStrings.text("可用 10/10 个", "10/10 available")
                            ComboBox {
                                objectName: "warehouseChoice"
                                Layout.preferredWidth: 170
                                model: WarehouseModel.allNames
                                currentIndex: WarehouseModel.activeId - 1
                                // The choice follows the model, also after a switch made elsewhere.
                                onActivated: (index) => {
                                    settings.switchWarehouse(index + 1)
                                    currentIndex = Qt.binding(() => WarehouseModel.activeId - 1)
                                }
                            }
                        }
                        SettingsRow {
                            objectName: "zeroStockRow"
                            title: AppStrings.text("显示零库存商品", "Show Zero Stock Items")
                            subtitle: settings.showZeroStock
                                      ? AppStrings.text("库存为零的商品会显示在列表中", "Zero-stock items shown in list")
                                      : AppStrings.text("库存为零的商品将被隐藏", "Zero-stock items hidden")
                            Switch {
                                objectName: "zeroStockSwitch"
                                checked: settings.showZeroStock
                                onToggled: settings.showZeroStock = checked
                            }
                        }
                    }

                    SettingsSection {
                        title: AppStrings.text("设备", "Devices")
                        SettingsRow {
                            objectName: "printerRow"
                            title: AppStrings.text("蓝牙打印机", "Bluetooth Printer")
                            subtitle: AppStrings.text("连接蓝牙热敏打印机，打印出入库订单小票",
                                                      "Connect a Bluetooth thermal printer to print order receipts")
                            clickable: true
                            onClicked: AppRouter.push("/printer")
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 16

                    SettingsSection {
                        title: AppStrings.text("提醒与声音", "Alerts & Sound")
                        SettingsRow {
                            objectName: "soundRow"
                            title: AppStrings.text("出入库提示音", "Operation Sound")
                            subtitle: settings.operationSound
                                      ? AppStrings.text("入库/出库成功时播放提示音", "Play sound on in/out success")
                                      : AppStrings.text("已关闭提示音", "Sound disabled")
                            Switch {
                                objectName: "soundSwitch"
                                checked: settings.operationSound
                                onToggled: settings.operationSound = checked
                            }
                        }
                        SettingsRow {
                            objectName: "lowStockRow"
                            title: AppStrings.text("低库存提醒", "Low Stock Alert")
                            subtitle: settings.lowStockAlert
                                      ? AppStrings.text("库存低于下限时在首页显示提醒", "Alert when stock below minimum")
                                      : AppStrings.text("已关闭库存预警提醒", "Low stock alert disabled")
                            Switch {
                                objectName: "lowStockSwitch"
                                checked: settings.lowStockAlert
                                onToggled: settings.lowStockAlert = checked
                            }
                        }
                        SettingsRow {
                            objectName: "nearExpiryRow"
                            title: AppStrings.text("临期商品提醒天数", "Near-Expiry Days")
                            subtitle: AppStrings.text("到期日在 " + AppSettingsModel.nearExpiryDays + " 天内（含已过期）的生鲜计入临期",
                                                      "Fresh goods expiring within " + AppSettingsModel.nearExpiryDays
                                                      + " days count as near-expiry")
                            ComboBox {
                                id: expiryChoice
                                objectName: "nearExpiryChoice"
                                readonly property var days: [1, 3, 5, 7, 10, 15, 30]
                                Layout.preferredWidth: 110
                                model: expiryChoice.days.map(n => AppStrings.text(n + " 天", n + " d"))
                                currentIndex: expiryChoice.days.indexOf(AppSettingsModel.nearExpiryDays)
                                // A stored value off the list still shows as itself.
                                displayText: AppStrings.text(AppSettingsModel.nearExpiryDays + " 天",
                                                             AppSettingsModel.nearExpiryDays + " d")
                                onActivated: (index) => {
                                    AppSettingsModel.nearExpiryDays = expiryChoice.days[index]
                                    currentIndex = Qt.binding(() => expiryChoice.days.indexOf(AppSettingsModel.nearExpiryDays))
                                }
                            }
                        }
                    }

                    SettingsSection {
                        title: AppStrings.text("安全", "Security")
                        SettingsRow {
                            objectName: "operationPasswordRow"
                            title: AppStrings.text("操作密码", "Operation Password")
                            subtitle: AppStrings.text("出库、删除等操作需验证密码", "Require password for critical ops")
                            clickable: true
                            onClicked: {
                                password.refresh()
                                passwordDialog.open()
                            }
                        }
                        SettingsRow {
                            objectName: "changeLoginPasswordRow"
                            title: AppStrings.text("修改登录密码", "Change Password")
                            subtitle: AppStrings.text("通过邮箱验证码或密保答案重置，与登录页「忘记密码」一致",
                                                      "Reset via email code or security answer, same as \"Forgot password\"")
                            clickable: true
                            // The same page as the login screen's "忘记密码", over this one.
                            onClicked: {
                                if (root.StackView.view)
                                    root.StackView.view.push(recoveryPage)
                            }
                        }
                    }

                    SettingsSection {
                        title: AppStrings.text("数据与维护", "Data & Maintenance")
                        SettingsRow {
                            objectName: "exportBackupRow"
                            title: AppStrings.text("导出数据库备份", "Export Database Backup")
                            subtitle: AppStrings.text("导出加密 .hzt 备份文件，可在 iOS 端「数据同步」导入还原",
                                                      "Export encrypted .hzt backup, importable on the iOS app")
                            clickable: true
                            busy: backup.busy
                            onClicked: {
                                if (!backup.busy)
                                    backup.exportBackup()
                            }
                        }
                        SettingsRow {
                            objectName: "importBackupRow"
                            title: AppStrings.text("导入数据库备份", "Import Database Backup")
                            subtitle: AppStrings.text("从 .hzt 备份文件恢复本机数据库，当前数据库会另存",
                                                      "Restore this device's database from a .hzt backup; the current one is kept aside")
                            clickable: true
                            onClicked: {
                                if (!backup.busy)
                                    backup.importBackup()
                            }
                        }
                        SettingsRow {
                            objectName: "clearCacheRow"
                            title: AppStrings.text("清理图片缓存", "Clear Image Cache")
                            titleColor: AppTheme.destructive
                            subtitle: cache.sizeKnown
                                      ? AppStrings.text("商品历史图标缓存 " + cache.sizeText + "，清理后按需重新下载",
                                                        "Goods icon cache " + cache.sizeText + "; re-downloads on demand")
                                      : AppStrings.text("统计缓存大小中…", "Calculating cache size…")
                            clickable: true
                            busy: cache.clearing
                            onClicked: {
                                if (!cache.clearing)
                                    clearCacheDialog.open()
                            }
                        }
                        SettingsRow {
                            objectName: "resetDefaultsRow"
                            title: AppStrings.text("恢复默认设置", "Reset to Defaults")
                            subtitle: AppStrings.text("还原小数位、临期天数、功能开关与显示模式（不影响业务数据）",
                                                      "Reset decimals, expiry days, toggles and appearance (data kept)")
                            clickable: true
                            onClicked: resetDialog.open()
                        }
                    }
                }
            }
        }
    }
}
