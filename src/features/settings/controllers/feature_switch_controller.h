#pragma once

#include "features/settings/models/feature_switch_list_model.h"
#include "models/app_settings_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// One switch view: its list over the settings, and the message of each turn.
class FeatureSwitchController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppSettingsModel* settings READ settings WRITE setSettings NOTIFY inputsChanged)
    // 0 basic settings, 1 free configuration, 2 professional settings.
    Q_PROPERTY(int list READ list WRITE setList NOTIFY inputsChanged)
    Q_PROPERTY(FeatureSwitchListModel* model READ model CONSTANT)

public:
    explicit FeatureSwitchController(QObject* parent = nullptr);

    AppSettingsModel* settings() const { return m_settings; }
    void setSettings(AppSettingsModel* settings);
    int list() const { return m_list; }
    void setList(int list);
    FeatureSwitchListModel* model() { return &m_model; }

    // Stores the switch unless the excluding pair refuses it; the message goes out either way.
    Q_INVOKABLE bool turn(int row, bool on);

signals:
    void inputsChanged();
    void message(const QString& zh, const QString& en);

private:
    QPointer<AppSettingsModel> m_settings;
    int m_list = 0;
    FeatureSwitchListModel m_model;
};
