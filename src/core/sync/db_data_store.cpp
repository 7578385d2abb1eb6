/*
 * Keeps one version record in memory in front of its JSON file: the first read loads it, and a
 * save replaces both copies.
 */
#include "sync/db_data_store.h"

#include "storage/json_file_store.h"

DbDataStore::DbDataStore(QString directory, QString fileName)
    : m_directory(std::move(directory)), m_fileName(std::move(fileName))
{
}

const DbDataModel& DbDataStore::record()
{
    if (!m_record)
        m_record = DbDataModel::fromJson(JsonFileStore(m_directory, m_fileName).load());
    return *m_record;
}

void DbDataStore::save(const DbDataModel& record)
{
    m_record = record;
    JsonFileStore(m_directory, m_fileName).save(record.toJson());
}

bool DbDataStore::isSameVersion(const QString& managerId, const QString& versionToken)
{
    const DbDataModel& stored = record();
    // An empty stored token matches nothing, so a reset record never passes for the current
    // version.
    return !stored.version_token.isEmpty() && stored.manager_id == managerId && stored.version_token == versionToken;
}

// Lowers a positive whole-number token by one: "8" is saved as "7", so isSameVersion no longer
// matches "8". Other tokens stay unchanged.
void DbDataStore::minusVersionToken()
{
    bool ok = false;
    const qlonglong token = record().version_token.trimmed().toLongLong(&ok);
    if (ok && token > 0)
        save(record().copyWith(QString::number(token - 1)));
}

void DbDataStore::reset()
{
    save(DbDataModel());
}
