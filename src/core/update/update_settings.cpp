/*
 * Builds the update settings from the built-in defaults and the JSON file in the support
 * directory. Each key is judged separately, so a missing or unusable value leaves its own default
 * in force and the other overrides still count. Nothing here reports a rejected value.
 */
#include "update/update_settings.h"

#include "storage/json_file_store.h"

#include <QStandardPaths>
#include <QUrl>

#include <optional>

using nlohmann::ordered_json;

namespace {

// A list of non-empty texts, or nothing when the value is anything else.
std::optional<QStringList> textList(const ordered_json& json, const char* key)
{
    // find() on a JSON value that is not an object gives end(), so such a file acts like an empty
    // one.
    const auto found = json.find(key);
    if (found == json.end() || !found->is_array() || found->empty())
        return std::nullopt;
    QStringList list;
    for (const ordered_json& item : *found) {
        // One bad item rejects the whole list, because a command with an argument left out would
        // mean something else.
        if (!item.is_string())
            return std::nullopt;
        const QString text = QString::fromStdString(item.get<std::string>()).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        list.append(text);
    }
    return list;
}

} // namespace

QStringList UpdateSettings::defaultLinuxInstallCommand()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty())
        return {QStringLiteral("pkexec"), QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
                kFilePlaceholder};
    return {QStringLiteral("xdg-open"), kFilePlaceholder};
}

UpdateSettings UpdateSettings::load(const QString& supportDirectory)
{
    UpdateSettings settings;
    const ordered_json json = JsonFileStore(supportDirectory, kFileName).load();
    // The default is worked out even when the file supplies a command, since value_or evaluates
    // its argument first.
    settings.linuxInstallCommand = textList(json, "linuxInstallCommand").value_or(defaultLinuxInstallCommand());
    if (const auto found = json.find("appStorePageUrl"); found != json.end() && found->is_string()) {
        const QUrl url(QString::fromStdString(found->get<std::string>()).trimmed());
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            settings.appStorePageUrl = url.toString();
    }
    if (const auto hosts = textList(json, "appStoreHosts"))
        settings.appStoreHosts = *hosts;
    // Runs after the override, so built-in and configured hosts both end up in lower case.
    for (QString& host : settings.appStoreHosts)
        host = host.toLower();
    return settings;
}
