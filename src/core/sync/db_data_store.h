#pragma once

#include "sync/db_data_model.h"

#include <QString>

#include <optional>

// The last server version this device has seen, kept in a JSON file of the
// support directory ("DBData.json" for the database, "IconData.json" for icons).
class DbDataStore {
public:
    DbDataStore(QString directory, QString fileName);

    // Loaded once, on first use; a missing or unreadable file gives an empty record.
    const DbDataModel& record();
    void save(const DbDataModel& record);
    bool isSameVersion(const QString& managerId, const QString& versionToken);
    void minusVersionToken();
    // Forgets the record: the next server copy counts as new.
    void reset();

private:
    QString m_directory;
    QString m_fileName;
    std::optional<DbDataModel> m_record;
};
