/*
 * Prepares the server's data directory, SQLite connection and secret key, in that order, because
 * the database and the key file both live in the directory. Connection settings follow, and the
 * schema is created or checked last. The two modes differ in what they may create: one builds a
 * new database, the other refuses to go on without a finished one. A missing database, an unusable
 * key or an unexpected schema version throws out of the constructor.
 */
#include "storage.h"

#include "crypto.h"

#include <SQLiteCpp/Transaction.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace {

// Must not be 0, which is what SQLite reports for a new file. There is no upgrade step: with 2
// here, a database written at version 1 would be refused.
constexpr int kSchemaVersion = 1;
constexpr std::size_t kKeyBytes = 32;

// Runs while m_dataDir is being initialised, before SQLite opens anything. Attach checks for the
// database file first, so a mistyped directory is reported instead of created.
std::filesystem::path prepareDir(std::filesystem::path dir, Storage::Mode mode)
{
    if (mode == Storage::Mode::Attach) {
        if (!std::filesystem::is_regular_file(dir / "server.db"))
            throw std::runtime_error(dir.string() + " holds no server database");
        // The running server's uploads in progress live in tmp.
        std::filesystem::create_directories(dir / "tmp");
        return dir;
    }
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(dir / "tmp");
    // Half-written uploads of an earlier run.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp")) {
        // A leftover that cannot be deleted does not stop the server from starting.
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
    return dir;
}

std::system_error fileError(const std::string& what, const std::filesystem::path& file)
{
    return std::system_error(errno, std::generic_category(), what + " " + file.string());
}

} // namespace

// Members are initialised in the order the class declares them: directory, connection, key. Attach
// opens without OPEN_CREATE, so it cannot leave an empty database behind.
Storage::Storage(std::filesystem::path dataDir, Mode mode)
    : m_dataDir(prepareDir(std::move(dataDir), mode))
    , m_db((m_dataDir / "server.db").string(),
           mode == Mode::Serve ? SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE : SQLite::OPEN_READWRITE)
    , m_serverKey(loadOrCreateKey(m_dataDir / "server.key"))
{
    // The file has to exist by now, and this comes before WAL is switched on because SQLite gives
    // the -wal and -shm files the permissions of the database.
    if (mode == Mode::Serve)
        ::chmod((m_dataDir / "server.db").c_str(), 0600);
    // Set before the statements below, which may meet a lock held by another process and then wait
    // up to five seconds.
    m_db.setBusyTimeout(5000);
    // WAL mode is recorded in the database file, so an attaching command gets it without asking.
    if (mode == Mode::Serve)
        m_db.exec("PRAGMA journal_mode=WAL");
    m_db.exec("PRAGMA synchronous=NORMAL");
    // SQLite leaves this off for a new connection by default; without it the ON DELETE CASCADE of
    // clerks and mail_codes would do nothing.
    m_db.exec("PRAGMA foreign_keys=ON");
    createSchema(mode);
}

std::int64_t Storage::now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Storage::loadOrCreateKey(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL: two servers starting on one directory never end up with two keys.
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string key = crypto::randomBytes(kKeyBytes);
            // The sync comes before the key is first used: clerk tokens sealed with a key that a
            // power cut then lost could not be opened again.
            const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
            ::close(fd);
            if (!written)
                throw fileError("cannot write", file);
            return key;
        }
        // EEXIST means another process created the file between the two opens, so its key is read
        // instead.
        if (errno != EEXIST)
            throw fileError("cannot create", file);
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        throw fileError("cannot read", file);
    // One spare byte shows up a file that is too long: 40 bytes on disk read as 33, not 32, and
    // are refused.
    std::string key(kKeyBytes + 1, '\0');
    const ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(kKeyBytes))
        throw std::runtime_error(file.string() + " is not a 32-byte key");
    key.resize(kKeyBytes);
    return key;
}

void Storage::createSchema(Mode mode)
{
    const int version = m_db.execAndGet("PRAGMA user_version").getInt();
    if (version == kSchemaVersion)
        return;
    if (version != 0 || mode == Mode::Attach)
        throw std::runtime_error("server.db has schema version " + std::to_string(version) + ", expected "
                                 + std::to_string(kSchemaVersion));
    // Tables and version number commit together. If the process dies halfway, the file still
    // reports version 0 and the next start begins afresh.
    SQLite::Transaction transaction(m_db);
    // Tokens are kept as the hex SHA-256 of the token; a NULL token_hash means signed out.
    m_db.exec(R"sql(
CREATE TABLE managers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_name TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL,
  shop_name TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  security_hash TEXT NOT NULL,
  register_time INTEGER NOT NULL,
  last_login_time INTEGER NOT NULL DEFAULT 0,
  is_forbidden INTEGER NOT NULL DEFAULT 0,
  register_device TEXT NOT NULL DEFAULT '',
  token_hash TEXT UNIQUE,
  token_time INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX managers_by_device ON managers(register_device);

-- token_sealed: the clerk's token under AES-256-GCM with the server key,
-- because the manager shows it to the clerk again later.
CREATE TABLE clerks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  manager_id INTEGER NOT NULL REFERENCES managers(id) ON DELETE CASCADE,
  user_name TEXT NOT NULL,
  power_level TEXT NOT NULL DEFAULT 'I级',
  warehouse_level TEXT NOT NULL DEFAULT '',
  create_time INTEGER NOT NULL,
  last_login_time INTEGER NOT NULL DEFAULT 0,
  token_hash TEXT UNIQUE,
  token_sealed BLOB,
  token_time INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX clerks_by_manager ON clerks(manager_id);

-- One live e-mail code per account; only an HMAC of the code is kept.
CREATE TABLE mail_codes (
  manager_id INTEGER PRIMARY KEY REFERENCES managers(id) ON DELETE CASCADE,
  code_hash BLOB NOT NULL,
  sent_time INTEGER NOT NULL,
  expire_time INTEGER NOT NULL,
  failed_attempts INTEGER NOT NULL DEFAULT 0,
  spent INTEGER NOT NULL DEFAULT 0
);

-- Sign-in and security-answer attempts, by account name and by client address.
CREATE TABLE attempts (
  kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  at_time INTEGER NOT NULL
);
CREATE INDEX attempts_lookup ON attempts(kind, subject, at_time);

-- Uploaded shop databases and icon packs; the highest version is the current one.
CREATE TABLE sync_copies (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  manager_id INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('data', 'icon')),
  version INTEGER NOT NULL,
  download_path TEXT NOT NULL UNIQUE,
  upload_time INTEGER NOT NULL,
  UNIQUE (manager_id, kind, version)
);

CREATE TABLE archives (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  manager_id INTEGER NOT NULL,
  version_index INTEGER NOT NULL,
  download_path TEXT NOT NULL UNIQUE,
  upload_time INTEGER NOT NULL,
  UNIQUE (manager_id, version_index)
);

CREATE TABLE hd_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  manager_id INTEGER NOT NULL,
  goods_name TEXT NOT NULL,
  image_url TEXT NOT NULL,
  img_index INTEGER NOT NULL DEFAULT 0,
  is_forbidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX hd_images_by_manager ON hd_images(manager_id);
)sql");
    m_db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
    transaction.commit();
}
