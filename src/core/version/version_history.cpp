/*
 * Reads the version history from a JSON asset into entries kept in memory. init() loads on the
 * first call only, while reload() always reads the file again and replaces the entries. Until one
 * of them has run, currentVersion() has nothing to read and answers kNoVersion. Parsing is
 * lenient: unusable pieces are skipped and the remainder is kept.
 */
#include "version/version_history.h"

#include "sync/db_data_model.h"

#include <QFile>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcVersionHistory, "stockmere.version")

using nlohmann::ordered_json;

VersionHistory::VersionHistory(QString assetPath) : m_assetPath(std::move(assetPath)) {}

void VersionHistory::init()
{
    if (!m_loaded)
        reload();
}

void VersionHistory::reload()
{
    QFile file(m_assetPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcVersionHistory).noquote()
            << QStringLiteral("加载 %1 失败：%2").arg(m_assetPath, file.errorString());
        // A failed reload also discards entries from an earlier successful one.
        m_entries.clear();
    } else {
        m_entries = parse(file.readAll());
    }
    // Set after a failure too, so init() does not retry; only reload() does.
    m_loaded = true;
}

QString VersionHistory::currentVersion() const
{
    // The entries keep the file's order and are never sorted, so the newest version must come
    // first in the asset. If that first entry has no version, later ones are not consulted.
    return m_entries.isEmpty() || m_entries.front().version.isEmpty() ? kNoVersion : m_entries.front().version;
}

QString VersionHistory::platformLabel()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows桌面端");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS桌面端");
#else
    return QStringLiteral("Linux桌面端");
#endif
}

QList<VersionHistory::Entry> VersionHistory::parse(const QByteArray& json)
{
    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // tested below.
    const ordered_json root = ordered_json::parse(json.begin(), json.end(), nullptr, false);
    QList<Entry> entries;
    if (root.is_discarded() || !root.is_object()) {
        qCWarning(lcVersionHistory).noquote() << QStringLiteral("加载版本历史失败：不是 JSON 对象");
        return entries;
    }
    const auto versions = root.find("versions");
    if (versions == root.end() || !versions->is_array())
        return entries;
    for (const ordered_json& item : *versions) {
        if (!item.is_object())
            continue;
        Entry entry;
        entry.version = jsonMemberText(item, "version").trimmed();
        entry.date = jsonMemberText(item, "date").trimmed();
        entry.summary = jsonMemberText(item, "summary").trimmed().replace(QStringLiteral("{platform}"),
                                                                          platformLabel());
        const auto sections = item.find("sections");
        if (sections != item.end() && sections->is_array()) {
            for (const ordered_json& section : *sections) {
                if (!section.is_object())
                    continue;
                Section out;
                out.title = jsonMemberText(section, "title").trimmed();
                const auto items = section.find("items");
                if (items != section.end() && items->is_array()) {
                    for (const ordered_json& text : *items) {
                        const QString line = jsonValueText(text).trimmed();
                        if (!line.isEmpty())
                            out.items.append(line);
                    }
                }
                // A section is kept even when it has no usable items, so a bare title survives.
                entry.sections.append(out);
            }
        }
        entries.append(entry);
    }
    return entries;
}
