/*
 * Turns the light, dark or auto choice into the theme to draw and stores the choice by name in a
 * JSON file. Auto asks a supplied callback on each read; nothing is cached, so a system change has
 * to be announced for bindings to notice it.
 */
#include "models/app_theme_model.h"

#include <array>

namespace {
// Lookups by name walk this list, so a mode left out of it could be neither restored nor chosen by
// name.
constexpr std::array kModes{AppThemeMode::Light, AppThemeMode::Dark, AppThemeMode::Auto};
}

AppThemeModel::AppThemeModel(const QString& supportDirectory, QObject* parent)
    : QObject(parent), m_store(supportDirectory, kFileName)
{
}

QString AppThemeModel::nameOf(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::Light: return QStringLiteral("light");
    case AppThemeMode::Dark: return QStringLiteral("dark");
    case AppThemeMode::Auto: break;
    }
    return QStringLiteral("auto");
}

bool AppThemeModel::isDark() const
{
    switch (m_mode) {
    case AppThemeMode::Light: return false;
    case AppThemeMode::Dark: return true;
    case AppThemeMode::Auto: break;
    }
    // Until a provider is set, auto draws light.
    return m_systemDark ? m_systemDark() : false;
}

void AppThemeModel::setSystemDarkProvider(std::function<bool()> provider)
{
    m_systemDark = std::move(provider);
    // A fixed mode doesn't consult the provider, so replacing it can't alter isDark.
    if (m_mode == AppThemeMode::Auto)
        emit changed();
}

void AppThemeModel::restore()
{
    const auto json = m_store.load();
    const auto it = json.find("mode");
    if (it == json.end() || !it->is_string())
        return;
    const QString name = QString::fromStdString(it->get<std::string>());
    for (AppThemeMode mode : kModes) {
        if (nameOf(mode) == name) {
            if (mode != m_mode) {
                m_mode = mode;
                emit changed();
            }
            return;
        }
    }
}

void AppThemeModel::setMode(AppThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit changed();
    m_store.save({{"mode", nameOf(mode).toStdString()}});
}

void AppThemeModel::setModeByName(const QString& name)
{
    for (AppThemeMode mode : kModes) {
        if (nameOf(mode) == name)
            setMode(mode);
    }
}
