#pragma once

#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace Db {

// Whether a table of that name exists (older files may lack some families).
bool tableExists(SQLite::Database& db, const std::string& table);
// Whether the table lists the column; `table` must come from tableName().
bool hasColumn(SQLite::Database& db, const std::string& table, std::string_view column);

// Index of a result column by name, or -1 when the statement has none.
int columnIndex(const SQLite::Statement& statement, std::string_view name);

// Stored UTF-8 as text, keeping a leading byte order mark as U+FEFF.
QString fromStored(const char* utf8, qsizetype bytes);
// UTF-8 for the JSON writer of stored texts: a lone surrogate, which UTF-8
// cannot hold, is kept in the three-byte form the writer escapes as \uXXXX.
std::string jsonUtf8(const QString& text);
// The reverse for strings the JSON reader returns: three-byte surrogates come
// back as the lone UTF-16 units they were.
QString fromJsonUtf8(std::string_view utf8);
// Text of a column ("" for null or a missing column).
QString text(const SQLite::Statement& statement, int index);
// A column of the current row by name ("" for null or a missing column).
QString column(const SQLite::Statement& statement, const char* name);
// Raw UTF-8 of a column by name, nullptr for null or a missing column.
const char* raw(const SQLite::Statement& statement, const char* name);
void bindText(SQLite::Statement& statement, int index, const QString& value);

// Whether the column is missing or null.
bool isNull(const SQLite::Statement& statement, int index);
// Raw UTF-8 of a column, nullptr for null or a missing column.
const char* rawText(const SQLite::Statement& statement, int index);

// Hashes std::string keys and looks them up by std::string_view, no copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// One QString per distinct short text: rows that repeat a kind, a unit or a
// supplier then share it, which costs less than converting, and later freeing,
// a copy per row. Bounded, so a column of unique texts cannot grow it for long.
class TextPool {
public:
    QString text(const char* utf8, int bytes);

private:
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_texts;
};

// A prepared statement straight over the SQLite C API, for reads that walk
// many rows: columns are read in place, without a wrapper object per value.
class Query {
public:
    Query(SQLite::Database& db, const std::string& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void bind(int index, const QString& value);
    void bind(int index, qint64 value);
    bool step();
    void reset();
    // Rows step() has handed out since the statement was made or reset.
    qint64 rowsRead() const { return m_rowsRead; }

    int columnCount() const;
    // Index of a result column by name, or -1.
    int column(std::string_view name) const;
    bool isNull(int index) const;
    // UTF-8 text of a column; nullptr for null or a missing column (index -1).
    const char* raw(int index) const;
    QString text(int index) const;
    // The UTF-8 bytes of a column, valid until the next step; a null data() for null.
    std::string_view view(int index) const;
    // As text(), shared through `pool`.
    QString text(int index, TextPool& pool) const;
    qint64 integer(int index) const;
    double real(int index) const;

private:
    SQLite::Database& m_db;
    struct sqlite3_stmt* m_statement = nullptr;
    qint64 m_rowsRead = 0;
};

// All-or-nothing scope over the shared connection: a savepoint, so it nests
// inside a transaction that is already open. Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(SQLite::Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // Whether no transaction was open when this one began.
    bool outermost() const { return m_outermost; }

private:
    SQLite::Database& m_db;
    std::string m_name;
    bool m_done = false;
    bool m_outermost = true;
};

} // namespace Db
