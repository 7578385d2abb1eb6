#pragma once

#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <optional>

namespace Db {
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

    // The shared connection; opens (and if needed creates) the file on first use.
    SQLite::Database& open();
    bool isOpen() const { return m_connection != nullptr; }
    // Closes the connection; the next open() opens the file at the path afresh.
    void close() { m_connection.reset(); }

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

    // The given time, or one millisecond after the last one handed out when it
    // is not later: record times of one database never repeat, so the batch ids
    // built from them stay unique whichever repository books.
    qint64 nextStampMilliseconds(qint64 milliseconds);

    // Archive databases, highest number first; cached until dropArchiveCache().
    QStringList ensureArchivePaths();
    void dropArchiveCache() { m_archivePaths.reset(); }

    // Installs a downloaded database file in place of "FMDB.db". The file is
    // checked first and the old database comes back if the new one fails to
    // open, so the shop's data is never left half-copied. Throws on failure;
    // the previous database then stays in use.
    void replaceWithDownloadedDatabase(const QString& downloadedFile);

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
    Access m_access = Access::ReadWrite;
    std::unique_ptr<SQLite::Database> m_connection;
    std::optional<QStringList> m_archivePaths;
    std::function<void()> m_onMarkedDirty;
    qint64 m_lastStampMs = 0;
};
