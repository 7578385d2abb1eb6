#include "features/warehouse/data/record_pages.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"

#include <QLoggingCategory>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace RecordPages {

namespace {

// Newest first; the row id parts records of the same minute. Walked backwards,
// the storage-time index gives this order without a sort.
constexpr const char* kNewestFirst = " order by BG_goodsStorageTime desc, BG_bg_id desc";
constexpr const char* kOldestFirst = " order by BG_goodsStorageTime asc, BG_bg_id asc";

int bindAll(Db::Query& statement, const QStringList& parameters)
{
    int index = 1;
    for (const QString& parameter : parameters)
        statement.bind(index++, parameter);
    return index;
}

// A statement for one file's share of a page. The main file's recurring ones
// are kept by the connection and reset when done, so none keeps holding its
// read lock; the others go when done.
class Statement {
public:
    Statement(LocalDatabase& database, SQLite::Database& db, bool keep, const std::string& sql)
    {
        if (!keep) {
            m_owned = std::make_unique<Db::Query>(db, sql);
            m_query = m_owned.get();
        } else {
            m_query = &database.cachedQuery(sql);
        }
    }
    ~Statement()
    {
        if (!m_owned)
            m_query->reset();
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Db::Query& operator*() const { return *m_query; }
    Db::Query* operator->() const { return m_query; }

private:
    std::unique_ptr<Db::Query> m_owned;
    Db::Query* m_query = nullptr;
};

std::unique_ptr<SQLite::Database> openArchive(const QString& path)
{
    try {
        // The busy timeout rides out another connection committing the archive's indexes.
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY,
                                                     LocalDatabase::kBusyTimeoutMs);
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
          int offset, int limit, const std::function<void(Db::Query& page)>& readPage, bool ascending)
{
    const std::string order = ascending ? kOldestFirst : kNewestFirst;
    const std::string table = tableName(family, warehouseId);
    const std::string sql = where.sql.toStdString();
    // What an archive's remembered count is for: this table under this filter.
    const std::string countKey = table + sql + '\x1f' + where.parameters.join(QChar(0x1f)).toStdString();
    qint64 remaining = limit;
    qint64 skip = std::max(0, offset);

    // Reads the file's share of the page. `archive` is empty for the main file.
    auto readFrom = [&](SQLite::Database& db, const QString& archive) {
        if (!Db::tableExists(db, table))
            return;
        const bool isArchive = !archive.isEmpty();
        std::optional<qint64> rows;
        if (isArchive)
            rows = database.archiveRowCount(archive, countKey);
        if (rows && skip >= *rows) {
            skip -= *rows;
            return;
        }
        // Archives are opened for each page: only the main file's statements are kept.
        const bool keep = !isArchive;
        // A count of a time range reads the index alone. One that tests each
        // row scans the file: worth it for an archive, whose count is kept for
        // the next pages, and in file order a scan beats the index's order
        // when the page lies beyond the file.
        if (skip > 0 && !rows && (!where.testsEachRow || isArchive)) {
            const Statement count(database, db, keep, "select count(*) from " + table + sql);
            bindAll(*count, where.parameters);
            rows = count->step() ? count->integer(0) : 0;
            if (isArchive)
                database.rememberArchiveRowCount(archive, countKey, *rows);
            if (skip >= *rows) {
                skip -= *rows;
                return;
            }
        }
        std::optional<Statement> page;
        if (skip == 0) {
            // The page starts here: the limit stops the walk.
            page.emplace(database, db, keep, "select * from " + table + sql + order + " limit ?");
            (*page)->bind(bindAll(**page, where.parameters), remaining);
        } else if (!where.testsEachRow) {
            page.emplace(database, db, keep, "select * from " + table + sql + order + " limit ? offset ?");
            const int index = bindAll(**page, where.parameters);
            (*page)->bind(index, remaining);
            (*page)->bind(index + 1, skip);
        } else {
            // The main file changes, so its count would be a scan each time:
            // the ids in page order are read instead, only up to the end of the
            // page, and through the whole file only when the page lies beyond
            // it, which then is its count. (An archive, counted above, holds the page.)
            std::vector<qint64> onPage;
            qint64 seen = 0;
            {
                const Statement ids(database, db, keep, "select rowid from " + table + sql + order);
                bindAll(*ids, where.parameters);
                while (qint64(onPage.size()) < remaining && ids->step()) {
                    if (seen++ >= skip)
                        onPage.push_back(ids->integer(0));
                }
            }
            if (onPage.empty()) {
                skip -= seen;
                return;
            }
            std::string marks = "?";
            for (std::size_t i = 1; i < onPage.size(); ++i)
                marks += ",?";
            // Their number varies: not worth keeping.
            page.emplace(database, db, false, "select * from " + table + " where rowid in (" + marks + ")" + order);
            int index = 1;
            for (const qint64 id : onPage)
                (*page)->bind(index++, id);
        }
        const qint64 wanted = remaining;
        readPage(**page);
        const qint64 read = (*page)->rowsRead();
        // A share cut short by the file's end gives the file's count.
        if (isArchive && read < wanted && !rows)
            database.rememberArchiveRowCount(archive, countKey, skip + read);
        remaining -= read;
        skip = 0;
    };

    auto readMain = [&] {
        SQLite::Database& db = database.open();
        // Past the first row the main file takes two statements, and a booking
        // on the writing connection could land between them: one read
        // transaction keeps both on one state.
        std::optional<Db::Transaction> snapshot;
        if (skip > 0)
            snapshot.emplace(db);
        readFrom(db, {});
    };
    // Archives newest first; oldest first they come before the main file, in reverse.
    QStringList archives = database.indexedArchivePaths();
    if (ascending)
        std::reverse(archives.begin(), archives.end());
    else
        readMain();
    for (const QString& path : std::as_const(archives)) {
        if (remaining < 1)
            return;
        std::unique_ptr<SQLite::Database> archive = openArchive(path);
        if (!archive)
            continue;
        try {
            readFrom(*archive, path);
        } catch (const SQLite::Exception& error) {
            // A damaged archive must not hide the records of the others.
            qCWarning(lcDatabase) << "skipping unreadable archive" << path << error.what();
        }
    }
    if (ascending && remaining > 0)
        readMain();
}

} // namespace RecordPages
