#include "database/local_database.h"

#include "database/db_helpers.h"
#include "database/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcDatabase, "stockmere.database")

namespace {

constexpr qint64 kMinimumDatabaseSize = 512; // the smallest page size SQLite writes

void syncFile(QFile& file)
{
    file.flush();
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
}

void syncDirectory(const QString& directory)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(directory);
#endif
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Leftover journal, WAL or shared-memory files would be applied to whatever
// file sits at the path next, so they go before a new file takes its place.
void removeSideFiles(const QString& databasePath)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(databasePath + QLatin1String(suffix));
}

void copyFileDurably(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read downloaded database: " + in.errorString().toStdString());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write database copy: " + out.errorString().toStdString());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            throw std::runtime_error("cannot read downloaded database: " + in.errorString().toStdString());
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read)
            throw std::runtime_error("cannot write database copy: " + out.errorString().toStdString());
    }
    syncFile(out);
    if (out.error() != QFileDevice::NoError)
        throw std::runtime_error("cannot write database copy: " + out.errorString().toStdString());
    out.close();
}

// Keeps the current file under a second name without copying its bytes where
// the file system allows a hard link.
bool keepAside(const QString& path, const QString& asidePath)
{
    QFile::remove(asidePath);
    std::error_code error;
    std::filesystem::create_hard_link(fsPath(path), fsPath(asidePath), error);
    if (!error)
        return true;
    return QFile::copy(path, asidePath);
}

} // namespace

LocalDatabase::LocalDatabase(QString supportDirectory, Access access)
    : m_supportDirectory(std::move(supportDirectory)), m_access(access)
{
}

LocalDatabase::~LocalDatabase() = default;

QString LocalDatabase::databasePath() const
{
    if (!m_databaseFile.isEmpty())
        return m_databaseFile;
    return m_supportDirectory + QLatin1Char('/') + kDatabaseFileName;
}

SQLite::Database& LocalDatabase::open()
{
    if (!m_connection)
        m_connection = openConnection();
    return *m_connection;
}

void LocalDatabase::close()
{
    m_statements.clear();
    m_connection.reset();
}

Db::Query& LocalDatabase::cachedQuery(const std::string& sql)
{
    SQLite::Database& db = open();
    std::unique_ptr<Db::Query>& kept = m_statements[sql];
    if (!kept) {
        // Filters vary (kinds, names): a bounded few are kept.
        constexpr std::size_t kMostStatements = 32;
        if (m_statements.size() > kMostStatements) {
            m_statements.clear();
            return *(m_statements[sql] = std::make_unique<Db::Query>(db, sql));
        }
        kept = std::make_unique<Db::Query>(db, sql);
    }
    kept->reset();
    return *kept;
}

std::unique_ptr<SQLite::Database> LocalDatabase::openConnection()
{
    if (m_access == Access::ReadOnly) {
        auto db = std::make_unique<SQLite::Database>(databasePath().toStdString(), SQLite::OPEN_READONLY,
                                                     kBusyTimeoutMs);
        // Readers mostly scan once per answer: a small cache each keeps the
        // process's private memory down; the writer keeps the large one.
        db->exec("PRAGMA cache_size=-8192");
        return db;
    }
    const QString path = _ensureDatabaseFile();
    removeStaleMarkerFiles();
    // Readers on other threads hold the file briefly; a commit waits for them.
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE, kBusyTimeoutMs);
    // A busy shop's goods table is several MB and every stock lookup reads all of
    // it (the lookups order by the sort number); keep it in the page cache.
    db->exec("PRAGMA cache_size=-32768");
    _ensureSchema(*db, false);
    _ensureIndexes(*db);
    return db;
}

qint64 LocalDatabase::nextStampMilliseconds(qint64 milliseconds)
{
    if (milliseconds <= m_lastStampMs)
        milliseconds = m_lastStampMs + 1;
    m_lastStampMs = milliseconds;
    return milliseconds;
}

QString LocalDatabase::_ensureDatabaseFile()
{
    QDir().mkpath(m_supportDirectory);
    const QString path = databasePath();
    const QFileInfo info(path);
    if (!info.exists() || info.size() < 1)
        _createEmptyDatabase(path);
    return path;
}

