import QtQuick
import QtQuick.Controls.Material
import Stockmere
import Stockmere.State

// Theme and language buttons at the top right of the sign-in pages.
Row {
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
