/*
 * Takes uploaded zips of shop databases and icon packs, checks them, files them under the data
 * directory and hands out their records and paths. An upload is checked, moved into a new random
 * directory and then recorded under the next version in one transaction; files of versions that
 * drop out are deleted after the commit. So a row is written only once its file is in place. The
 * rows of sync_copies decide which copy is current, and downloads are matched against them and the
 * archives table. Restoring an old version takes the same path as an upload.
 */
#include "sync_files.h"

#include "api_error.h"
#include "crypto.h"
#include "text.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Refusal texts carried by ApiError. kStale goes with ErrorCode::StaleBase, the others here with
// BadInput.
const std::string kNotAZip = "上传的文件不是有效的压缩包";
const std::string kNoDatabase = "压缩包中没有数据库文件";
const std::string kBadDatabase = "上传的数据库文件已损坏";
const std::string kTooLarge = "上传文件过大";
const std::string kBadSchema = "数据库中含有不允许的结构";
const std::string kTooManyEntries = "压缩包中的文件过多";
const std::string kStale = "团队数据已被其它设备更新，请先同步";

// Discards instead of closing: the archives are opened read-only, so there is nothing to write
// back, and zip_discard frees the handle in any case, while a failed zip_close would not.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

// An entry has to be closed before its archive. readEntry keeps the entry in a local variable and
// the archive belongs to its caller, which gives that order.
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileClose>;

ZipArchive openZip(const std::filesystem::path& file)
{
    int error = 0;
    // ZIP_CHECKCONS: the central directory must agree with the local headers.
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        throw ApiError(ErrorCode::BadInput, kNotAZip);
    return ZipArchive(archive);
}

// Reads one entry to its end (which also checks its CRC), handing the bytes on;
// stops past `limit` bytes so a small zip cannot unpack into a full disk.
template <typename Sink>
void readEntry(zip_t* archive, zip_uint64_t index, std::uint64_t limit, Sink&& sink)
{
    // Without flags libzip hands out the unpacked bytes, so the limit below counts unpacked size.
    ZipEntry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw ApiError(ErrorCode::BadInput, kNotAZip);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0)
            throw ApiError(ErrorCode::BadInput, kNotAZip);
        if (got == 0)
            return;
        total += static_cast<std::uint64_t>(got);
        // Tested before the sink sees the block. With a limit of 100000, a first block of 65536
        // bytes is passed on; a second full one makes 131072 and throws. Exactly the limit is
        // still accepted. The size the zip declares for the entry is not consulted.
        if (total > limit)
            throw ApiError(ErrorCode::BadInput, kTooLarge);
        sink(buffer.data(), static_cast<std::size_t>(got));
    }
}

// Ids, versions and times leave in JSON as strings, not numbers.
std::string str(std::int64_t value)
{
    return std::to_string(value);
}

// Shared by currentCopy and insertNextVersion, so the answer to an upload has the same form as a
// later query for the current copy.
Json copyRecord(std::int64_t id, std::int64_t managerId, std::int64_t version, const std::string& path,
                std::int64_t uploadTime)
{
    Json record = Json::object();
    record["table_id"] = str(id);
    record["manager_id"] = str(managerId);
    record["version_token"] = str(version);
    record["download_path"] = path;
    record["upload_time"] = str(uploadTime);
    return record;
}

// Errors are ignored because the callers have either committed the removal of the row or are
// already passing on another failure. Removing the parent works only when it is empty, so a
// directory with something else in it stays.
void removeStoredCopy(const std::filesystem::path& file)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    // The random directory held only this file.
    std::filesystem::remove(file.parent_path(), ignored);
}

} // namespace

// At least two copies are kept whatever the setting says: 0 or 1 becomes 2, while 10 stays 10.
SyncFileService::SyncFileService(Storage& storage, std::uint64_t maxUploadBytes, int keepCopies)
    : m_storage(storage)
    , m_maxUploadBytes(maxUploadBytes)
    , m_keepCopies(std::max(keepCopies, 2))
{
}

