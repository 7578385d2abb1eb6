#include "features/warehouse/data/record_pages.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"

#include <QLoggingCategory>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace RecordPages {

namespace {

void bindAll(SQLite::Statement& statement, const QStringList& parameters)
{
    int index = 1;
    for (const QString& parameter : parameters)
        statement.bind(index++, parameter.toStdString());
}

std::unique_ptr<SQLite::Database> openArchive(const QString& path)
{
    try {
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY);
        // SQLite opens lazily; reading the schema tells a damaged file at once.
        db->exec("select count(*) from sqlite_master");
        return db;
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "skipping unreadable archive" << path << error.what();
        return nullptr;
    }
}

} // namespace

void walk(LocalDatabase& database, TableFamily family, int warehouseId, const StatisticsFilter::Where& where,
          int offset, int limit, const std::function<void(Db::Query& page)>& readPage)
{
    const std::string table = tableName(family, warehouseId);
    const std::string sql = where.sql.toStdString();
    int remaining = limit;
    qint64 skip = std::max(0, offset);

    // Archives are opened one at a time and closed before the next, also when an error ends the walk.
    auto readFrom = [&](SQLite::Database& db) {
        if (!Db::tableExists(db, table))
            return;
        SQLite::Statement count(db, "select count(*) as c from " + table + sql);
        bindAll(count, where.parameters);
        const qint64 rows = count.executeStep() ? count.getColumn(0).getInt64() : 0;
        if (rows <= 0)
            return;
        if (skip >= rows) {
            skip -= rows;
            return;
        }
        const qint64 take = std::min<qint64>(rows - skip, remaining);
        Db::Query page(db, "select * from " + table + sql + " order by BG_goodsStorageTime desc, BG_bg_id desc limit ? offset ?");
        int index = 1;
        for (const QString& parameter : where.parameters)
            page.bind(index++, parameter);
        page.bind(index++, take);
        page.bind(index, skip);
        readPage(page);
        remaining -= int(take);
        skip = 0;
    };

    readFrom(database.open());
    for (const QString& path : database.ensureArchivePaths()) {
        if (remaining < 1)
            break;
        std::unique_ptr<SQLite::Database> archive = openArchive(path);
        if (!archive)
            continue;
        try {
            readFrom(*archive);
        } catch (const SQLite::Exception& error) {
            // A damaged archive must not hide the records of the others.
            qCWarning(lcDatabase) << "skipping unreadable archive" << path << error.what();
        }
    }
}

} // namespace RecordPages
