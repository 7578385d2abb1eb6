/*
 * Connects one switch list to the settings and forwards the text that each turn produces.
 */
#include "features/settings/controllers/feature_switch_controller.h"

FeatureSwitchController::FeatureSwitchController(QObject* parent) : QObject(parent)
{
    // setList returns early for 0, the starting value of m_list, so the model has to get its first
    // list here.
    m_model.setList(FeatureSwitches::List::Basic);
}

void FeatureSwitchController::setSettings(AppSettingsModel* settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    m_model.setSettings(settings);
    emit inputsChanged();
}

void FeatureSwitchController::setList(int list)
{
    // The range check keeps the cast below within the enum's values.
    if (list < 0 || list > int(FeatureSwitches::List::Professional) || list == m_list)
        return;
    m_list = list;
    m_model.setList(FeatureSwitches::List(list));
    emit inputsChanged();
}

bool FeatureSwitchController::turn(int row, bool on)
{
    const FeatureSwitches::Outcome outcome = m_model.turn(row, on);
    if (!outcome.zh.isEmpty())
        emit message(outcome.zh, outcome.en);
    return outcome.stored;
}
