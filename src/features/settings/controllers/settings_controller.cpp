/*
 * Turns the settings page's switches and actions into calls on three models, each of which may be
 * absent. Switch writes go to AppSettingsModel, whose changed signal comes back as togglesChanged,
 * so QML re-reads the switches from the model and no copy is held here.
 */
#include "features/settings/controllers/settings_controller.h"

SettingsController::SettingsController(QObject* parent) : QObject(parent) {}

void SettingsController::setSettings(AppSettingsModel* settings)
{
    if (m_settings == settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (m_settings)
        m_settingsConnection = connect(m_settings, &AppSettingsModel::changed, this, &SettingsController::togglesChanged);
    emit inputsChanged();
    // The switches are read from the model, so attaching another one can change them without that
    // model sending changed.
    emit togglesChanged();
}

// Without settings the write is dropped and the getters read the toggle as false, so showZeroStock
// and lowStockAlert then show on.
void SettingsController::setToggle(const QString& key, bool value)
{
    if (m_settings)
        m_settings->setToggle(key, value);
}

bool SettingsController::switchWarehouse(int id)
{
    if (!m_warehouses || !m_warehouses->switchTo(id)) {
        emit message(QStringLiteral("切换失败"), QStringLiteral("Switch failed"));
        return false;
    }
    const QString name = m_warehouses->nameOf(id);
    emit message(QStringLiteral("已切换到「%1」").arg(name), QStringLiteral("Switched to \"%1\"").arg(name));
    return true;
}

void SettingsController::resetToDefaults()
{
    if (m_settings)
        m_settings->resetToDefaults();
    if (m_theme)
        m_theme->setMode(AppThemeMode::Auto);
    emit message(QStringLiteral("已恢复默认设置"), QStringLiteral("Settings reset to defaults"));
}
