/*
 * Moves a manager's old stock records out of the current data copy into an archive database of
 * their own, then publishes both as new stored files. runArchive reads the manager's state,
 * unpacks the copy into a scratch directory, plans the rows by their time keys, moves them, then
 * zips and checks both databases. The storage lock covers the first read and the final publish but
 * not the long work between, so the publish step reads the state again and gives up if it differs.
 * Until that transaction commits, the destructors of WorkDir and PlacedFiles clear away what the
 * run made.
 */
#include "archive.h"

#include "api_error.h"
#include "crypto.h"
#include "files.h"
#include "storage.h"
#include "sync_files.h"
#include "text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace archive_time {

namespace {

// Reads a text from left to right and has no way back. A failed take() leaves the position alone,
// but a number() that finds too few digits has already passed the ones it read, so the parsers
// below give up at the first failure.
class Cursor {
public:
    // Holds only a view: the text must outlive the cursor.
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // Answers '\0' at the end, so callers can compare characters without a bounds check.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    // Between minDigits and maxDigits decimal digits.
    std::optional<int> number(int minDigits, int maxDigits)
    {
        // Callers ask for at most nine digits, and 999999999 still fits an int.
        int value = 0;
        int digits = 0;
        while (digits < maxDigits && peek() >= '0' && peek() <= '9') {
            value = value * 10 + (peek() - '0');
            ++m_pos;
            ++digits;
        }
        if (digits < minDigits)
            return std::nullopt;
        return value;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The lower bounds come first because month and day are cast to unsigned. ok() knows month lengths
// and leap years: 2024-02-29 passes, 2023-02-29 does not.
bool isCalendarDate(int year, int month, int day)
{
    if (year < 1 || month < 1 || day < 1)
        return false;
    const std::chrono::year_month_day date {std::chrono::year {year}, std::chrono::month {static_cast<unsigned>(month)},
                                            std::chrono::day {static_cast<unsigned>(day)}};
    return date.ok();
}

// Packs the fields as decimal digits YYYYMMDDhhmm, so comparing two keys compares the times.
// 2024-03-05 07:09 gives 20240305 * 10000 + 709 = 202403050709, which needs 64 bits.
std::int64_t key(int year, int month, int day, int hour, int minute)
{
    return ((static_cast<std::int64_t>(year) * 100 + month) * 100 + day) * 10000 + hour * 100 + minute;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Reads the loose spellings found in records: "2024.3.5 7:09" and "2024-03-05T07:09:30.5" both
// give 202403050709. Anything it can't read to the last character answers nullopt, and isOlder
// then leaves the row where it is.
std::optional<std::int64_t> recordKey(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    Cursor cursor(text);
    const auto year = cursor.number(4, 4);
    // Whichever separator follows the year must also follow the month: "2024-3/5" is refused.
    const char separator = cursor.peek();
    if (!year || (separator != '.' && separator != '-' && separator != '/') || !cursor.take(separator))
        return std::nullopt;
    const auto month = cursor.number(1, 2);
    if (!month || !cursor.take(separator))
        return std::nullopt;
    const auto day = cursor.number(1, 2);
    if (!day)
        return std::nullopt;
    // Date and time are parted by a single 'T' or by one or more spaces; a date without a time is
    // not accepted.
    if (!cursor.take('T')) {
        if (!cursor.take(' '))
            return std::nullopt;
        while (cursor.take(' ')) {
        }
    }
    const auto hour = cursor.number(1, 2);
    if (!hour || !cursor.take(':'))
        return std::nullopt;
    const auto minute = cursor.number(2, 2);
    if (!minute)
        return std::nullopt;
    // Seconds and their fraction are optional. They are checked but left out of the key, which
    // loses nothing against a cutoff that falls on a whole minute.
    if (cursor.take(':')) {
        const auto second = cursor.number(2, 2);
        if (!second || *second > 59)
            return std::nullopt;
        if (cursor.take('.')) {
            if (!cursor.number(1, 9))
                return std::nullopt;
            // Fraction digits past nine say nothing more.
            while (cursor.number(1, 9)) {
            }
        }
    }
    // Ranges are tested once the shape is known to be right. Leftover text, such as a zone suffix,
    // makes the whole value unreadable.
    if (!cursor.atEnd() || !isCalendarDate(*year, *month, *day) || *hour > 23 || *minute > 59)
        return std::nullopt;
    return key(*year, *month, *day, *hour, *minute);
}

// Stricter than recordKey: only YYYY-MM-DD with full digits and no blanks around it. The key is
// that day's midnight, so for 2024-03-05 a record at 23:59 the day before (202403042359) is below
// 202403050000, while one at 00:00 on the day itself is not.
std::optional<std::int64_t> dateKey(std::string_view text)
{
    Cursor cursor(text);
    const auto year = cursor.number(4, 4);
    if (!year || !cursor.take('-'))
        return std::nullopt;
    const auto month = cursor.number(2, 2);
    if (!month || !cursor.take('-'))
        return std::nullopt;
    const auto day = cursor.number(2, 2);
    if (!day || !cursor.atEnd() || !isCalendarDate(*year, *month, *day))
        return std::nullopt;
    return key(*year, *month, *day, 0, 0);
}

} // namespace archive_time

namespace {

constexpr int kFirstWarehouse = 1;
constexpr int kLastWarehouse = 10;
// The server's transactions are short; a minute of waiting means something is stuck.
constexpr int kBusyTimeoutMs = 60000;

// Ties a table name prefix to the report counter for its rows. The member pointer lets runArchive
// and archiveSummary treat both families in one loop.
struct Family {
    const char* name;
    std::int64_t ArchiveReport::*moved;
};
// Each TablePlan keeps a pointer into this array, which lives as long as the program. Its order is
// also the order of the counts in the summary line.
constexpr Family kFamilies[] = {
    {"statisticsStorage", &ArchiveReport::stockIn},
    {"exwarehouse", &ArchiveReport::stockOut},
};

// One record table of the copy and the rows that leave it.
struct TablePlan {
    const Family* family = nullptr;
    std::string name;  // only ever "<family>_<1..10>"
    std::string createSql;
    std::vector<std::string> indexSql;
    // Rows are known by rowid only, so the database must not be changed or compacted between
    // planMove and the move itself.
    std::vector<std::int64_t> rowids;
};

// An identifier from the copy, quoted so that no name can end the statement.
std::string quotedName(const std::string& name)
{
    // An inner quote is doubled: a"b becomes "a""b".
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// A declared column type kept only when it is plain words with an optional size;
// anything else leaves the column without a type, which stores values unchanged.
std::string plainType(const std::string& type)
{
    // DECIMAL(10,2) is kept. The depth is tested after each character, so "TEXT)(" fails at its
    // first parenthesis although the counts balance in the end.
    int parens = 0;
    for (const char c : type) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == ' ' || c == ',';
        if (c == '(')
            ++parens;
        else if (c == ')')
            --parens;
        else if (!word)
            return {};
        if (parens < 0 || parens > 1)
            return {};
    }
    return parens == 0 ? type : std::string();
}

// The archive's table, written by us from the copy's column list: no SQL text of
// the upload is ever run.
std::string createStatement(SQLite::Database& db, const std::string& table)
{
    std::string columns;
    // Primary key columns with their 1-based place in the key, which can differ from their place
    // in the table; pk is 0 for a column outside the key.
    std::vector<std::pair<int, std::string>> keys;
    // Only names, types and the primary key are carried over. Defaults, NOT NULL and CHECK rules
    // are left behind, so they can't refuse a row on its way into the archive.
    SQLite::Statement info(db, "SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid");
    info.bind(1, table);
    while (info.executeStep()) {
        const std::string name = info.getColumn(0).getString();
        const std::string type = plainType(info.getColumn(1).getString());
        if (!columns.empty())
            columns += ", ";
        columns += quotedName(name);
        if (!type.empty())
            columns += " " + type;
        if (info.getColumn(2).getInt() > 0)
            keys.emplace_back(info.getColumn(2).getInt(), name);
    }
    if (columns.empty())
        throw std::runtime_error(table + " has no columns");
    // Sorts by place in the key, so a key declared as (b, a) is written in that order again.
    std::sort(keys.begin(), keys.end());
    if (!keys.empty()) {
        columns += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < keys.size(); ++i)
            columns += (i ? ", " : "") + quotedName(keys[i].second);
        columns += ")";
    }
    return "CREATE TABLE " + quotedName(table) + " (" + columns + ")";
}

// The copy's plain column indexes of `table`, written by us as well.
std::vector<std::string> indexStatements(SQLite::Database& db, const std::string& table)
{
    std::vector<std::string> statements;
    std::vector<std::pair<std::string, bool>> indexes;
    // Origin 'c' means made by CREATE INDEX; indexes that belong to a PRIMARY KEY or UNIQUE rule
    // are not listed. Partial indexes are left out because their WHERE clause exists only as SQL
    // text of the copy.
    SQLite::Statement list(db, "SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c' AND partial = 0 "
                               "ORDER BY name");
    list.bind(1, table);
    while (list.executeStep())
        indexes.emplace_back(list.getColumn(0).getString(), list.getColumn(1).getInt() != 0);
    for (const auto& [index, unique] : indexes) {
        std::string columns;
        bool plain = true;
        SQLite::Statement info(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        info.bind(1, index);
        while (info.executeStep()) {
            // A null name stands for an expression or the rowid, which can't be rebuilt from
            // column names. The whole index is then dropped, since a shortened UNIQUE index could
            // refuse valid rows.
            if (info.getColumn(0).isNull())
                plain = false;
            else
                columns += (columns.empty() ? "" : ", ") + quotedName(info.getColumn(0).getString());
        }
        if (plain && !columns.empty())
            statements.push_back(std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quotedName(index)
                                 + " ON " + quotedName(table) + " (" + columns + ")");
    }
    return statements;
}

// The scratch directory of one run inside DIR/tmp, removed with everything in it.
class WorkDir {
public:
    // The random suffix keeps two runs at the same time out of each other's directory.
    explicit WorkDir(const std::filesystem::path& scratch)
        : m_path(scratch / ("archive-" + crypto::randomHex(8)))
    {
        std::filesystem::create_directory(m_path);
    }
    ~WorkDir()
    {
        // The error_code form doesn't throw on a failed removal, which matters because this also
        // runs while another exception is unwinding.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Stored files placed for this run; removed again unless the run was published.
class PlacedFiles {
public:
    // Keeps a reference to the service, which must outlive this object because the destructor
    // deletes through it.
    explicit PlacedFiles(SyncFileService& files) : m_files(files) {}
    ~PlacedFiles()
    {
        if (m_kept)
            return;
        for (const auto& path : m_paths)
            m_files.removeStoredFile(path);
    }
    PlacedFiles(const PlacedFiles&) = delete;
    PlacedFiles& operator=(const PlacedFiles&) = delete;

    // Renames `file` to `relativePath` under the data directory, durably.
    void place(const std::filesystem::path& dataDir, const std::filesystem::path& file, const std::string& relativePath)
    {
        // Noted before the first disk step, so a failure halfway is cleaned up too. The destructor
        // may therefore name a file that was never put in place.
        m_paths.push_back(relativePath);
        const std::filesystem::path target = dataDir / relativePath;
        std::filesystem::create_directories(target.parent_path());
        // Order matters for a power cut: first the entry of the possibly new directory is flushed,
        // then the file is renamed into it, then the file's own entry is flushed. The rename also
        // needs source and target on one filesystem.
        files::syncDirectory(target.parent_path().parent_path());
        std::filesystem::rename(file, target);
        files::syncDirectory(target.parent_path());
    }
    // To be called only once the database records the files; from then on the destructor leaves
    // them alone.
    void keep() { m_kept = true; }

private:
    SyncFileService& m_files;
    std::vector<std::string> m_paths;
    bool m_kept = false;
};

// What a run is based on. runArchive compares all three values again before publishing. Version 0
// means no data copy and lastArchive 0 means no archive yet.
struct ManagerState {
    std::int64_t version = 0;
    std::string path;
    std::int64_t lastArchive = 0;
};

// Reads the manager's current data copy and highest archive number; answers
// nullopt for an unknown manager.
std::optional<ManagerState> readState(SQLite::Database& db, std::int64_t managerId)
{
    SQLite::Statement manager(db, "SELECT 1 FROM managers WHERE id = ?");
    manager.bind(1, managerId);
    if (!manager.executeStep())
        return std::nullopt;
    ManagerState state;
    SQLite::Statement copy(db, "SELECT version, download_path FROM sync_copies "
                               "WHERE manager_id = ? AND kind = 'data' ORDER BY version DESC LIMIT 1");
    copy.bind(1, managerId);
    if (copy.executeStep()) {
        state.version = copy.getColumn(0).getInt64();
        state.path = copy.getColumn(1).getString();
    }
    // An aggregate without GROUP BY gives one row even when nothing matches, and COALESCE turns
    // its NULL into 0, so the step needs no test.
    SQLite::Statement archives(db, "SELECT COALESCE(MAX(version_index), 0) FROM archives WHERE manager_id = ?");
    archives.bind(1, managerId);
    archives.executeStep();
    state.lastArchive = archives.getColumn(0).getInt64();
    return state;
}

// Whether a time column holds nothing: then the other column tells the time.
bool isBlankValue(const SQLite::Column& column)
{
    if (column.isNull())
        return true;
    return text::trim(column.getString()).empty();
}

// The create time counts only when the storage time is blank. A storage time that is filled in but
// unreadable does not fall back to it: the row stays in the copy, as does one whose time is not
// stored as text.
bool isOlder(const SQLite::Column& storageTime, const SQLite::Column& createTime, std::int64_t cutoff)
{
    const SQLite::Column& source = isBlankValue(storageTime) ? createTime : storageTime;
    if (source.isNull() || !source.isText())
        return false;
    const auto key = archive_time::recordKey(source.getString());
    return key && *key < cutoff;
}

// Opens the copy read-only and changes nothing. A table that exists but has no old rows still gets
// a plan, so the archive holds the same record tables as the copy.
std::vector<TablePlan> planMove(const std::filesystem::path& database, std::int64_t cutoff)
{
    SQLite::Database db = SyncFileService::openUntrusted(database, SQLite::OPEN_READONLY);
    std::vector<TablePlan> plans;
    for (const Family& family : kFamilies) {
        for (int warehouse = kFirstWarehouse; warehouse <= kLastWarehouse; ++warehouse) {
            TablePlan plan;
            plan.family = &family;
            plan.name = std::string(family.name) + "_" + std::to_string(warehouse);
            SQLite::Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
            table.bind(1, plan.name);
            // A copy need not have all ten warehouses; a missing table is simply passed over.
            if (!table.executeStep())
                continue;
            plan.createSql = createStatement(db, plan.name);
            plan.indexSql = indexStatements(db, plan.name);

            std::set<std::string> columns;
            SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
            info.bind(1, plan.name);
            while (info.executeStep())
                columns.insert(info.getColumn(0).getString());
            // A missing column is replaced by a literal NULL, which keeps the result positions 1
            // and 2 fixed and reads as blank in isOlder. With both missing, no row of the table
            // moves.
            const char* storageColumn = columns.contains("BG_goodsStorageTime") ? "\"BG_goodsStorageTime\"" : "NULL";
            const char* createColumn = columns.contains("BG_bg_createTime") ? "\"BG_bg_createTime\"" : "NULL";

            SQLite::Statement rows(db, std::string("SELECT rowid, ") + storageColumn + ", " + createColumn
                                           + " FROM " + quotedName(plan.name) + " ORDER BY rowid");
            while (rows.executeStep()) {
                if (isOlder(rows.getColumn(1), rows.getColumn(2), cutoff))
                    plan.rowids.push_back(rows.getColumn(0).getInt64());
            }
            plans.push_back(std::move(plan));
        }
    }
    return plans;
}

// quick_check answers a single row "ok" for a sound database and a row per problem otherwise,
// hence the last step that must find nothing more.
void requireHealthy(SQLite::Database& db, const std::string& what)
{
    SQLite::Statement check(db, "PRAGMA quick_check");
    if (!(check.executeStep() && check.getColumn(0).getString() == "ok" && !check.executeStep()))
        throw std::runtime_error(what + " fails its integrity check");
}

// The archive database with the copy's own table statements, then the rows
// moved across in one transaction; the copy is compacted afterwards.
void moveRows(const std::filesystem::path& mainDb, const std::filesystem::path& archiveDb,
              const std::vector<TablePlan>& plans)
{
    {
        // The tables are made through a connection of their own, closed at the end of this block
        // before the copy attaches the file.
        SQLite::Database archive(archiveDb.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Transaction transaction(archive);
        for (const TablePlan& plan : plans) {
            archive.exec(plan.createSql);
            for (const auto& sql : plan.indexSql)
                archive.exec(sql);
        }
        transaction.commit();
    }

    // The copy came from a device: its triggers must not fire on the delete below.
    SQLite::Database db = SyncFileService::openUntrusted(mainDb, SQLite::OPEN_READWRITE);
    {
        // The path is bound as a parameter, so quotes in a directory name need no escaping.
        SQLite::Statement attach(db, "ATTACH DATABASE ? AS archive");
        attach.bind(1, archiveDb.string());
        attach.exec();
    }
    {
        // One transaction spans both databases: an exception on any row rolls back the inserts and
        // the deletes of every table.
        SQLite::Transaction transaction(db);
        for (const TablePlan& plan : plans) {
            if (plan.rowids.empty())
                continue;
            std::string columns;
            SQLite::Statement info(db, "SELECT name FROM main.pragma_table_info(?) ORDER BY cid");
            info.bind(1, plan.name);
            while (info.executeStep())
                columns += (columns.empty() ? "" : ", ") + quotedName(info.getColumn(0).getString());
            SQLite::Statement copy(db, "INSERT INTO archive." + quotedName(plan.name) + " (" + columns + ") SELECT "
                                           + columns + " FROM main." + quotedName(plan.name) + " WHERE rowid = ?");
            SQLite::Statement remove(db, "DELETE FROM main." + quotedName(plan.name) + " WHERE rowid = ?");
            for (const std::int64_t rowid : plan.rowids) {
                copy.bind(1, rowid);
                remove.bind(1, rowid);
                // The copy must run first, as the delete leaves nothing to select. Each must touch
                // exactly one row; any other count means the plan no longer fits the database.
                if (copy.exec() != 1 || remove.exec() != 1)
                    throw std::runtime_error("row " + std::to_string(rowid) + " of " + plan.name + " did not move");
                // A statement has to be reset before the next rowid can be bound to it.
                copy.reset();
                remove.reset();
            }
        }
        transaction.commit();
    }
    db.exec("DETACH DATABASE archive");
    // Deleting only marks pages as free; VACUUM rebuilds the file without them. It can't run
    // inside a transaction and may renumber rowids, so it comes after the commit, when the plans
    // are used up.
    db.exec("VACUUM");
    requireHealthy(db, "the smaller copy");
    {
        SQLite::Database archive = SyncFileService::openUntrusted(archiveDb, SQLite::OPEN_READONLY);
        requireHealthy(archive, "the archive database");
    }
}

// Forces the contents to disk before the file is renamed into place; otherwise a power cut could
// leave a valid name on an incomplete file.
void syncFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        throw std::system_error(errno, std::generic_category(), "cannot flush " + file.string());
}

// A zip holding `source` as its single entry `entryName`, flushed to disk.
void zipSingleFile(const std::filesystem::path& source, const std::string& entryName, const std::filesystem::path& zipFile)
{
    int error = 0;
    // ZIP_EXCL refuses a file that already exists instead of adding to it.
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + zipFile.string());
    // Start 0 and length -1 take the whole file. libzip reads it only in zip_close, so the source
    // must stay unchanged until then.
    zip_source_t* entry = zip_source_file(archive, source.c_str(), 0, -1);
    if (!entry || zip_file_add(archive, entryName.c_str(), entry, ZIP_FL_ENC_UTF_8) < 0) {
        // The message belongs to the archive and is copied before the discard. A source that was
        // not added is still ours to free; after a successful add the archive owns it.
        const std::string why = zip_strerror(archive);
        zip_source_free(entry);
        zip_discard(archive);
        throw std::runtime_error("cannot pack " + source.string() + ": " + why);
    }
    // The zip is written here, so a full disk shows up at this call. On failure the handle stays
    // open and has to be discarded.
    if (zip_close(archive) != 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write " + zipFile.string() + ": " + why);
    }
    syncFile(zipFile);
}

// The packed file must pass the same check as an upload before anyone can download it.
void checkPacked(SyncFileService& files, const std::filesystem::path& workDir, const std::filesystem::path& zipFile,
                 const std::string& entryName)
{
    // Unpacks into a throwaway file; only whether that succeeds matters. The ApiError becomes a
    // runtime_error because a bad zip at this point is a failure of the run and not of a caller's
    // upload.
    files::ScratchFile unpacked(workDir, ".check");
    try {
        files.unpackDatabase(zipFile, unpacked, entryName);
    } catch (const ApiError& error) {
        throw std::runtime_error(zipFile.filename().string() + " fails the upload check: " + error.message());
    }
}

std::string changedMessage(std::int64_t managerId)
{
    return "the copy of manager " + std::to_string(managerId)
        + " changed while archiving (an upload or another archive run); nothing was changed, run again";
}

} // namespace

// Does one whole run and answers what it did. When no record is old enough it returns early with
// zero counts and publishes nothing; every failure is thrown.
ArchiveReport runArchive(const ArchiveOptions& options, const ArchiveProgress& progress)
{
    const auto cutoff = archive_time::dateKey(options.before);
    if (!cutoff)
        throw std::runtime_error("--before needs a calendar date written YYYY-MM-DD, not \"" + text::forLog(options.before, 40)
                                 + "\"");

    Storage storage(options.dataDir, Storage::Mode::Attach);
    // Waits for a server that is writing to the same database instead of failing at once.
    storage.locked([](SQLite::Database& db) { db.setBusyTimeout(kBusyTimeoutMs); });
    SyncFileService files(storage, ServeOptions {}.maxUploadBytes, options.keepCopies);
    const std::int64_t managerId = options.managerId;

    const auto state = storage.locked([&](SQLite::Database& db) {
        // One snapshot: the copy and the archive number belong together.
        SQLite::Transaction transaction(db);
        auto result = readState(db, managerId);
        transaction.commit();
        return result;
    });
    if (!state)
        throw std::runtime_error("no manager with id " + std::to_string(managerId));
    if (state->version == 0)
        throw std::runtime_error("manager " + std::to_string(managerId) + " has no uploaded database");

    ArchiveReport report;
    report.managerId = managerId;
    report.before = options.before;
    report.fromVersion = state->version;
    if (progress)
        progress("archiving manager " + std::to_string(managerId) + " from data version " + std::to_string(state->version)
                 + ", records before " + options.before);

    const std::filesystem::path storedCopy = storage.dataDir() / state->path;
    if (!std::filesystem::is_regular_file(storedCopy))
        throw std::runtime_error("data version " + std::to_string(state->version) + " is missing: " + storedCopy.string());

    // Declared before the files inside it, so it is destroyed after them.
    WorkDir work(storage.scratchDir());
    files::ScratchFile unpacked(work.path(), ".db");
    try {
        files.unpackDatabase(storedCopy, unpacked);
    } catch (const ApiError& error) {
        throw std::runtime_error("data version " + std::to_string(state->version) + " cannot be read: " + error.message());
    }

    const std::vector<TablePlan> plans = planMove(unpacked.path(), *cutoff);
    // Adds each table's rows to its family's counter: 5 rows in exwarehouse_1 and 3 in
    // exwarehouse_2 make stockOut 8.
    for (const TablePlan& plan : plans)
        report.*(plan.family->moved) += static_cast<std::int64_t>(plan.rowids.size());
    if (report.stockIn + report.stockOut == 0)
        return report;

    // Numbers start at 1 and follow the highest one recorded. Nothing reserves the number; the
    // check before publishing catches another run that took it meanwhile.
    const std::int64_t index = state->lastArchive + 1;
    const std::string archiveBase = "fmdb_archive_" + std::to_string(index);
    const std::filesystem::path archiveDb = work.path() / (archiveBase + ".db");
    // Works on the unpacked file in place: afterwards it is the smaller copy.
    moveRows(unpacked.path(), archiveDb, plans);
    // Closing the last connection folds a WAL back into the file; a side file left means it did not.
    if (std::filesystem::exists(unpacked.path().string() + "-wal"))
        throw std::runtime_error("the smaller copy kept a write-ahead log");

    const std::filesystem::path mainZip = work.path() / "FMDB.zip";
    const std::filesystem::path archiveZip = work.path() / (archiveBase + ".zip");
    zipSingleFile(unpacked.path(), "FMDB.db", mainZip);
    zipSingleFile(archiveDb, archiveBase + ".db", archiveZip);
    checkPacked(files, work.path(), mainZip, "FMDB.db");
    checkPacked(files, work.path(), archiveZip, archiveBase + ".db");

    // From here to keep(), any exception removes both placed files again. They are placed before
    // the database names them, so no reader can find a record whose file isn't there yet.
    PlacedFiles placed(files);
    const std::string mainPath = SyncFileService::newStoredPath(managerId, "FMDB.zip");
    const std::string archivePath = SyncFileService::newStoredPath(managerId, archiveBase + ".zip");
    placed.place(storage.dataDir(), mainZip, mainPath);
    placed.place(storage.dataDir(), archiveZip, archivePath);

    const auto published = storage.locked([&](SQLite::Database& db) {
        // IMMEDIATE takes the write lock before the state is read, so no other process can write
        // between the comparison and the inserts.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        const auto now = readState(db, managerId);
        // If the run began at version 7 and an upload has since made version 8, publishing would
        // put old data on top of the new. A changed lastArchive means the archive number may be
        // taken.
        if (!now || now->version != state->version || now->path != state->path || now->lastArchive != state->lastArchive)
            throw std::runtime_error(changedMessage(managerId));
        auto result = SyncFileService::insertNextVersion(db, managerId, "data", mainPath, options.keepCopies);
        SQLite::Statement insert(db, "INSERT INTO archives (manager_id, version_index, download_path, upload_time) "
                                     "VALUES (?, ?, ?, ?)");
        insert.bind(1, managerId);
        insert.bind(2, index);
        insert.bind(3, archivePath);
        insert.bind(4, Storage::now());
        insert.exec();
        transaction.commit();
        return result;
    });
    // Only after the commit: earlier, a failed commit would leave files that no record names.
    placed.keep();
    // The replaced copies are deleted last, because a rollback would still have needed them.
    for (const auto& path : published.superseded)
        files.removeStoredFile(path);

    // The record carries the version as text, so it is parsed back into a number.
    report.newVersion = std::stoll(published.record["version_token"].get<std::string>());
    report.archiveName = archiveBase + ".zip";
    return report;
}

// One line of key=value pairs, such as "archived manager=3 before=2024-03-05 statisticsStorage=12
// exwarehouse=4 version=8 archive=fmdb_archive_5.zip". With nothing moved there is no new version,
// so the line gives the one the run started from and leaves out counts and archive.
std::string archiveSummary(const ArchiveReport& report)
{
    std::string line = report.moved() ? "archived" : "nothing to archive";
    line += " manager=" + std::to_string(report.managerId) + " before=" + report.before;
    if (!report.moved())
        return line + " version=" + std::to_string(report.fromVersion);
    for (const Family& family : kFamilies)
        line += " " + std::string(family.name) + "=" + std::to_string(report.*(family.moved));
    return line + " version=" + std::to_string(report.newVersion) + " archive=" + report.archiveName;
}
