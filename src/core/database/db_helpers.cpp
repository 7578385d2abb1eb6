/*
 * Wraps SQLite access: schema checks, conversion between stored UTF-8 and QString, prepared
 * statements and nestable transactions. Name lookups answer -1 for a column the result lacks, and
 * the readers treat that index as null, so a lookup can feed a read without a check in between.
 * Column text that becomes a QString goes through fromStored, and TextPool shares short repeats. A
 * Query is bound, stepped and read row by row, then reset before reuse; a failed prepare, bind or
 * step throws SQLite::Exception.
 */
#include "database/db_helpers.h"

#include <QLoggingCategory>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <atomic>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace Db {

bool tableExists(SQLite::Database& db, const std::string& table)
{
    // The connection's parsed schema first: a query of sqlite_master reads its
    // every row (250 tables and their indexes), and the tables nearly always exist.
    const int result = sqlite3_table_column_metadata(db.getHandle(), "main", table.c_str(), nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
    // With a null column name the call checks only that the table itself exists.
    if (result == SQLITE_OK)
        return true;
    // Anything but "no such table" (a file that is no database, a damaged
    // schema) is an error, as the query raises it.
    if (result != SQLITE_ERROR || std::strncmp(sqlite3_errmsg(db.getHandle()), "no such table", 13) != 0)
        throw SQLite::Exception(db.getHandle(), result);
    // The parsed schema may predate a table another connection made since: the file says.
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
        // The match is case-sensitive, and the first of several equal names wins.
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
    // The pointer belongs to the statement: copy the text before the next step or reset.
    return column.getText(nullptr);
}

QString fromStored(const char* utf8, qsizetype bytes)
{
    // QString::fromUtf8 drops a leading byte order mark, and a name that began
    // with one would no longer find its own row.
    if (bytes >= 3 && static_cast<unsigned char>(utf8[0]) == 0xEF && static_cast<unsigned char>(utf8[1]) == 0xBB
        && static_cast<unsigned char>(utf8[2]) == 0xBF)
        return QChar(0xFEFF) + QString::fromUtf8(utf8 + 3, bytes - 3);
    return QString::fromUtf8(utf8, bytes);
}

std::string jsonUtf8(const QString& text)
{
    if (text.isValidUtf16())
        return text.toStdString();
    std::string out;
    // Three bytes per UTF-16 unit is the upper bound, as a surrogate pair takes four bytes for two
    // units.
    out.reserve(std::size_t(text.size()) * 3);
    // Packs one unit as 4, 6 and 6 bits: the lone surrogate 0xD800 becomes ED A0 80.
    const auto append3 = [&out](char16_t unit) {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A proper pair is one character and must be converted together; the extra increment skips
        // its low half.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += QString(text.constData() + i, 2).toStdString();
            ++i;
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            append3(unit); // a lone surrogate too, in the form the JSON writer escapes
        }
    }
    return out;
}

QString fromJsonUtf8(std::string_view utf8)
{
    QString out;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
        const auto b2 = static_cast<unsigned char>(utf8[i + 2]);
        // After ED, a second byte of A0 to BF marks a surrogate; 80 to 9F is ordinary text up to
        // U+D7FF and stays in the current run.
        if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80)
            continue;
        out += fromStored(utf8.data() + start, qsizetype(i - start));
        // Undoes append3: ED A0 80 gives 0xD000 | 0x800 | 0, which is 0xD800.
        out += QChar(char16_t(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
        // Two steps here and one from the loop pass the three bytes; start then points at the
        // first byte after them.
        i += 2;
        start = i + 1;
    }
    if (start == 0)
        return fromStored(utf8.data(), qsizetype(utf8.size()));
    out += QString::fromUtf8(utf8.data() + start, qsizetype(utf8.size() - start));
    return out;
}

QString text(const SQLite::Statement& statement, int index)
{
    if (index < 0)
        return {};
    const SQLite::Column column = statement.getColumn(index);
    if (column.isNull())
        return {};
    return fromStored(static_cast<const char*>(column.getText()), column.getBytes());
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
        // The destructor does not run when a constructor throws, so the cleanup happens here.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw SQLite::Exception(db.getHandle(), result);
    }
}

// Must run while the connection is still open, which is why LocalDatabase::close() clears its
// statements before dropping the connection.
Query::~Query()
{
    sqlite3_finalize(m_statement);
}

void Query::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone when this returns.
    // Parameter indexes start at 1.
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
    if (result == SQLITE_ROW) {
        ++m_rowsRead;
        return true;
    }
    if (result == SQLITE_DONE)
        return false;
    throw SQLite::Exception(m_db.getHandle(), result);
}

void Query::reset()
{
    // Its result only repeats the failure of the last step, which step() has already thrown.
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the bound values, so without this a reused statement would run with
    // leftovers from its previous use.
    sqlite3_clear_bindings(m_statement);
    m_rowsRead = 0;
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
    // The byte count is asked for after the text, so it measures the UTF-8 form just fetched.
    return fromStored(value, sqlite3_column_bytes(m_statement, index));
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
    // Long texts seldom repeat and would only fill the pool; they are converted anew each time.
    if (bytes == 0 || bytes > kLongest)
        return fromStored(utf8, bytes);
    const std::string_view key(utf8, std::size_t(bytes));
    if (const auto found = m_texts.find(key); found != m_texts.end())
        return found->second;
    QString converted = fromStored(utf8, bytes);
    // Nothing is evicted: once 4096 texts are held, new ones are converted but not kept, while
    // those already held are still shared.
    if (m_texts.size() < kMostTexts)
        m_texts.emplace(std::string(key), converted);
    return converted;
}

qint64 Query::integer(int index) const
{
    // A null value reads as 0 too; use isNull() to tell them apart.
    return index < 0 ? 0 : sqlite3_column_int64(m_statement, index);
}

double Query::real(int index) const
{
    return index < 0 ? 0 : sqlite3_column_double(m_statement, index);
}

Transaction::Transaction(SQLite::Database& db) : m_db(db)
{
    // Shared by all connections and threads, hence atomic. Distinct names let a nested scope
    // release or roll back its own savepoint and not an outer one.
    static std::atomic<unsigned> counter{0};
    m_name = "stockmere_" + std::to_string(++counter);
    // Must be read before the SAVEPOINT, which itself opens a transaction and turns autocommit
    // off.
    m_outermost = sqlite3_get_autocommit(m_db.getHandle()) != 0;
    m_db.exec("SAVEPOINT " + m_name);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        // The outermost one ends the transaction: "ROLLBACK TO" then "RELEASE"
        // would commit an empty change and still bump the file's change counter.
        if (m_outermost) {
            m_db.exec("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then
            // removes it, and the enclosing transaction stays open.
            m_db.exec("ROLLBACK TO " + m_name);
            m_db.exec("RELEASE " + m_name);
        }
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "rollback failed:" << error.what();
    }
}

void Transaction::commit()
{
    // For the outermost scope this is the real commit; a nested one merges into its parent, which
    // can still roll it back. If it throws, m_done stays false and the destructor rolls back.
    m_db.exec("RELEASE " + m_name);
    m_done = true;
}

} // namespace Db
