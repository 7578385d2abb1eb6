import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The sign-in location: branding on the left, the form card on the right.
Rectangle {
    id: root
    property var routeExtra

    color: AppTheme.pageBackground

    // Soft decorative circles: brand colour top left, orange bottom right.
    Rectangle {
        width: 420; height: 420; radius: 210
        x: -140; y: -160
        color: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, AppTheme.isDark ? 0.12 : 0.10)
    }
    Rectangle {
        width: 380; height: 380; radius: 190
        x: root.width - 240; y: root.height - 220
        color: Qt.rgba(AppTheme.secondary.r, AppTheme.secondary.g, AppTheme.secondary.b, AppTheme.isDark ? 0.10 : 0.08)
    }

    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 4

        ToolButton {
            objectName: "themeToggle"
            contentItem: AppIcon { name: AppTheme.isDark ? "light_mode" : "dark_mode"; color: AppTheme.text }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.text("切换主题", "Toggle Theme")
            onClicked: AppThemeModel.setModeByName(AppThemeModel.modeName === "dark" ? "light" : "dark")
        }
        ToolButton {
            objectName: "languageToggle"
            contentItem: AppIcon { name: "translate"; color: AppTheme.text }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.text("切换语言", "Toggle Language")
            onClicked: AppLocaleModel.toggleLocale()
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        RowLayout {
            id: content
            anchors.centerIn: parent
            width: Math.min(1100, root.width - 64)
            spacing: 48

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 14

                AppLogo { size: 96; radius: 24 }
                Text {
                    text: AppStrings.appName
                    color: AppTheme.brand
                    font.pixelSize: 34
                    font.weight: Font.Black
                }
                Text {
                    text: AppStrings.text("小生意，细管理\n专为平板横屏设计的仓库进销存管理工具",
                                          "Smart inventory management\nDesigned for landscape tablets")
                    color: AppTheme.secondaryText
                    font.pixelSize: 17
                    lineHeight: 1.3
                }
                Flow {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    spacing: 10
                    Repeater {
                        model: [
                            { icon: "inventory_2", zh: "库存管理", en: "Inventory" },
                            { icon: "swap_vert", zh: "出入库", en: "In/Out" },
                            { icon: "insights", zh: "统计分析", en: "Analytics" },
                            { icon: "groups", zh: "团队协作", en: "Team" }
                        ]
                        AppCard {
                            required property var modelData
                            width: badge.implicitWidth + 24
                            height: 36
                            radius: 18
                            Row {
                                id: badge
                                anchors.centerIn: parent
                                spacing: 6
                                AppIcon { name: modelData.icon; size: 18; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    text: AppStrings.text(modelData.zh, modelData.en)
                                    color: AppTheme.text
                                    font.pixelSize: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                }
            }

            AppCard {
                id: card
                Layout.preferredWidth: 440
                Layout.preferredHeight: form.implicitHeight + 64
                radius: 16

                ColumnLayout {
                    id: form
                    anchors.fill: parent
                    anchors.margins: 32
                    spacing: 8
                    Text {
                        objectName: "loginTitle"
                        text: AppStrings.text("登录货栈通", "Sign In")
                        color: AppTheme.text
                        font.pixelSize: 26
                        font.bold: true
                    }
                    Text {
                        text: AppStrings.text("欢迎回来，请输入您的账号信息", "Welcome back")
                        color: AppTheme.secondaryText
                        font.pixelSize: 15
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }
}
