#include "database/db_helpers.h"

#include <QLoggingCategory>
#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace Db {

bool tableExists(SQLite::Database& db, const std::string& table)
{
    SQLite::Statement query(db, "select name from sqlite_master where type = ? and name = ?");
    query.bind(1, "table");
    query.bind(2, table);
    return query.executeStep();
}

bool hasColumn(SQLite::Database& db, const std::string& table, std::string_view column)
{
    SQLite::Statement query(db, "PRAGMA table_info(" + table + ")");
    while (query.executeStep()) {
        if (query.getColumn("name").getString() == column)
            return true;
    }
    return false;
}

int columnIndex(const SQLite::Statement& statement, std::string_view name)
{
    const int count = statement.getColumnCount();
    for (int i = 0; i < count; ++i) {
        if (name == statement.getColumnName(i))
            return i;
    }
    return -1;
}

const char* rawText(const SQLite::Statement& statement, int index)
{
    if (index < 0)
        return nullptr;
    const SQLite::Column column = statement.getColumn(index);
    if (column.isNull())
        return nullptr;
    return column.getText(nullptr);
}

QString text(const SQLite::Statement& statement, int index)
{
    if (index < 0)
        return {};
    const SQLite::Column column = statement.getColumn(index);
    if (column.isNull())
        return {};
    return QString::fromUtf8(static_cast<const char*>(column.getText()), column.getBytes());
}

bool isNull(const SQLite::Statement& statement, int index)
{
    return index < 0 || statement.getColumn(index).isNull();
}

Transaction::Transaction(SQLite::Database& db) : m_db(db)
{
    static std::atomic<unsigned> counter{0};
    m_name = "stockmere_" + std::to_string(++counter);
    m_db.exec("SAVEPOINT " + m_name);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_db.exec("ROLLBACK TO " + m_name);
        m_db.exec("RELEASE " + m_name);
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "rollback failed:" << error.what();
    }
}

void Transaction::commit()
{
    m_db.exec("RELEASE " + m_name);
    m_done = true;
}

} // namespace Db
