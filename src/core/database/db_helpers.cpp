#include "database/db_helpers.h"

#include <QLoggingCategory>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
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

QString column(const SQLite::Statement& statement, const char* name)
{
    return text(statement, columnIndex(statement, name));
}

const char* raw(const SQLite::Statement& statement, const char* name)
{
    return rawText(statement, columnIndex(statement, name));
}

void bindText(SQLite::Statement& statement, int index, const QString& value)
{
    statement.bind(index, value.toStdString());
}

bool isNull(const SQLite::Statement& statement, int index)
{
    return index < 0 || statement.getColumn(index).isNull();
}

Query::Query(SQLite::Database& db, const std::string& sql) : m_db(db)
{
    const int result = sqlite3_prepare_v2(db.getHandle(), sql.c_str(), int(sql.size()), &m_statement, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw SQLite::Exception(db.getHandle(), result);
    }
}

Query::~Query()
{
    sqlite3_finalize(m_statement);
}

void Query::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    const int result = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (result != SQLITE_OK)
        throw SQLite::Exception(m_db.getHandle(), result);
}

void Query::bind(int index, qint64 value)
{
    const int result = sqlite3_bind_int64(m_statement, index, value);
    if (result != SQLITE_OK)
        throw SQLite::Exception(m_db.getHandle(), result);
}

bool Query::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw SQLite::Exception(m_db.getHandle(), result);
}

void Query::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int Query::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

int Query::column(std::string_view name) const
{
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i) {
        if (name == sqlite3_column_name(m_statement, i))
            return i;
    }
    return -1;
}

bool Query::isNull(int index) const
{
    return index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

const char* Query::raw(int index) const
{
    if (index < 0)
        return nullptr;
    return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
}

QString Query::text(int index) const
{
    if (index < 0)
        return {};
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    if (!value)
        return {};
    return QString::fromUtf8(value, sqlite3_column_bytes(m_statement, index));
}

std::string_view Query::view(int index) const
{
    if (index < 0)
        return {};
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    if (!value)
        return {};
    return {value, std::size_t(sqlite3_column_bytes(m_statement, index))};
}

QString Query::text(int index, TextPool& pool) const
{
    const std::string_view value = view(index);
    if (!value.data())
        return {};
    return pool.text(value.data(), int(value.size()));
}

QString TextPool::text(const char* utf8, int bytes)
{
    constexpr int kLongest = 64;
    constexpr std::size_t kMostTexts = 4096;
    if (bytes == 0 || bytes > kLongest)
        return QString::fromUtf8(utf8, bytes);
    const std::string_view key(utf8, std::size_t(bytes));
    if (const auto found = m_texts.find(key); found != m_texts.end())
        return found->second;
    QString converted = QString::fromUtf8(utf8, bytes);
    if (m_texts.size() < kMostTexts)
        m_texts.emplace(std::string(key), converted);
    return converted;
}

qint64 Query::integer(int index) const
{
    return index < 0 ? 0 : sqlite3_column_int64(m_statement, index);
}

double Query::real(int index) const
{
    return index < 0 ? 0 : sqlite3_column_double(m_statement, index);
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
