#include "sync/data_sync_service.h"

#include "sync/archive_db_model.h"
#include "sync/zip_service.h"
#include "storage/json_file_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSaveFile>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcSync, "stockmere.sync")

using nlohmann::ordered_json;

namespace {

// Only names the archive scan reads; anything else (e.g. one ending "FMDB.zip")
// could land on a file the application relies on.
const QRegularExpression kArchiveName(QStringLiteral("^fmdb_archive_\\d+\\.db$"));

void removeTree(const QString& path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void emptyDirectory(const QString& path)
{
    removeTree(path);
    QDir().mkpath(path);
}

bool isValidSqlite(const QString& path)
{
    return QFileInfo(path).size() >= 512 && LocalDatabase::isValidDatabaseFile(path);
}

// A file name part made only of safe characters.
QString fileSafe(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    }
    return out.isEmpty() ? QStringLiteral("unknown") : out;
}

// `base` + suffix that does not exist yet in `directory`.
QString freeName(const QString& directory, const QString& stem, const QString& extension)
{
    QString name = stem + extension;
    for (int i = 2; QFileInfo::exists(QDir(directory).filePath(name)); ++i)
        name = stem + QStringLiteral("-%1").arg(i) + extension;
    return QDir(directory).filePath(name);
}

QString fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// A small file of this user only, replaced whole.
void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    file.commit();
}

} // namespace

DataSyncService::DataSyncService(LocalDatabase& database, ApiClient& api, DownloadService& downloads,
                                 const ServiceHosts& hosts, IconStore& icons, QObject* parent)
    : QObject(parent), m_database(database), m_api(api), m_downloads(downloads), m_hosts(hosts), m_icons(icons),
      m_databaseRecord(database.supportDirectory(), kDatabaseRecordFile),
      m_iconRecord(database.supportDirectory(), kIconRecordFile)
{
    m_uploadTimer.setSingleShot(true);
    m_uploadTimer.setInterval(kDebounceMs);
    connect(&m_uploadTimer, &QTimer::timeout, this, [this] { uploadIfDirty(m_pendingManagerId); });
    m_overlayTimer.setSingleShot(true);
    m_overlayTimer.setInterval(kOverlayMs);
    connect(&m_overlayTimer, &QTimer::timeout, this, [this] {
        if (m_isUploading) {
            m_isUploading = false;
            emit changed();
        }
    });
}

QString DataSyncService::workPath(const QString& name) const
{
    return m_work.filePath(name);
}

QString DataSyncService::buildDownloadUrl(const ServiceHosts& hosts, const QString& path)
{
    if (path.isEmpty())
        return {};
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return path;
    if (path.contains(QLatin1String("hzt_db_files/team_management2/")))
        return hosts.globalFileHost() + path;
    if (path.contains(QLatin1String("hzt_db_files/team_management/")))
        return hosts.fileHost() + path;
    return hosts.webHost() + path;
}

void DataSyncService::bumpGeneration()
{
    ++m_generation;
    emit changed();
}

void DataSyncService::announceDatabaseReplaced()
{
    QFile::remove(QDir(m_database.supportDirectory()).filePath(kUploadedFile));
    emit databaseReplaced();
    bumpGeneration();
}

void DataSyncService::setUploadingUi(bool on)
{
    m_overlayTimer.stop();
    if (on)
        m_overlayTimer.start();
    if (on != m_isUploading) {
        m_isUploading = on;
        emit changed();
    }
}

void DataSyncService::scheduleAutoUpload(const QString& managerId)
{
    if (managerId.isEmpty())
        return;
    m_pendingManagerId = managerId;
    m_uploadTimer.start();
}

void DataSyncService::dispose()
{
    m_uploadTimer.stop();
    m_overlayTimer.stop();
}

