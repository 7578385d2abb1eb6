/*
 * Reads and writes one JSON object at a path built from the directory and file name. Nothing is
 * cached: a load parses the file again and a save replaces it whole, so a caller changing one key
 * must load, edit and save the full object.
 */
#include "storage/json_file_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcJsonStore, "stockmere.storage.json")

JsonFileStore::JsonFileStore(QString directory, QString fileName)
    : m_directory(std::move(directory)), m_fileName(std::move(fileName))
{
}

QString JsonFileStore::path() const
{
    return m_directory + QLatin1Char('/') + m_fileName;
}

nlohmann::ordered_json JsonFileStore::load() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return nlohmann::ordered_json::object();
    const QByteArray bytes = file.readAll();
    // A blank file counts as empty without the warning that broken JSON gets.
    if (bytes.trimmed().isEmpty())
        return nlohmann::ordered_json::object();
    // With exceptions off, a syntax error yields a discarded value, which is tested below.
    auto parsed = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr,
                                                /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        qCWarning(lcJsonStore) << "ignoring unreadable" << m_fileName;
        return nlohmann::ordered_json::object();
    }
    return parsed;
}

bool JsonFileStore::save(const nlohmann::ordered_json& map) const
{
    std::string text;
    try {
        // Invalid UTF-8 in a string becomes the replacement character instead of making dump
        // throw.
        text = map.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const std::exception& error) {
        qCWarning(lcJsonStore) << "cannot encode" << m_fileName << error.what();
        return false;
    }
    // Only a directory created here gets owner-only access; an existing one keeps its permissions.
    if (!QFileInfo::exists(m_directory)) {
        QDir().mkpath(m_directory);
        QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QSaveFile file(path());
    // Some of these files hold what only this user may read (the copy's download path).
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcJsonStore) << "cannot write" << m_fileName << file.errorString();
        return false;
    }
    file.write(text.data(), qint64(text.size()));
    // commit also fails if the write above did, so its result covers both.
    if (!file.commit()) {
        qCWarning(lcJsonStore) << "cannot write" << m_fileName << file.errorString();
        return false;
    }
    return true;
}
