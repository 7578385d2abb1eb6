/*
 * Loads and saves the printer choice and the receipt switches as one JSON object. Loading goes
 * through small readers that test a value's type first, so a missing key or a wrong type gives a
 * default instead of an exception. The port range is checked in load() and again in configured(),
 * because the struct can also be filled without load(); save() writes the fields as they are.
 */
#include "printer/printer_settings.h"

namespace {

QString textOf(const nlohmann::ordered_json& map, const char* key)
{
    // find() gives end() on JSON that is not an object, so such a map reads as having no keys.
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool flagOf(const nlohmann::ordered_json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

int intOf(const nlohmann::ordered_json& map, const char* key, int fallback)
{
    const auto it = map.find(key);
    // A value such as 9100.0 is a floating-point number to the parser and gives the fallback.
    return it != map.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

} // namespace

bool PrinterSettings::configured() const
{
    if (connection == QLatin1String("network"))
        return !host.trimmed().isEmpty() && port > 0 && port <= 65535;
    if (connection == QLatin1String("device"))
        return !devicePath.trimmed().isEmpty();
    return false;
}

PrinterSettingsStore::PrinterSettingsStore(const QString& directory)
    : m_file(directory, QStringLiteral("printer_pref.json"))
{
}

PrinterSettings PrinterSettingsStore::load() const
{
    const nlohmann::ordered_json map = m_file.load();
    PrinterSettings settings;
    const QString connection = textOf(map, "connection");
    if (connection == QLatin1String("network") || connection == QLatin1String("device"))
        settings.connection = connection;
    settings.host = textOf(map, "host");
    const int port = intOf(map, "port", PrinterSettings::kDefaultPort);
    // For example, 70000 is an integer but out of range, so the port becomes 9100.
    settings.port = port > 0 && port <= 65535 ? port : PrinterSettings::kDefaultPort;
    settings.devicePath = textOf(map, "devicePath");
    // Anything but 80 counts as 58, so a stored 76 gives 58.
    settings.paperWidth = intOf(map, "paperWidth", 58) == 80 ? 80 : 58;
    settings.printAfterSale = flagOf(map, "printAfterSale");
    settings.drawerAttached = flagOf(map, "drawerAttached");
    return settings;
}

void PrinterSettingsStore::save(const PrinterSettings& settings) const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["connection"] = settings.connection.toStdString();
    map["host"] = settings.host.toStdString();
    map["port"] = settings.port;
    map["devicePath"] = settings.devicePath.toStdString();
    map["paperWidth"] = settings.paperWidth;
    map["printAfterSale"] = settings.printAfterSale;
    map["drawerAttached"] = settings.drawerAttached;
    m_file.save(map);
}
