import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The profile's system settings: language and appearance, numbers, the
// operation password and this device's id. The number texts are Chinese in both languages.
ProfileFeaturePage {
    id: root
    icon: "settings_applications"
    label: AppStrings.text("系统设置", "System Settings")
    actions: [
        Button {
            objectName: "openSettingsButton"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("打开设置", "Open Settings")
            Material.foreground: AppTheme.primary
            onClicked: AppRouter.push("/settings")
        }
    ]

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: cards.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: cards
            width: Math.min(flick.width, 860)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            AppCard {
                Layout.fillWidth: true
                implicitHeight: appearance.implicitHeight + 16
                ColumnLayout {
                    id: appearance
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 0
                    SettingsRow {
                        title: "语言 / Language"
                        subtitle: AppLocaleModel.isZh ? "简体中文" : "English"
                        Button {
                            objectName: "switchLanguageButton"
                            flat: true
                            font.capitalization: Font.MixedCase
                            text: AppStrings.text("切换 English", "Switch 中文")
                            Material.foreground: AppTheme.primary
                            onClicked: AppLocaleModel.toggleLocale()
                        }
                    }
                    SettingsRow {
                        title: "显示模式"
                        SegmentedChoice {
                            objectName: "usageThemeChoice"
                            options: [{ "label": "日间", "value": "light" }, { "label": "夜间", "value": "dark" },
                                      { "label": "自动", "value": "auto" }]
                            current: AppThemeModel.modeName
                            onChosen: (value) => AppThemeModel.setModeByName(value)
                        }
                    }
                }
            }

            AppCard {
                Layout.fillWidth: true
                implicitHeight: numbers.implicitHeight + 16
                ColumnLayout {
                    id: numbers
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 0
                    SettingsRow {
                        title: "数量小数位"
                        subtitle: "称重 / 小数计数时允许的最大小数位，影响所有数量输入与显示"
                        SegmentedChoice {
                            objectName: "usageDecimalChoice"
                            segmentWidth: 48
                            options: [0, 1, 2, 3].map(n => ({ "label": n + " 位", "value": n }))
                            current: AppSettingsModel.decimalPlaces
                            onChosen: (value) => AppSettingsModel.decimalPlaces = value
                        }
                    }
                    SettingsRow {
                        title: "临期提醒天数"
                        subtitle: "到期日在 " + AppSettingsModel.nearExpiryDays + " 天内（含已过期）的生鲜商品计入首页临期统计"
                        SegmentedChoice {
                            objectName: "usageExpiryChoice"
                            segmentWidth: 44
                            options: [1, 3, 5, 7, 10, 15, 30].map(n => ({ "label": n + " 天", "value": n }))
                            current: AppSettingsModel.nearExpiryDays
                            onChosen: (value) => AppSettingsModel.nearExpiryDays = value
                        }
                    }
                }
            }

            OperationPasswordCard {
                objectName: "operationPasswordCard"
            }

            DeviceIdCard {
                objectName: "deviceIdCard"
            }
        }
    }
}