QCoro::Task<DownloadService::UploadResult> DataSyncService::uploadLocked(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    const quint64 session = m_session;
    setUploadingUi(true);
    const QString snapshot = workPath(QStringLiteral("upload-snapshot.db"));
    const QString zip = QDir(m_database.supportDirectory()).filePath(QStringLiteral("FMDB.zip"));
    DownloadService::UploadResult result;
    try {
        m_database._ensureDatabaseFile();
        // A consistent copy: writes that land while the zip is made do not tear it.
        m_database.backupTo(snapshot);
        // Named, not temporaries: GCC 12 ends a temporary's life at the suspension inside co_await.
        // The digest of what is sent is taken on the worker too: a large shop's file
        // takes a while to read.
        QFuture<std::optional<QString>> zipping = QtConcurrent::run([snapshot, zip]() -> std::optional<QString> {
            try {
                // The record indexes would add a quarter to every upload; each
                // device makes them again after a download. A copy they cannot
                // leave goes up with them.
                try {
                    LocalDatabase::dropRecordIndexes(snapshot);
                } catch (const std::exception& error) {
                    qCWarning(lcSync) << "the copy keeps its record indexes:" << error.what();
                }
                ZipService::zipSingleFile(snapshot, zip);
                return fileDigest(snapshot);
            } catch (const std::exception& error) {
                qCWarning(lcSync) << error.what();
                return std::nullopt;
            }
        });
        const std::optional<QString> digest = co_await zipping;
        if (!self)
            co_return DownloadService::UploadResult{};
        if (digest && session == m_session) {
            // Noted before sending: if the answer is lost, the copy on the server is still known as ours.
            const ordered_json sent{{"manager_id", managerId.toStdString()}, {"sha256", digest->toStdString()}};
            writePrivateFile(QDir(m_database.supportDirectory()).filePath(kUploadedFile),
                             QByteArray::fromStdString(sent.dump()));
            // The team version this database was built on; "0": the server had none.
            const DbDataModel& seen = m_databaseRecord.record();
            const QString base = seen.manager_id == managerId && !seen.version_token.isEmpty() ? seen.version_token
                                                                                              : QStringLiteral("0");
            const QString url = m_api.baseUrl() + QStringLiteral("/UploadFilesHztData");
            result = co_await m_downloads.uploadDatabase(url, managerId, zip, base);
            if (!self)
                co_return DownloadService::UploadResult{};
            // An answer for an account that is no longer signed in changes nothing here.
            if (session != m_session)
                result = DownloadService::UploadResult{};
        }
        if (result.record && !result.record->version_token.isEmpty()) {
            m_databaseRecord.save(*result.record);
            setDatabaseOwner(managerId);
        }
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "upload failed:" << error.what();
        result = DownloadService::UploadResult{};
    }
    QFile::remove(snapshot);
    QFile::remove(zip);
    setUploadingUi(false);
    co_return result;
}

QCoro::Task<std::optional<DbDataModel>> DataSyncService::uploadIfDirty(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    if (managerId.isEmpty() || m_checking || m_uploading || !m_database.isDirty())
        co_return std::nullopt;
    // A device that has not seen the team's copy since signing in would upload over
    // it (a new device, an account just switched): the check comes first, and
    // schedules this upload again when it ends.
    if (!hasCheckedFor(managerId)) {
        qCInfo(lcSync) << "upload waits for a check of the team copy";
        co_return std::nullopt;
    }
    m_uploading = true;
    const QString marker = m_database.dirtyMarker();
    const DownloadService::UploadResult result = co_await uploadLocked(managerId);
    if (!self)
        co_return std::nullopt;
    if (result.record) {
        m_database.clearDirtyIf(marker);
        emit uploaded();
    }
    m_uploading = false;
    if (result.stale) {
        // Another device (or an archive run) published a newer copy: this upload would
        // have erased it. The team copy comes in; these changes are kept beside it.
        const DbSyncResult installed = co_await checkAndSyncDatabase(managerId);
        if (self && installed == DbSyncResult::Updated)
            bumpGeneration();
        co_return std::nullopt;
    }
    // A change marked during the upload goes up with the next one.
    if (result.record && m_database.isDirty())
        scheduleAutoUpload(managerId);
    co_return result.record;
}

