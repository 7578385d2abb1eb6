import QtQuick
import QtQuick.Layouts
import Stockmere

// Logo, name, tagline and (on the sign-in page) the four feature badges.
ColumnLayout {
    id: root
    property bool showBadges: true

    spacing: 14

    AppLogo { size: 96; radius: 24 }
    Text {
        text: AppStrings.appName
        color: AppTheme.brand
        font.pixelSize: 34
        font.weight: Font.Black
    }
    Text {
        Layout.fillWidth: true
        text: AppStrings.text("小生意，细管理\n专为平板横屏设计的仓库进销存管理工具",
                              "Smart inventory management\nDesigned for landscape tablets")
        color: AppTheme.secondaryText
        font.pixelSize: 17
        lineHeight: 1.3
        wrapMode: Text.Wrap
    }
    Flow {
        visible: root.showBadges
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
