/*
 * Supplies the interface texts, each as a Chinese and an English wording. of() settles the
 * language from a locale, and each accessor hands both wordings to text(), Chinese first.
 */
#include "localization/app_strings.h"

// Only the language counts: zh_CN and zh_TW both pass true, fr_FR passes false.
AppStrings AppStrings::of(const QLocale& locale)
{
    // QLocale already maps deprecated language codes (such as "zh" variants) to the language.
    return AppStrings(locale.language() == QLocale::Chinese);
}

QString AppStrings::appName() const { return text(QStringLiteral("货栈通"), QStringLiteral("Stockmere")); }
QString AppStrings::stockIn() const { return text(QStringLiteral("入库"), QStringLiteral("Stock In")); }
QString AppStrings::stockOut() const { return text(QStringLiteral("出库"), QStringLiteral("Stock Out")); }
QString AppStrings::profile() const { return text(QStringLiteral("个人中心"), QStringLiteral("Profile")); }
QString AppStrings::logout() const { return text(QStringLiteral("退出登录"), QStringLiteral("Logout")); }
// Shares its Chinese wording with settings(); only the English differs.
QString AppStrings::setup() const { return text(QStringLiteral("设置"), QStringLiteral("Setup")); }
QString AppStrings::settings() const { return text(QStringLiteral("设置"), QStringLiteral("Settings")); }
QString AppStrings::todaySummary() const { return text(QStringLiteral("当月概览"), QStringLiteral("Monthly Overview")); }
