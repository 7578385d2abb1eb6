/*
 * Feeds a view with one list of feature switches and keeps the rows' on states in step with the
 * settings. The entries come from FeatureSwitches, the states from AppSettingsModel, and m_states
 * caches them so that changes can be told apart. refreshStates() runs on the settings' changed
 * signal and reports the rows that differ. setList() and setSettings() may come in either order,
 * since both read the states again.
 */
#include "features/settings/models/feature_switch_list_model.h"

FeatureSwitchListModel::FeatureSwitchListModel(QObject* parent) : QAbstractListModel(parent) {}

void FeatureSwitchListModel::setList(FeatureSwitches::List list)
{
    beginResetModel();
    m_entries = FeatureSwitches::of(list);
    // m_states has to match m_entries in length, because data() and refreshStates() index both by
    // the same row; filling it inside the reset keeps the view from reading the two out of step.
    m_states = QList<bool>(m_entries.size(), false);
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_states[i] = m_settings && m_settings->toggle(m_entries.at(i).key);
    endResetModel();
}

void FeatureSwitchListModel::setSettings(AppSettingsModel* settings)
{
    if (m_settings == settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (m_settings)
        m_settingsConnection = connect(m_settings, &AppSettingsModel::changed, this, &FeatureSwitchListModel::refreshStates);
    // Runs for a null model too, which turns the rows that were on to off.
    refreshStates();
}

int FeatureSwitchListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FeatureSwitchListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FeatureSwitches::Entry& entry = m_entries.at(index.row());
    switch (role) {
    case KeyRole: return entry.key;
    case LabelZhRole: return entry.labelZh;
    case LabelEnRole: return entry.labelEn;
    case DescriptionZhRole: return entry.descriptionZh;
    case DescriptionEnRole: return entry.descriptionEn;
    case SwitchOnRole: return m_states.at(index.row());
    case EffectiveRole: return entry.effect == FeatureSwitches::Effect::Effective;
    case EffectRole: return int(entry.effect);
    default: return {};
    }
}

QHash<int, QByteArray> FeatureSwitchListModel::roleNames() const
{
    return {{KeyRole, "switchKey"},
            {LabelZhRole, "labelZh"},
            {LabelEnRole, "labelEn"},
            {DescriptionZhRole, "descriptionZh"},
            {DescriptionEnRole, "descriptionEn"},
            {SwitchOnRole, "switchOn"},
            {EffectiveRole, "effective"},
            {EffectRole, "effect"}};
}

// m_states is not written here: a stored turn shows in the row once the settings send changed and
// refreshStates() compares.
FeatureSwitches::Outcome FeatureSwitchListModel::turn(int row, bool on)
{
    if (row < 0 || row >= m_entries.size() || !m_settings)
        return {};
    FeatureSwitches::Outcome outcome = FeatureSwitches::turn(*m_settings, m_entries.at(row).key, on);
    // A refused turn leaves the map as it was; the row still answers, so the view's switch falls back.
    if (!outcome.stored)
        emit dataChanged(index(row), index(row), {SwitchOnRole});
    return outcome;
}

// Compares the cache with the settings, so the view redraws only what changed: with {off, on, off}
// cached and {off, on, on} in the settings, row 2 alone gets dataChanged.
void FeatureSwitchListModel::refreshStates()
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const bool on = m_settings && m_settings->toggle(m_entries.at(i).key);
        if (m_states.at(i) == on)
            continue;
        m_states[i] = on;
        emit dataChanged(index(int(i)), index(int(i)), {SwitchOnRole});
    }
}
