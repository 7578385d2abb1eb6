#pragma once

#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Db {
class Query;
class Transaction;
}

// Owns "FMDB.db" in the support directory: its creation, schema, the one
// shared connection, the change marker "FMDB.dirty" and the archive list.
class LocalDatabase {
public:
    static inline const QString kDatabaseFileName = QStringLiteral("FMDB.db");
    static inline const QString kDirtyFileName = QStringLiteral("FMDB.dirty");

    // A read-only instance never creates, changes or marks the file: it is a
    // second connection for reads off the UI thread, beside the one writer.
    enum class Access { ReadWrite, ReadOnly };
    // How long a connection waits for another connection's lock before failing.
    static constexpr int kBusyTimeoutMs = 5000;

    explicit LocalDatabase(QString supportDirectory, Access access = Access::ReadWrite);
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    const QString& supportDirectory() const { return m_supportDirectory; }
    QString databasePath() const;
    // Points a read-only instance at a database file of any name (a copy the
    // user names on the command line) instead of "FMDB.db" in the directory.
    void setDatabaseFile(QString path) { m_databaseFile = std::move(path); }

    // The shared connection; opens (and if needed creates) the file on first use.
    SQLite::Database& open();
    bool isOpen() const { return m_connection != nullptr; }
    // Closes the connection; the next open() opens the file at the path afresh.
    void close();
    // A statement of the shared connection prepared once and kept while the
    // connection stays open, for reads that run the same text over and over
    // (record pages): it comes back reset and unbound. The caller resets it when
    // done, or it holds its read lock, and never holds two of one text at once.
    Db::Query& cachedQuery(const std::string& sql);

    // Writes the marker and tells the listener; throws when the marker cannot be written.
    void markDirtyForUpload();
    // Writes the marker, commits `transaction`, then tells the listener. A
    // marker that cannot be written throws before the commit, so the change is
    // rolled back rather than kept unmarked.
    void commitChange(Db::Transaction& transaction);
    bool isDirty() const;
    void clearDirty();
    // The marker's content (a time with microseconds), empty when there is none.
    QString dirtyMarker() const;
    // Removes the marker only when it still holds `marker`: a change marked
    // since then keeps its mark.
    bool clearDirtyIf(const QString& marker);
    // A consistent copy of the database taken through SQLite's online backup,
    // whatever the connection is doing; the copy is written durably.
    void backupTo(const QString& path);
    // Closes the connection and moves "FMDB.db" to `newPath` in the support
    // directory; the next open() starts an empty database. The change marker goes too.
    void setAside(const QString& newPath);
    void setOnMarkedDirty(std::function<void()> callback) { m_onMarkedDirty = std::move(callback); }
    // Rises with every committed change, so a screen can tell whether what it
    // shows was read before a change made elsewhere.
    quint64 changeCount() const { return m_changeCount; }

    // The given time, or one millisecond after the last one handed out when it
    // is not later: record times of one database never repeat, so the batch ids
    // built from them stay unique whichever repository books.
    qint64 nextStampMilliseconds(qint64 milliseconds);

    // Archive databases, highest number first; cached until dropArchiveCache().
    QStringList ensureArchivePaths();
    void dropArchiveCache() { m_archivePaths.reset(); }
    // ensureArchivePaths(), after making the indexes of each archive that this
    // instance has not seen at its present size and time (ensureArchiveIndexes).
    // Archives from before the indexes existed get them on their first read.
    QStringList indexedArchivePaths();
    // How many rows of an archive a page filter (`key`) matched, kept while the
    // file keeps the size and time indexedArchivePaths() saw: archives are never
    // written, so a deep page passes a whole archive without counting it again.
    std::optional<qint64> archiveRowCount(const QString& path, const std::string& key) const;
    void rememberArchiveRowCount(const QString& path, const std::string& key, qint64 rows);

    // Makes the record indexes of archiveIndexes() that an archive file lacks,
    // for the tables it holds, in one transaction. Archives are only ever read,
    // so this happens once, when one is installed or first read. Never throws:
    // a file that cannot take them (write-protected, damaged, busy) stays as it
    // is, with a warning, and its records are read without them.
    static bool ensureArchiveIndexes(const QString& path);

    // Installs a downloaded database file in place of "FMDB.db". The file is
    // checked first and the old database comes back if the new one fails to
    // open, so the shop's data is never left half-copied. Throws on failure;
    // the previous database then stays in use.
    void replaceWithDownloadedDatabase(const QString& downloadedFile);

    // Makes the indexes of indexStatements() in a database file that is not open
    // here (a downloaded team copy before it is installed): work for a worker
    // thread, seconds on a large shop. Never throws; what fails is logged.
    static void ensureIndexesIn(const QString& path);
    // Takes the record indexes (recordIndexNames()) out of a copy of the
    // database made for the upload, zeroing their pages: they would add a
    // quarter to the zip, and a device makes them again after a download.
    // Throws when the copy cannot be changed; it is then as it was.
    static void dropRecordIndexes(const QString& copyPath);

    // Whether the file is an SQLite database that passes a quick integrity check.
    static bool isValidDatabaseFile(const QString& path, QString* reason = nullptr);

    // Creates the database file when missing or empty and returns its path.
    QString _ensureDatabaseFile();
    // Runs all schema statements in one transaction; on error rolls back and,
    // when asked, rethrows the first error.
    static void _ensureSchema(SQLite::Database& db, bool throwOnError = false);
    // Creates the indexes of indexStatements() that are missing; one that cannot
    // be made is skipped, since reads only get slower without it.
    static void _ensureIndexes(SQLite::Database& db);

private:
    void writeDirtyMarker();
    void announceChange();
    void removeStaleMarkerFiles();
    void _createEmptyDatabase(const QString& path);
    std::unique_ptr<SQLite::Database> openConnection();

    QString m_supportDirectory;
    QString m_databaseFile;
    Access m_access = Access::ReadWrite;
    std::unique_ptr<SQLite::Database> m_connection;
    // After the connection: destroyed, and so finalized, before it closes.
    std::map<std::string, std::unique_ptr<Db::Query>> m_statements;
    std::optional<QStringList> m_archivePaths;
    struct ArchiveState {
        std::pair<qint64, qint64> stamp; // size and modification time
        std::map<std::string, qint64> rowCounts;
    };
    // The archives whose indexes were seen to, as they were then.
    std::map<QString, ArchiveState> m_archives;
    std::function<void()> m_onMarkedDirty;
    quint64 m_changeCount = 0;
    qint64 m_lastStampMs = 0;
};
