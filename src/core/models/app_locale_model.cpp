/*
 * Holds the current QLocale for QML and sends later changes through setLocale, whose signal makes
 * bindings read the name and the Chinese flag again.
 */
#include "models/app_locale_model.h"

#include "localization/app_strings.h"

AppLocaleModel::AppLocaleModel(QLocale locale, QObject* parent)
    : QObject(parent), m_locale(std::move(locale))
{
}

QString AppLocaleModel::localeName() const
{
    // "zh-CN", "en-US": language and territory always spelled out.
    return m_locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

bool AppLocaleModel::isZh() const
{
    return AppStrings::of(m_locale).isZh();
}

void AppLocaleModel::setLocale(const QLocale& locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    emit changed();
}

void AppLocaleModel::toggleLocale()
{
    // Only zh-CN toggles to English; from zh-TW or French the first toggle lands on zh-CN.
    const QLocale zhCN(QLocale::Chinese, QLocale::China);
    if (m_locale.language() == QLocale::Chinese && m_locale.territory() == QLocale::China)
        setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    else
        setLocale(zhCN);
}