QCoro::Task<DbSyncResult> DataSyncService::checkAndSyncDatabase(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    // An install must never overtake an upload in flight; the upload's end reschedules.
    if (managerId.isEmpty() || m_checking || m_uploading)
        co_return DbSyncResult::Skipped;
    m_checking = true;
    const quint64 session = m_session;
    DbSyncResult result = DbSyncResult::Skipped;
    try {
        const ApiParams params{{QStringLiteral("manager_id"), managerId}, {QStringLiteral("type"), QStringLiteral("data")}};
        const ApiResponse response = co_await m_api.get(QStringLiteral("CheckHztData"), params);
        if (!self)
            co_return DbSyncResult::Skipped;
        if (session != m_session) {
            // Asked for an account that has signed out since: its answer is dropped.
        } else if (response.isSuccess() && response.data.is_array()) {
            if (response.data.empty()) {
                // The server has no copy yet: this device's database becomes the team's.
                m_checkedManager = managerId;
                m_uploading = true;
                const QString marker = m_database.dirtyMarker();
                const DownloadService::UploadResult upload = co_await uploadLocked(managerId);
                if (!self)
                    co_return DbSyncResult::Skipped;
                if (upload.record)
                    m_database.clearDirtyIf(marker);
                m_uploading = false;
                result = upload.record ? DbSyncResult::Uploaded : DbSyncResult::Skipped;
            } else if (response.data.front().is_object()) {
                const DbDataModel server = DbDataModel::fromJson(response.data.front());
                if (m_databaseRecord.isSameVersion(server.manager_id, server.version_token)) {
                    m_checkedManager = managerId;
                    setDatabaseOwner(managerId);
                    result = DbSyncResult::UpToDate;
                } else {
                    const Install installed = co_await downloadAndInstallMainDb(
                        buildDownloadUrl(m_hosts, server.download_path), managerId, session);
                    if (!self)
                        co_return DbSyncResult::Skipped;
                    switch (installed) {
                    case Install::Installed:
                    case Install::OwnCopy:
                        m_databaseRecord.save(server);
                        m_checkedManager = managerId;
                        setDatabaseOwner(managerId);
                        result = installed == Install::Installed ? DbSyncResult::Updated : DbSyncResult::UpToDate;
                        break;
                    case Install::Failed:
                        m_databaseRecord.minusVersionToken();
                        result = DbSyncResult::Failed;
                        break;
                    case Install::Dropped:
                        result = DbSyncResult::Skipped;
                        break;
                    }
                }
            }
        }
        // Anything else (not a list, not a success) is not "no copy yet": nothing is uploaded.
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "check failed:" << error.what();
        result = DbSyncResult::Skipped;
    }
    m_uploading = false;
    m_checking = false;
    // Uploads skipped while the check ran go up now.
    if (session == m_session && m_database.isDirty())
        scheduleAutoUpload(managerId);
    co_return result;
}

QCoro::Task<DataSyncService::Install> DataSyncService::downloadAndInstallMainDb(QString url, QString managerId,
                                                                                quint64 session)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    const QString zip = workPath(QStringLiteral("FMDB.zip"));
    const QString unpacked = workPath(QStringLiteral("hztData"));
    Install installed = Install::Failed;
    try {
        if (url.isEmpty())
            throw std::runtime_error("no address for the team copy");
        const bool downloaded = co_await m_downloads.download(url, zip);
        if (!self)
            co_return Install::Dropped;
        if (session != m_session) {
            // Another account signed in meanwhile: this copy is not theirs.
            QFile::remove(zip);
            co_return Install::Dropped;
        }
        if (!downloaded)
            throw std::runtime_error("download failed");
        emptyDirectory(unpacked);
        // Only the root FMDB.db: the one entry the server checked.
        const auto file = ZipService::unzipRootFile(zip, unpacked, LocalDatabase::kDatabaseFileName, m_unpackLimits);
        if (!file || !isValidSqlite(*file))
            throw std::runtime_error("the downloaded copy is not a database");
        const ordered_json sent = JsonFileStore(m_database.supportDirectory(), kUploadedFile).load();
        if (jsonMemberText(sent, "manager_id") == managerId && !jsonMemberText(sent, "sha256").isEmpty()
            && jsonMemberText(sent, "sha256") == fileDigest(*file)) {
            // The copy this device sent itself (its answer was lost): later changes stay where they are.
            installed = Install::OwnCopy;
        } else {
            // The team copy comes without the record indexes: they are made here,
            // off the UI thread, before the file goes in.
            QFuture<void> indexing = QtConcurrent::run([path = *file] { LocalDatabase::ensureIndexesIn(path); });
            co_await indexing;
            if (!self)
                co_return Install::Dropped;
            if (session != m_session) {
                QFile::remove(zip);
                removeTree(unpacked);
                co_return Install::Dropped;
            }
            if (m_database.isDirty()) {
                // Changes never uploaded would vanish under the team's copy: keep them beside it.
                const QString digits = m_database.dirtyMarker().remove(QRegularExpression(QStringLiteral("\\D")));
                const QString kept = freeName(m_database.supportDirectory(),
                                              QStringLiteral("FMDB.local-%1").arg(digits.isEmpty()
                                                  ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                                  : digits),
                                              QStringLiteral(".db"));
                m_database.backupTo(kept);
                m_database.replaceWithDownloadedDatabase(*file);
                m_database.clearDirty();
                emit localChangesKept(kept);
            } else {
                m_database.replaceWithDownloadedDatabase(*file);
            }
        }
        if (installed != Install::OwnCopy) {
            installed = Install::Installed;
            // This database is no longer the one this device sent.
            QFile::remove(QDir(m_database.supportDirectory()).filePath(kUploadedFile));
            emit databaseReplaced();
        }
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "installing the team copy failed:" << error.what();
        installed = Install::Failed;
    }
    QFile::remove(zip);
    removeTree(unpacked);
    co_return installed;
}