// Answers with a list of one record, or an empty list when the shop has uploaded nothing of this
// kind.
Json SyncFileService::currentCopy(std::int64_t managerId, std::string_view kind)
{
    return m_storage.locked([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT id, version, download_path, upload_time FROM sync_copies "
                                    "WHERE manager_id = ? AND kind = ? ORDER BY version DESC LIMIT 1");
        query.bind(1, managerId);
        query.bind(2, std::string(kind));
        Json list = Json::array();
        if (query.executeStep())
            list.push_back(copyRecord(query.getColumn(0).getInt64(), managerId, query.getColumn(1).getInt64(),
                                      query.getColumn(2).getString(), query.getColumn(3).getInt64()));
        return list;
    });
}

// Oldest archive first. The number goes out as version_index, unlike the version_token of a
// current copy.
Json SyncFileService::archiveList(std::int64_t managerId)
{
    return m_storage.locked([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT id, version_index, download_path, upload_time FROM archives "
                                    "WHERE manager_id = ? ORDER BY version_index");
        query.bind(1, managerId);
        Json list = Json::array();
        while (query.executeStep()) {
            Json record = Json::object();
            record["table_id"] = str(query.getColumn(0).getInt64());
            record["manager_id"] = str(managerId);
            record["version_index"] = str(query.getColumn(1).getInt64());
            record["download_path"] = query.getColumn(2).getString();
            record["upload_time"] = str(query.getColumn(3).getInt64());
            list.push_back(std::move(record));
        }
        return list;
    });
}

// Forbidden images are listed too, marked "1", so the receiver has to look at the flag. The id in
// the ordering keeps images with equal img_index in the order they were added.
Json SyncFileService::hdImages(std::int64_t managerId)
{
    return m_storage.locked([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT goods_name, image_url, img_index, is_forbidden FROM hd_images "
                                    "WHERE manager_id = ? ORDER BY img_index, id");
        query.bind(1, managerId);
        Json list = Json::array();
        while (query.executeStep()) {
            Json image = Json::object();
            image["goods_name"] = query.getColumn(0).getString();
            image["image_url"] = query.getColumn(1).getString();
            image["img_index"] = str(query.getColumn(2).getInt64());
            image["is_forbidden"] = query.getColumn(3).getInt() != 0 ? "1" : "0";
            list.push_back(std::move(image));
        }
        return list;
    });
}

// Opens a database that came from outside with SQLite's restrictions switched on. Opening alone
// does not read the schema, which leaves room to set them before a statement does.
SQLite::Database SyncFileService::openUntrusted(const std::filesystem::path& file, int flags)
{
    SQLite::Database db(file.string(), flags);
    sqlite3* handle = db.getHandle();
    // Before the first statement, which is when SQLite reads the schema.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Triggers and views are switched off here although requirePlainSchema refuses them, because
    // quick_check runs before that check.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Defensive mode blocks ordinary SQL that could corrupt the file, such as direct writes to the
    // schema table.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    db.exec("PRAGMA trusted_schema = OFF");
    return db;
}

