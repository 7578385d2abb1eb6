#pragma once

#include "models/app_settings_model.h"
#include "models/feature_switches.h"

#include <QAbstractListModel>
#include <QPointer>

// One of the three switch lists over the settings' toggle map: a row per
// switch with its texts, its effect class and whether it is on.
class FeatureSwitchListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LabelZhRole,
        LabelEnRole,
        DescriptionZhRole,
        DescriptionEnRole,
        SwitchOnRole,
        EffectiveRole,
        // 0 effective, 1 always on here, 2 absent here.
        EffectRole,
    };

    explicit FeatureSwitchListModel(QObject* parent = nullptr);

    void setList(FeatureSwitches::List list);
    void setSettings(AppSettingsModel* settings);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Turns the switch of `row`; a row out of range does nothing.
    FeatureSwitches::Outcome turn(int row, bool on);

private:
    void refreshStates();

    QPointer<AppSettingsModel> m_settings;
    QList<FeatureSwitches::Entry> m_entries;
    QList<bool> m_states;
    QMetaObject::Connection m_settingsConnection;
};
