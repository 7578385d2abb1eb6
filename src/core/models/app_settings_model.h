/*
 * Declares the settings QML binds to, with their limits and starting values. The changeable
 * properties share one signal, so a change to one makes bindings on the others re-evaluate as
 * well; the two lists of permitted choices are constant. The toggles map is read-only as a
 * property and is edited through setToggle.
 */
#pragma once

#include "storage/json_file_store.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <map>

// The user's application settings, saved whole on every change.
class AppSettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int nearExpiryDays READ nearExpiryDays WRITE setNearExpiryDays NOTIFY changed)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces WRITE setDecimalPlaces NOTIFY changed)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY changed)
    Q_PROPERTY(QString weightUnit READ weightUnit WRITE setWeightUnit NOTIFY changed)
    Q_PROPERTY(QVariantMap toggles READ toggles NOTIFY changed)
    Q_PROPERTY(QStringList allowedCurrencies READ allowedCurrencies CONSTANT)
    Q_PROPERTY(QStringList allowedWeightUnits READ allowedWeightUnits CONSTANT)

public:
    static constexpr int kDefaultNearExpiryDays = 7;
    // Both limits are inclusive and apply to restored values as well as to newly set ones.
    static constexpr int kMinNearExpiryDays = 1;
    static constexpr int kMaxNearExpiryDays = 90;
    static constexpr int kDefaultDecimalPlaces = 3;
    static constexpr int kMinDecimalPlaces = 0;
    static constexpr int kMaxDecimalPlaces = 3;
    static inline const QString kFileName = QStringLiteral("app_settings.json");

    explicit AppSettingsModel(const QString& supportDirectory, QObject* parent = nullptr);

    static QStringList allowedCurrencies();
    static QStringList allowedWeightUnits();

    int nearExpiryDays() const { return m_nearExpiryDays; }
    int decimalPlaces() const { return m_decimalPlaces; }
    QString currency() const { return m_currency; }
    QString weightUnit() const { return m_weightUnit; }
    QVariantMap toggles() const;

    // Call after construction to pick up saved values; until then the model holds the defaults
    // below.
    void restore();
    void setNearExpiryDays(int days);
    void setDecimalPlaces(int places);
    void setCurrency(const QString& symbol);
    void setWeightUnit(const QString& unit);
    // A QML binding that only calls this method isn't re-evaluated on changed(); one that reads
    // the toggles property is.
    Q_INVOKABLE bool toggle(const QString& key) const;
    Q_INVOKABLE void setToggle(const QString& key, bool value);
    Q_INVOKABLE void resetToDefaults();

signals:
    void changed();

private:
    void announceAndSave();

    JsonFileStore m_store;
    int m_nearExpiryDays = kDefaultNearExpiryDays;
    int m_decimalPlaces = kDefaultDecimalPlaces;
    QString m_currency = QStringLiteral("¥");
    QString m_weightUnit = QStringLiteral("kg");
    // Holds just the keys that were set or restored, so an empty map means every toggle is off.
    std::map<QString, bool> m_toggles;
};