void SyncFileService::requirePlainSchema(SQLite::Database& db)
{
    // Throws, so nothing after a call to it runs.
    const auto refuse = [] { throw ApiError(ErrorCode::BadInput, kBadSchema); };
    std::vector<std::pair<std::string, std::string>> tables;  // name, sql
    std::vector<std::string> indexes;
    {
        // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL text here, which
        // is why the index branch relies on the name alone.
        SQLite::Statement schema(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
        while (schema.executeStep()) {
            const std::string type = schema.getColumn(0).getString();
            const std::string name = schema.getColumn(1).getString();
            const std::string sql = schema.getColumn(3).getString();
            // The prefix is 13 characters long, with its trailing space. "CREATE VIRTUAL TABLE"
            // cut to 13 and lowered gives "create virtua", which does not match.
            if (type == "table") {
                // Virtual tables run code of a module; only ordinary tables hold a shop's data.
                if (!text::asciiLower(sql.substr(0, 13)).starts_with("create table "))
                    refuse();
                tables.emplace_back(name, sql);
            } else if (type == "index") {
                indexes.push_back(name);
            } else {
                // Triggers and views are code that would run inside whoever opens the copy.
                refuse();
            }
        }
    }
    for (const auto& [table, sql] : tables) {
        // Generated columns are expressions, too.
        SQLite::Statement columns(db, "SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden <> 0");
        columns.bind(1, table);
        if (!columns.executeStep() || columns.getColumn(0).getInt() != 0)
            refuse();
        // A partial index carries a WHERE clause, which is an expression as well.
        SQLite::Statement partial(db, "SELECT count(*) FROM pragma_index_list(?) WHERE partial <> 0");
        partial.bind(1, table);
        if (!partial.executeStep() || partial.getColumn(0).getInt() != 0)
            refuse();
    }
    for (const auto& index : indexes) {
        // cid -2: a key that is an expression rather than a column.
        SQLite::Statement keys(db, "SELECT count(*) FROM pragma_index_xinfo(?) WHERE cid = -2");
        // Ordinary columns have a cid of 0 or more and the rowid has -1, so both pass; an index on
        // lower(name) has a key with -2 and is refused.
        keys.bind(1, index);
        if (!keys.executeStep() || keys.getColumn(0).getInt() != 0)
            refuse();
    }
}

// Fills the scratch file with the zip's database and throws unless it passes, in this order, the
// header, quick_check and schema checks. The caller keeps the scratch file.
void SyncFileService::unpackDatabase(const std::filesystem::path& zipFile, files::ScratchFile& database,
                                     const std::string& entryName)
{
    const ZipArchive archive = openZip(zipFile);
    // Exactly the one database entry: what is stored and served is what was checked.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // onlyName stays null unless there is exactly one entry, so a zip with the database and a
    // readme is refused just like an empty one.
    const char* onlyName = count == 1 ? zip_get_name(archive.get(), 0, 0) : nullptr;
    if (!onlyName || entryName != onlyName)
        throw ApiError(ErrorCode::BadInput, kNoDatabase);
    const zip_int64_t index = 0;

    // A database compresses well, but not beyond this.
    const std::uint64_t limit = std::max<std::uint64_t>(m_maxUploadBytes * 8, 64ull * 1024 * 1024);
    // With an upload cap of 512 MiB the limit is 4 GiB; below a cap of 8 MiB the floor of 64 MiB
    // takes over. A failed write is a runtime_error and not an ApiError, since the upload is not
    // to blame for it.
    readEntry(archive.get(), static_cast<zip_uint64_t>(index), limit, [&](const char* data, std::size_t length) {
        if (!database.write(data, length))
            throw std::runtime_error("cannot write the unpacked database");
    });
    // The checks below open the file again by its path, so writing must be over by here.
    database.finish();

    static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    {
        // SQLite takes a zero-length file for a valid empty database, and quick_check would pass
        // it. Reading the 16 header bytes first turns such a file away.
        std::FILE* file = std::fopen(database.path().c_str(), "rb");
        char header[16] = {};
        const bool read = file && std::fread(header, 1, sizeof header, file) == sizeof header;
        if (file)
            std::fclose(file);
        if (!read || std::memcmp(header, kHeader, sizeof header) != 0)
            throw ApiError(ErrorCode::BadInput, kBadDatabase);
    }

    bool healthy = false;
    // A refusal is held back until the side files are gone, and kept apart from healthy so that
    // the client hears about the structure rather than about damage.
    std::optional<ApiError> schemaRefusal;
    // The statement and the connection end with this block, so the database is closed before its
    // side files are removed.
    try {
        SQLite::Database copy = openUntrusted(database.path(), SQLite::OPEN_READONLY);
        SQLite::Statement check(copy, "PRAGMA quick_check");
        // quick_check answers a sound database with the single row "ok" and otherwise lists
        // problems, so a second row also counts as damage.
        healthy = check.executeStep() && check.getColumn(0).getString() == "ok" && !check.executeStep();
        if (healthy)
            requirePlainSchema(copy);
    } catch (const ApiError& error) {
        schemaRefusal = error;
    } catch (const SQLite::Exception&) {
        // Also reached when a query inside requirePlainSchema fails, for example on a schema
        // SQLite cannot parse.
        healthy = false;
    }
    // A database in WAL mode leaves its side files next to the scratch copy.
    std::error_code ignored;
    std::filesystem::remove(database.path().string() + "-wal", ignored);
    std::filesystem::remove(database.path().string() + "-shm", ignored);
    if (schemaRefusal)
        throw *schemaRefusal;
    if (!healthy)
        throw ApiError(ErrorCode::BadInput, kBadDatabase);
}

// The unpacked database serves the check alone; what storeUpload keeps is the zip as it arrived.
void SyncFileService::checkDataZip(const std::filesystem::path& zipFile)
{
    files::ScratchFile database(m_storage.scratchDir(), ".db");
    unpackDatabase(zipFile, database);
}

// Reads each entry to its end so that damaged data is noticed, but only counts the bytes and
// writes nothing to disk.
void SyncFileService::checkIconZip(const std::filesystem::path& zipFile)
{
    const ZipArchive archive = openZip(zipFile);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Refused before anything is unpacked, so a huge list of tiny entries costs little.
    if (count > kMaxIconEntries)
        throw ApiError(ErrorCode::BadInput, kTooManyEntries);
    // A picture never needs more than an upload's size, and the whole pack a few of those.
    const std::uint64_t entryLimit = m_maxUploadBytes;
    // With a cap of 512 MiB one entry may unpack to 512 MiB and the whole pack to 2 GiB. readEntry
    // enforces the first limit, the lambda below the second.
    const std::uint64_t totalLimit = m_maxUploadBytes * 4;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        readEntry(archive.get(), static_cast<zip_uint64_t>(i), entryLimit, [&](const char*, std::size_t length) {
            total += length;
            if (total > totalLimit)
                throw ApiError(ErrorCode::BadInput, kTooLarge);
        });
    }
}

