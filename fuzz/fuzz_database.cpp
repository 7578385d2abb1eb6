// A downloaded database file: validation answers yes or no, and a yes is a readable database.
#include "database/local_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("FMDB.db"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString reason;
    if (!LocalDatabase::isValidDatabaseFile(path, &reason)) {
        if (reason.isEmpty())
            std::abort();
        return 0;
    }
    // Accepted: its tables can be listed.
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (tables.executeStep()) {
        }
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
