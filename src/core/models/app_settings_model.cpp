/*
 * Keeps the settings in memory and mirrors them to a JSON file. Restoring judges each entry
 * separately, so one bad value leaves the others intact, and it writes nothing back. The setters
 * hold new values to the same limits, stop if nothing would change, and otherwise end in one
 * shared step that emits the signal and then saves the whole set.
 */
#include "models/app_settings_model.h"

#include <algorithm>
#include <optional>

namespace {

// The value's text form, as a preference file may hold numbers as text.
QString textForm(const nlohmann::ordered_json& value)
{
    // Strings are taken without quotation marks; dump() would add them, and "7" would then fail to
    // parse as a number.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::optional<int> parseInteger(const nlohmann::ordered_json& value)
{
    bool ok = false;
    // Going through text lets 7, "7" and " 7 " all give 7, while 7.5, true and null fail and leave
    // the setting as it was.
    const qlonglong parsed = textForm(value).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Clamped before narrowing, so 5000000000 becomes INT_MAX instead of wrapping, and restore
    // then brings it down to the setting's own maximum.
    return int(std::clamp<qlonglong>(parsed, INT_MIN, INT_MAX));
}

} // namespace

AppSettingsModel::AppSettingsModel(const QString& supportDirectory, QObject* parent)
    : QObject(parent), m_store(supportDirectory, kFileName)
{
}

QStringList AppSettingsModel::allowedCurrencies()
{
    return {QStringLiteral("¥"), QStringLiteral("$"), QStringLiteral("€"),
            QStringLiteral("£"), QStringLiteral("₩"), QStringLiteral("₫")};
}

QStringList AppSettingsModel::allowedWeightUnits()
{
    return {QStringLiteral("kg"), QStringLiteral("g"), QStringLiteral("lb"),
            QStringLiteral("oz"), QStringLiteral("斤"), QStringLiteral("两")};
}

QVariantMap AppSettingsModel::toggles() const
{
    QVariantMap map;
    for (const auto& [key, value] : m_toggles)
        map.insert(key, value);
    return map;
}

void AppSettingsModel::restore()
{
    const auto json = m_store.load();
    if (auto it = json.find("nearExpiryDays"); it != json.end()) {
        // A number outside the range is pulled to the nearest limit, not rejected: 200 becomes 90
        // and 0 becomes 1.
        if (auto days = parseInteger(*it))
            m_nearExpiryDays = std::clamp(*days, kMinNearExpiryDays, kMaxNearExpiryDays);
    }
    if (auto it = json.find("decimalPlaces"); it != json.end()) {
        if (auto places = parseInteger(*it))
            m_decimalPlaces = std::clamp(*places, kMinDecimalPlaces, kMaxDecimalPlaces);
    }
    if (auto it = json.find("currency"); it != json.end()) {
        const QString symbol = textForm(*it);
        if (allowedCurrencies().contains(symbol))
            m_currency = symbol;
    }
    if (auto it = json.find("weightUnit"); it != json.end()) {
        const QString unit = textForm(*it);
        if (allowedWeightUnits().contains(unit))
            m_weightUnit = unit;
    }
    if (auto it = json.find("toggles"); it != json.end() && it->is_object()) {
        // The stored map replaces the one in memory and loses entries that aren't booleans. If
        // "toggles" is absent or not an object, the present map stays.
        m_toggles.clear();
        for (const auto& [key, value] : it->items()) {
            if (value.is_boolean())
                m_toggles[QString::fromStdString(key)] = value.get<bool>();
        }
    }
    emit changed();
}

void AppSettingsModel::setNearExpiryDays(int days)
{
    // Clamping comes before the comparison, so asking for 120 when the value is already 90 neither
    // emits nor saves.
    days = std::clamp(days, kMinNearExpiryDays, kMaxNearExpiryDays);
    if (days == m_nearExpiryDays)
        return;
    m_nearExpiryDays = days;
    announceAndSave();
}

void AppSettingsModel::setDecimalPlaces(int places)
{
    places = std::clamp(places, kMinDecimalPlaces, kMaxDecimalPlaces);
    if (places == m_decimalPlaces)
        return;
    m_decimalPlaces = places;
    announceAndSave();
}

void AppSettingsModel::setCurrency(const QString& symbol)
{
    if (!allowedCurrencies().contains(symbol) || symbol == m_currency)
        return;
    m_currency = symbol;
    announceAndSave();
}

void AppSettingsModel::setWeightUnit(const QString& unit)
{
    if (!allowedWeightUnits().contains(unit) || unit == m_weightUnit)
        return;
    m_weightUnit = unit;
    announceAndSave();
}

bool AppSettingsModel::toggle(const QString& key) const
{
    const auto it = m_toggles.find(key);
    // A key that was never set reads as false and isn't inserted.
    return it != m_toggles.end() && it->second;
}

void AppSettingsModel::setToggle(const QString& key, bool value)
{
    // A missing entry never equals the new value, so the first set always saves.
    const auto it = m_toggles.find(key);
    if (it != m_toggles.end() && it->second == value)
        return;
    m_toggles[key] = value;
    announceAndSave();
}

void AppSettingsModel::resetToDefaults()
{
    // These values repeat the member initialisers in the header; change both together, or a reset
    // will differ from a fresh start.
    m_nearExpiryDays = kDefaultNearExpiryDays;
    m_decimalPlaces = kDefaultDecimalPlaces;
    m_currency = QStringLiteral("¥");
    m_weightUnit = QStringLiteral("kg");
    m_toggles.clear();
    announceAndSave();
}

void AppSettingsModel::announceAndSave()
{
    // The values are read after the signal, so a change made by a directly connected slot is part
    // of this save too.
    emit changed();
    nlohmann::ordered_json toggles = nlohmann::ordered_json::object();
    for (const auto& [key, value] : m_toggles)
        toggles[key.toStdString()] = value;
    m_store.save({{"nearExpiryDays", m_nearExpiryDays},
                  {"decimalPlaces", m_decimalPlaces},
                  {"currency", m_currency.toStdString()},
                  {"weightUnit", m_weightUnit.toStdString()},
                  {"toggles", toggles}});
}