// The path is relative to the data directory and begins with kFileRoot, as storedFile demands. The
// random part gives each version a file of its own, so an earlier one is not overwritten, and
// download_path can be UNIQUE.
std::string SyncFileService::newStoredPath(std::int64_t managerId, std::string_view fileName)
{
    return std::string(kFileRoot) + str(managerId) + "/" + crypto::randomHex(16) + "/" + std::string(fileName);
}

// Must run inside the caller's write transaction, because the next number is read first and used
// afterwards. It deletes rows only; the caller removes the superseded files once the commit has
// succeeded.
SyncFileService::Published SyncFileService::insertNextVersion(SQLite::Database& db, std::int64_t managerId,
                                                              std::string_view kind, const std::string& relativePath,
                                                              int keepCopies)
{
    // COALESCE turns no rows into 0, so a shop's first version is 1. The newest row is never
    // pruned below, so the maximum does not fall and numbers are not reused.
    SQLite::Statement last(db, "SELECT COALESCE(MAX(version), 0) FROM sync_copies WHERE manager_id = ? AND kind = ?");
    last.bind(1, managerId);
    last.bind(2, std::string(kind));
    last.executeStep();
    const auto version = last.getColumn(0).getInt64() + 1;
    last.reset();

    const auto now = Storage::now();
    SQLite::Statement insert(db, "INSERT INTO sync_copies (manager_id, kind, version, download_path, upload_time) "
                                 "VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, managerId);
    insert.bind(2, std::string(kind));
    insert.bind(3, version);
    insert.bind(4, relativePath);
    insert.bind(5, now);
    insert.exec();
    // Read right after the insert, since another insert on this connection would replace the
    // value.
    const auto id = db.getLastInsertRowid();

    // The previous copy always stays for a device still downloading it; database
    // copies are kept further back so an owner can go back to one.
    const std::int64_t kept = kind == "data" ? std::max(keepCopies, 2) : 2;
    Published published;
    SQLite::Statement old(db, "SELECT download_path FROM sync_copies WHERE manager_id = ? AND kind = ? AND version < ?");
    old.bind(1, managerId);
    old.bind(2, std::string(kind));
    // The new version counts as one of those kept. Version 12 with kept 10 gives the bound 3, so 1
    // and 2 go and 3 to 12 stay. For version 1 the bound is negative and nothing matches.
    old.bind(3, version - kept + 1);
    // The paths are collected before the DELETE, which removes the only record of them.
    while (old.executeStep())
        published.superseded.push_back(old.getColumn(0).getString());
    SQLite::Statement drop(db, "DELETE FROM sync_copies WHERE manager_id = ? AND kind = ? AND version < ?");
    drop.bind(1, managerId);
    drop.bind(2, std::string(kind));
    drop.bind(3, version - kept + 1);
    drop.exec();
    published.record = copyRecord(id, managerId, version, relativePath, now);
    return published;
}

void SyncFileService::removeStoredFile(const std::string& relativePath)
{
    removeStoredCopy(m_storage.dataDir() / relativePath);
}

// Checks, files and publishes an upload and returns its record. Takes the storage lock itself, so
// it must not be called from within locked(): the mutex is not recursive.
Json SyncFileService::storeUpload(std::int64_t managerId, std::string_view kind, files::ScratchFile& upload,
                                  std::optional<std::int64_t> baseVersion)
{
    upload.finish();
    if (kind == "data")
        checkDataZip(upload.path());
    else
        checkIconZip(upload.path());

    // A kind other than "data" is treated as an icon pack up to here; the CHECK on sync_copies
    // then refuses anything but "icon".
    const std::string relativePath = newStoredPath(managerId, kind == "data" ? "FMDB.zip" : "HZTImage.zip");
    const std::filesystem::path target = m_storage.dataDir() / relativePath;
    std::filesystem::create_directories(target.parent_path());
    // Two levels up from the file is the manager's directory, which has just gained an entry for
    // the random one.
    files::syncDirectory(target.parent_path().parent_path());
    // Moved before the row exists, so a path read from the table does not run ahead of its file.
    upload.moveTo(target);

    Published published;
    try {
        published = m_storage.locked([&](SQLite::Database& db) {
            // IMMEDIATE: another process (the archive command) may write meanwhile;
            // a deferred read upgraded to a write would fail instead of waiting.
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            // baseVersion is the version the device started from. If it began at 4 and another
            // device has since published 5, the upload is refused as stale; 0 fits a shop with no
            // copy yet. The comparison shares the transaction with the insert, so nobody can
            // publish in between.
            if (baseVersion) {
                SQLite::Statement current(db, "SELECT COALESCE(MAX(version), 0) FROM sync_copies "
                                              "WHERE manager_id = ? AND kind = ?");
                current.bind(1, managerId);
                current.bind(2, std::string(kind));
                current.executeStep();
                if (current.getColumn(0).getInt64() != *baseVersion)
                    throw ApiError(ErrorCode::StaleBase, kStale);
            }
            auto result = insertNextVersion(db, managerId, kind, relativePath, m_keepCopies);
            transaction.commit();
            return result;
        });
    } catch (...) {
        // The transaction has rolled back without a commit, so no row refers to the moved file.
        // The rethrow keeps the original error, such as StaleBase, for the caller.
        removeStoredCopy(target);
        throw;
    }
    // Only after the commit: deleted earlier, a rollback would bring back rows whose files are
    // gone. The lock is already released, so slow deletes hold nobody up.
    for (const auto& path : published.superseded)
        removeStoredFile(path);
    return published.record;
}

// Judges the text of the path alone and does not touch the disk.
bool SyncFileService::isSafeRelativePath(std::string_view path)
{
    if (path.empty() || path.size() > 512 || path.front() == '/')
        return false;
    // A NUL would end the path early in system calls, so the file opened would differ from the
    // text checked.
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The <= matters for a trailing slash: for "a/" the second round starts at the end, finds an
    // empty segment and refuses. "a//b" and "a/../b" fail too, while "a..b" passes, as only whole
    // segments are compared.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// Turns a requested path into a file on disk, or nullopt. The cheap text checks come before the
// query, and a caller cannot tell which test failed.
std::optional<std::filesystem::path> SyncFileService::storedFile(std::string_view relativePath)
{
    if (!relativePath.starts_with(kFileRoot) || !isSafeRelativePath(relativePath))
        return std::nullopt;
    // Only paths the server handed out, whatever else lies in the directory.
    const bool known = m_storage.locked([&](SQLite::Database& db) {
        // ?1 stands in both halves, so a single bind serves current copies and archives.
        SQLite::Statement query(db, "SELECT 1 FROM sync_copies WHERE download_path = ?1 "
                                    "UNION ALL SELECT 1 FROM archives WHERE download_path = ?1");
        query.bind(1, std::string(relativePath));
        return query.executeStep();
    });
    if (!known)
        return std::nullopt;
    const std::filesystem::path file = m_storage.dataDir() / std::filesystem::path(std::string(relativePath));
    std::error_code error;
    // symlink_status does not follow links, so a link at this place is refused. With the error
    // argument a missing file gives nullopt instead of an exception.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
        return std::nullopt;
    return file;
}

// Returns the id of the new row. hd_images has no foreign key to managers, so an unknown manager
// id has to be caught here.
std::int64_t SyncFileService::addHdImage(const AddHdImageOptions& options)
{
    return m_storage.locked([&](SQLite::Database& db) {
        SQLite::Statement manager(db, "SELECT 1 FROM managers WHERE id = ?");
        manager.bind(1, options.managerId);
        if (!manager.executeStep())
            throw std::runtime_error("no manager with id " + str(options.managerId));
        SQLite::Statement insert(db, "INSERT INTO hd_images (manager_id, goods_name, image_url, img_index, is_forbidden) "
                                     "VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, options.managerId);
        insert.bind(2, options.goodsName);
        insert.bind(3, options.url);
        insert.bind(4, options.index);
        insert.bind(5, options.forbidden ? 1 : 0);
        insert.exec();
        return db.getLastInsertRowid();
    });
}

// Lists the kept database copies, newest first; icon packs are left out.
std::vector<SyncFileService::StoredCopy> SyncFileService::dataCopies(std::int64_t managerId)
{
    return m_storage.locked([&](SQLite::Database& db) {
        std::vector<StoredCopy> copies;
        SQLite::Statement query(db, "SELECT version, download_path, upload_time FROM sync_copies "
                                    "WHERE manager_id = ? AND kind = 'data' ORDER BY version DESC");
        query.bind(1, managerId);
        // The last field is worked out before the element is added, so copies.empty() is true for
        // the first row alone, which is the newest.
        while (query.executeStep())
            copies.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString(),
                              query.getColumn(2).getInt64(), copies.empty()});
        return copies;
    });
}

// Publishes an old version again under a new number instead of turning back. With 3 to 12 kept and
// a limit of 10, restoring 5 creates 13 and drops 3; version 5 itself stays. Devices thus see a
// higher version, as after any upload.
Json SyncFileService::restoreDataCopy(std::int64_t managerId, std::int64_t version)
{
    std::optional<StoredCopy> chosen;
    // dataCopies releases the lock before returning, which lets storeUpload take it again further
    // down.
    for (const StoredCopy& copy : dataCopies(managerId)) {
        if (copy.version == version)
            chosen = copy;
    }
    if (!chosen)
        throw std::runtime_error("manager " + str(managerId) + " has no kept data version " + str(version));
    // A new file under a new secret directory: the old one may still be downloading.
    files::ScratchFile copy(m_storage.scratchDir(), ".restore");
    {
        std::FILE* in = std::fopen((m_storage.dataDir() / chosen->path).c_str(), "rb");
        if (!in)
            throw std::runtime_error("data version " + str(version) + " is missing on disk");
        std::vector<char> buffer(64 * 1024);
        std::size_t got = 0;
        bool ok = true;
        while (ok && (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            ok = copy.write(buffer.data(), got);
        std::fclose(in);
        if (!ok)
            throw std::runtime_error("cannot copy data version " + str(version));
    }
    // Runs the same zip and schema checks as a fresh upload, so a copy damaged on disk is refused
    // instead of becoming the current one.
    return storeUpload(managerId, "data", copy);
}