QCoro::Task<bool> DataSyncService::checkForUpdates(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    if (managerId.isEmpty() || m_checkingForUpdates)
        co_return false;
    m_checkingForUpdates = true;
    DbSyncResult result = DbSyncResult::Skipped;
    try {
        result = co_await checkAndSyncDatabase(managerId);
    } catch (...) {
        if (self)
            m_checkingForUpdates = false;
        throw;
    }
    if (!self)
        co_return false;
    m_checkingForUpdates = false;
    if (result != DbSyncResult::Updated)
        co_return false;
    bumpGeneration();
    co_return true;
}

QCoro::Task<int> DataSyncService::downloadArchiveFiles(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    if (managerId.isEmpty())
        co_return 0;
    const quint64 session = m_session;
    int installed = 0;
    try {
        const ApiParams params{{QStringLiteral("manager_id"), managerId}};
        const ApiResponse response = co_await m_api.get(QStringLiteral("GetArchiveFilesList"), params);
        if (!self || session != m_session)
            co_return 0;
        if (!response.isSuccess() || !response.data.is_array() || response.data.empty())
            co_return 0;
        const ordered_json list = response.data;
        for (const auto& element : list) {
            if (!element.is_object())
                continue;
            const QString path = ArchiveDbModel::fromJson(element).download_path;
            if (path.isEmpty())
                continue;
            const QString url = buildDownloadUrl(m_hosts, path);
            if (!url.contains(managerId))
                continue;
            if (session != m_session)
                break;
            const bool ok = co_await downloadAndInstallArchive(url);
            if (!self)
                co_return 0;
            if (ok)
                ++installed;
        }
        if (installed > 0) {
            m_database.dropArchiveCache();
            bumpGeneration();
        }
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "archive download failed:" << error.what();
        co_return 0;
    }
    co_return installed;
}