void LocalDatabase::_createEmptyDatabase(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA journal_mode=DELETE;");
    _ensureSchema(db, true);
}

void LocalDatabase::_ensureSchema(SQLite::Database& db, bool throwOnError)
{
    try {
        db.exec("BEGIN;");
        for (const std::string& statement : schemaStatements())
            db.exec(statement);
        db.exec("COMMIT;");
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "schema statements failed:" << error.what();
        try {
            db.exec("ROLLBACK;");
        } catch (const std::exception&) {
        }
        if (throwOnError)
            throw;
    }
}

void LocalDatabase::_ensureIndexes(SQLite::Database& db)
{
    try {
        // One transaction: a new file gets all of them in one commit.
        db.exec("BEGIN;");
        for (const std::string& statement : indexStatements()) {
            try {
                db.exec(statement);
            } catch (const std::exception& error) {
                // An older file's goods table may lack the column.
                qCWarning(lcDatabase) << "index statement failed:" << error.what();
            }
        }
        db.exec("COMMIT;");
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "index statements failed:" << error.what();
        try {
            db.exec("ROLLBACK;");
        } catch (const std::exception&) {
        }
    }
}

void LocalDatabase::writeDirtyMarker()
{
    if (m_access == Access::ReadOnly)
        throw std::logic_error("a read-only database connection cannot record a change");
    if (!QDir().mkpath(m_supportDirectory))
        throw std::runtime_error("cannot create the support directory for the change marker");
    QSaveFile marker(m_supportDirectory + QLatin1Char('/') + kDirtyFileName);
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the change marker: " + marker.errorString().toStdString());
    // Microseconds keep each marker distinct from the previous one.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss."))
        + QStringLiteral("%1").arg(micros % 1000000, 6, 10, QLatin1Char('0'));
    marker.write(stamp.toUtf8());
    if (!marker.commit())
        throw std::runtime_error("cannot write the change marker: " + marker.errorString().toStdString());
}

void LocalDatabase::announceChange()
{
    ++m_changeCount;
    if (m_onMarkedDirty)
        m_onMarkedDirty();
}

void LocalDatabase::markDirtyForUpload()
{
    writeDirtyMarker();
    announceChange();
}

void LocalDatabase::commitChange(Db::Transaction& transaction)
{
    // A step of a larger change (one line of a sale): the outermost commit
    // writes the marker and announces, once, for all of it.
    if (!transaction.outermost()) {
        transaction.commit();
        return;
    }
    // The marker goes first: a crash after the commit must still find it, or the
    // next team copy would replace the change without keeping it aside. A marker
    // without a change costs one upload; a failed marker aborts the change.
    writeDirtyMarker();
    transaction.commit();
    announceChange();
}