QCoro::Task<bool> DataSyncService::downloadAndInstallArchive(QString url)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    const QString zipName = QUrl(url).path().section(QLatin1Char('/'), -1);
    if (zipName.isEmpty() || !zipName.endsWith(QLatin1String(".zip")))
        co_return false;
    const QString dbName = zipName.left(zipName.size() - 4) + QStringLiteral(".db");
    if (!kArchiveName.match(dbName).hasMatch()) {
        qCWarning(lcSync) << "archive with an unexpected name skipped";
        co_return false;
    }
    const QString zip = workPath(zipName);
    const QString unpacked = workPath(QStringLiteral("hztArchive"));
    const quint64 session = m_session;
    bool ok = false;
    try {
        const bool downloaded = co_await m_downloads.download(url, zip);
        if (!self)
            co_return false;
        if (downloaded && session == m_session) {
            emptyDirectory(unpacked);
            const auto file = ZipService::unzipRootFile(zip, unpacked, dbName, m_unpackLimits);
            if (file && isValidSqlite(*file)) {
                // Record pages walk an archive by storage time: it arrives with
                // its indexes, made off the UI thread (seconds for a large one).
                // An archive that cannot take them is installed all the same.
                QFuture<bool> indexing = QtConcurrent::run([path = *file] { return LocalDatabase::ensureArchiveIndexes(path); });
                co_await indexing;
                if (!self)
                    co_return false;
                const QString target = QDir(m_database.supportDirectory()).filePath(dbName);
                const QString partial = target + QStringLiteral(".part");
                QFile::remove(partial);
                if (session == m_session && QFile::copy(*file, partial)) {
                    QFile::remove(target);
                    ok = QFile::rename(partial, target);
                }
                QFile::remove(partial);
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "archive install failed:" << error.what();
        ok = false;
    }
    QFile::remove(zip);
    removeTree(unpacked);
    co_return ok;
}

QCoro::Task<bool> DataSyncService::syncIcons(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    if (managerId.isEmpty() || m_syncingIcons)
        co_return false;
    m_syncingIcons = true;
    const QString zip = workPath(QStringLiteral("HZTImage.zip"));
    const QString fresh = workPath(QStringLiteral("HZTImage.new"));
    bool done = false;
    try {
        const ApiParams params{{QStringLiteral("manager_id"), managerId}, {QStringLiteral("type"), QStringLiteral("icon")}};
        const quint64 session = m_session;
        const ApiResponse response = co_await m_api.get(QStringLiteral("CheckHztData"), params);
        if (!self)
            co_return false;
        if (session == m_session && response.isSuccess() && response.data.is_array() && !response.data.empty()
            && response.data.front().is_object()) {
            const DbDataModel server = DbDataModel::fromJson(response.data.front());
            bool downloaded = false;
            if (!m_iconRecord.isSameVersion(server.manager_id, server.version_token)) {
                downloaded = co_await m_downloads.download(buildDownloadUrl(m_hosts, server.download_path), zip);
                if (!self)
                    co_return false;
                downloaded = downloaded && session == m_session;
            }
            if (downloaded) {
                // Unpacked aside first, so a damaged archive leaves the current icons in place.
                emptyDirectory(fresh);
                ZipService::unzip(zip, fresh, m_unpackLimits);
                const QString target = QDir(m_database.supportDirectory()).filePath(IconStore::kDirectoryName);
                removeTree(target);
                if (!QDir().rename(fresh, target))
                    throw std::runtime_error("cannot install the icons");
                m_iconRecord.save(server);
                m_icons.reindex();
                bumpGeneration();
                done = true;
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "icon sync failed:" << error.what();
        done = false;
    }
    QFile::remove(zip);
    removeTree(fresh);
    m_syncingIcons = false;
    co_return done;
}

QCoro::Task<DbSyncResult> DataSyncService::refreshAll(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    const DbSyncResult result = co_await checkAndSyncDatabase(managerId);
    if (!self)
        co_return DbSyncResult::Skipped;
    co_await downloadArchiveFiles(managerId);
    if (!self)
        co_return DbSyncResult::Skipped;
    co_await syncIcons(managerId);
    if (!self)
        co_return DbSyncResult::Skipped;
    co_return result;
}

QString DataSyncService::databaseOwner() const
{
    QFile file(QDir(m_database.supportDirectory()).filePath(kOwnerFile));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll()).trimmed();
    return {};
}

void DataSyncService::setDatabaseOwner(const QString& managerId)
{
    if (databaseOwner() != managerId)
        writePrivateFile(QDir(m_database.supportDirectory()).filePath(kOwnerFile), managerId.toUtf8());
}

void DataSyncService::newSession()
{
    ++m_session;
    m_checkedManager.clear();
    m_uploadTimer.stop();
    m_downloads.cancelAll();
}

void DataSyncService::signOut()
{
    if (m_sessionManager.isEmpty() && m_checkedManager.isEmpty())
        return;
    newSession();
    m_sessionManager.clear();
}

void DataSyncService::adoptAccount(const QString& managerId)
{
    if (managerId.isEmpty())
        return;
    if (managerId != m_sessionManager) {
        newSession();
        m_sessionManager = managerId;
    }
    // The owner file says whose database this is; an installation from before it
    // existed still has the version record to tell.
    QString previous = databaseOwner();
    if (previous.isEmpty())
        previous = m_databaseRecord.record().manager_id;
    if (previous.isEmpty() || previous == managerId)
        return;
    const QString directory = m_database.supportDirectory();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString owner = fileSafe(previous);
    try {
        m_uploadTimer.stop();
        const QString kept = freeName(directory, QStringLiteral("FMDB.manager-%1-%2").arg(owner, stamp),
                                      QStringLiteral(".db"));
        m_database.setAside(kept);
        // The previous account's archives would show its records here.
        for (const QString& archive : m_database.ensureArchivePaths()) {
            const QString name = QFileInfo(archive).completeBaseName();
            QFile::rename(archive, freeName(directory, name + QStringLiteral(".manager-%1").arg(owner),
                                            QStringLiteral(".db")));
        }
        m_database.dropArchiveCache();
        removeTree(QDir(directory).filePath(IconStore::kDirectoryName));
        m_icons.reindex();
        m_databaseRecord.reset();
        m_iconRecord.reset();
        QFile::remove(QDir(directory).filePath(kUploadedFile));
        writePrivateFile(QDir(directory).filePath(kOwnerFile), managerId.toUtf8());
        emit accountDataSetAside(kept);
        emit databaseReplaced();
        bumpGeneration();
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "setting the previous account's data aside failed:" << error.what();
    }
}