void LocalDatabase::removeStaleMarkerFiles()
{
    // QSaveFile writes "FMDB.dirty.XXXXXX" first; a process killed in between leaves it.
    static const QRegularExpression pattern(QStringLiteral("^FMDB\\.dirty\\.[A-Za-z0-9]{6}$"));
    const QDir dir(m_supportDirectory);
    for (const QString& name : dir.entryList({QStringLiteral("FMDB.dirty.*")}, QDir::Files | QDir::Hidden)) {
        if (pattern.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

bool LocalDatabase::isDirty() const
{
    return QFileInfo::exists(m_supportDirectory + QLatin1Char('/') + kDirtyFileName);
}

void LocalDatabase::clearDirty()
{
    QFile::remove(m_supportDirectory + QLatin1Char('/') + kDirtyFileName);
}

QString LocalDatabase::dirtyMarker() const
{
    QFile marker(m_supportDirectory + QLatin1Char('/') + kDirtyFileName);
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    const QString content = QString::fromUtf8(marker.readAll()).trimmed();
    // An existing marker always reads as something, even an empty file.
    return content.isEmpty() ? QStringLiteral("-") : content;
}

bool LocalDatabase::clearDirtyIf(const QString& marker)
{
    if (marker.isEmpty() || dirtyMarker() != marker)
        return false;
    clearDirty();
    return true;
}

void LocalDatabase::backupTo(const QString& path)
{
    SQLite::Database& source = open();
    QFile::remove(path);
    {
        SQLite::Database copy(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Backup backup(copy, source);
        backup.executeStep(); // all pages in one step: a snapshot of one moment
    }
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void LocalDatabase::setAside(const QString& newPath)
{
    close();
    m_archivePaths.reset();
    const QString target = databasePath();
    if (QFileInfo::exists(target)) {
        std::error_code error;
        std::filesystem::rename(fsPath(target), fsPath(newPath), error);
        if (error)
            throw std::runtime_error("cannot set the database aside: " + error.message());
        removeSideFiles(target);
        syncDirectory(m_supportDirectory);
    }
    clearDirty();
}

QStringList LocalDatabase::ensureArchivePaths()
{
    if (m_archivePaths)
        return *m_archivePaths;
    static const QRegularExpression pattern(QStringLiteral("^fmdb_archive_(\\d+)\\.db$"));
    std::map<qulonglong, QString, std::greater<>> byNumber;
    const QDir dir(m_supportDirectory);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile())
            continue;
        const auto match = pattern.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qulonglong number = match.captured(1).toULongLong(&ok);
        if (!ok)
            continue;
        byNumber[number] = entry.absoluteFilePath();
    }
    QStringList paths;
    for (const auto& [number, path] : byNumber)
        paths.append(path);
    m_archivePaths = paths;
    return paths;
}

namespace {

std::pair<qint64, qint64> fileStamp(const QString& path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// Filters a user types pile up; a few dozen per archive is plenty.
constexpr std::size_t kMostRowCounts = 64;

} // namespace

QStringList LocalDatabase::indexedArchivePaths()
{
    const QStringList paths = ensureArchivePaths();
    for (const QString& path : paths) {
        const auto seen = m_archives.find(path);
        if (seen != m_archives.end() && seen->second.stamp == fileStamp(path))
            continue;
        ensureArchiveIndexes(path);
        // Tried once per state of the file, made or not: a file that cannot take
        // them is not tried, and warned about, on every read.
        m_archives[path] = ArchiveState{fileStamp(path), {}};
    }
    return paths;
}

std::optional<qint64> LocalDatabase::archiveRowCount(const QString& path, const std::string& key) const
{
    const auto state = m_archives.find(path);
    if (state == m_archives.end() || state->second.stamp != fileStamp(path))
        return std::nullopt;
    const auto rows = state->second.rowCounts.find(key);
    if (rows == state->second.rowCounts.end())
        return std::nullopt;
    return rows->second;
}

void LocalDatabase::rememberArchiveRowCount(const QString& path, const std::string& key, qint64 rows)
{
    const auto state = m_archives.find(path);
    if (state == m_archives.end() || state->second.stamp != fileStamp(path))
        return;
    if (state->second.rowCounts.size() >= kMostRowCounts)
        state->second.rowCounts.clear();
    state->second.rowCounts[key] = rows;
}

bool LocalDatabase::ensureArchiveIndexes(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    try {
        // A look first that writes nothing: an archive that has its indexes is
        // fine whether or not it could take writes.
        std::vector<const ArchiveIndex*> missing;
        {
            SQLite::Database db(file, SQLite::OPEN_READONLY, kBusyTimeoutMs);
            // SQLite opens lazily: reading the schema tells a damaged file at once.
            db.exec("select count(*) from sqlite_master");
            for (const ArchiveIndex& index : archiveIndexes()) {
                if (!Db::tableExists(db, index.table))
                    continue;
                SQLite::Statement found(db, "select 1 from sqlite_master where type = 'index' and name = ?");
                found.bind(1, index.name);
                if (!found.executeStep())
                    missing.push_back(&index);
            }
        }
        if (missing.empty())
            return true;
        SQLite::Database db(file, SQLite::OPEN_READWRITE, kBusyTimeoutMs);
        // Room for a whole index: building it then spills no pages before the
        // commit, which would lock readers of the archive out until the end.
        db.exec("PRAGMA cache_size=-65536");
        // Immediate: a second builder waits here instead of failing at its commit.
        db.exec("BEGIN IMMEDIATE");
        for (const ArchiveIndex* index : missing)
            db.exec(index->statement);
        db.exec("COMMIT");
        return true;
    } catch (const std::exception& error) {
        // Closing the connection rolls back whatever was begun.
        qCWarning(lcDatabase) << "archive indexes not made, its records are read without them:" << path
                              << error.what();
        return false;
    }
}

void LocalDatabase::ensureIndexesIn(const QString& path)
{
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE, kBusyTimeoutMs);
        // Room for a whole index, so building one does not spill pages to the file twice.
        db.exec("PRAGMA cache_size=-65536");
        _ensureIndexes(db);
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "indexes not made in" << path << error.what();
    }
}

void LocalDatabase::dropRecordIndexes(const QString& copyPath)
{
    SQLite::Database db(QFile::encodeName(copyPath).toStdString(), SQLite::OPEN_READWRITE);
    // A copy that is zipped and deleted: no sync. The pages of a dropped index
    // are zeroed, not just listed as free, or the zip would still carry them.
    db.exec("PRAGMA synchronous=OFF");
    db.exec("PRAGMA secure_delete=ON");
    db.exec("BEGIN");
    for (const std::string& name : recordIndexNames())
        db.exec("DROP INDEX IF EXISTS \"" + name + "\"");
    db.exec("COMMIT");
}

bool LocalDatabase::isValidDatabaseFile(const QString& path, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read file"));
    if (file.size() < kMinimumDatabaseSize)
        return fail(QStringLiteral("file too small for a database"));
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return fail(QStringLiteral("not an SQLite database"));
    file.close();
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement check(db, "PRAGMA quick_check");
        if (!check.executeStep() || check.getColumn(0).getString() != "ok")
            return fail(QStringLiteral("database fails its integrity check"));
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }
    return true;
}

void LocalDatabase::replaceWithDownloadedDatabase(const QString& downloadedFile)
{
    QString reason;
    if (!isValidDatabaseFile(downloadedFile, &reason))
        throw std::runtime_error("downloaded database rejected: " + reason.toStdString());

    QDir().mkpath(m_supportDirectory);
    const QString target = databasePath();
    const QString incoming = target + QStringLiteral(".incoming");
    const QString previous = target + QStringLiteral(".previous");

    close();

    auto reopenCurrent = [this] {
        try {
            open();
        } catch (const std::exception& error) {
            qCWarning(lcDatabase) << "cannot reopen database:" << error.what();
        }
    };

    try {
        copyFileDurably(downloadedFile, incoming);
    } catch (...) {
        QFile::remove(incoming);
        reopenCurrent();
        throw;
    }

    const bool hadPrevious = QFileInfo::exists(target);
    if (hadPrevious && !keepAside(target, previous)) {
        QFile::remove(incoming);
        reopenCurrent();
        throw std::runtime_error("cannot keep the current database aside");
    }

    removeSideFiles(target);
    std::error_code renameError;
    std::filesystem::rename(fsPath(incoming), fsPath(target), renameError);
    if (renameError) {
        QFile::remove(incoming);
        if (hadPrevious)
            QFile::remove(previous);
        reopenCurrent();
        throw std::runtime_error("cannot install downloaded database: " + renameError.message());
    }
    syncDirectory(m_supportDirectory);

    try {
        auto db = openConnection();
        SQLite::Statement probe(*db, "SELECT count(*) FROM sqlite_master");
        probe.executeStep();
        m_connection = std::move(db);
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "downloaded database does not open, restoring previous:" << error.what();
        close();
        removeSideFiles(target);
        if (hadPrevious) {
            std::error_code restoreError;
            std::filesystem::rename(fsPath(previous), fsPath(target), restoreError);
            syncDirectory(m_supportDirectory);
        } else {
            QFile::remove(target);
        }
        reopenCurrent();
        throw;
    }
    if (hadPrevious)
        QFile::remove(previous);
}
