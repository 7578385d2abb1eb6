#include "sync/data_sync_service.h"

#include "sync/archive_db_model.h"
#include "sync/zip_service.h"

#include <QDateTime>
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

QCoro::Task<std::optional<DbDataModel>> DataSyncService::uploadLocked(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    setUploadingUi(true);
    const QString snapshot = workPath(QStringLiteral("upload-snapshot.db"));
    const QString zip = QDir(m_database.supportDirectory()).filePath(QStringLiteral("FMDB.zip"));
    std::optional<DbDataModel> record;
    try {
        m_database._ensureDatabaseFile();
        // A consistent copy: writes that land while the zip is made do not tear it.
        m_database.backupTo(snapshot);
        // Named, not temporaries: GCC 12 ends a temporary's life at the suspension inside co_await.
        QFuture<bool> zipping = QtConcurrent::run([snapshot, zip] {
            try {
                ZipService::zipSingleFile(snapshot, zip);
                return true;
            } catch (const std::exception& error) {
                qCWarning(lcSync) << error.what();
                return false;
            }
        });
        const bool zipped = co_await zipping;
        if (!self)
            co_return std::nullopt;
        if (zipped) {
            const QString url = m_api.baseUrl() + QStringLiteral("/UploadFilesHztData");
            record = co_await m_downloads.uploadDatabase(url, managerId, zip);
            if (!self)
                co_return std::nullopt;
        }
        if (record && !record->version_token.isEmpty())
            m_databaseRecord.save(*record);
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "upload failed:" << error.what();
        record.reset();
    }
    QFile::remove(snapshot);
    QFile::remove(zip);
    setUploadingUi(false);
    co_return record;
}

QCoro::Task<std::optional<DbDataModel>> DataSyncService::uploadIfDirty(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    if (managerId.isEmpty() || m_checking || m_uploading || !m_database.isDirty())
        co_return std::nullopt;
    m_uploading = true;
    const QString marker = m_database.dirtyMarker();
    const std::optional<DbDataModel> record = co_await uploadLocked(managerId);
    if (!self)
        co_return std::nullopt;
    if (record) {
        m_database.clearDirtyIf(marker);
        emit uploaded();
    }
    m_uploading = false;
    // A change marked during the upload goes up with the next one.
    if (record && m_database.isDirty())
        scheduleAutoUpload(managerId);
    co_return record;
}

QCoro::Task<DbSyncResult> DataSyncService::checkAndSyncDatabase(QString managerId)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    // An install must never overtake an upload in flight; the upload's end reschedules.
    if (managerId.isEmpty() || m_checking || m_uploading)
        co_return DbSyncResult::Skipped;
    m_checking = true;
    DbSyncResult result = DbSyncResult::Skipped;
    try {
        const ApiParams params{{QStringLiteral("manager_id"), managerId}, {QStringLiteral("type"), QStringLiteral("data")}};
        const ApiResponse response = co_await m_api.get(QStringLiteral("CheckHztData"), params);
        if (!self)
            co_return DbSyncResult::Skipped;
        if (response.isSuccess() && response.data.is_array()) {
            if (response.data.empty()) {
                // The server has no copy yet: this device's database becomes the team's.
                m_uploading = true;
                const QString marker = m_database.dirtyMarker();
                const std::optional<DbDataModel> record = co_await uploadLocked(managerId);
                if (!self)
                    co_return DbSyncResult::Skipped;
                if (record)
                    m_database.clearDirtyIf(marker);
                m_uploading = false;
                result = record ? DbSyncResult::Uploaded : DbSyncResult::Skipped;
            } else if (response.data.front().is_object()) {
                const DbDataModel server = DbDataModel::fromJson(response.data.front());
                if (m_databaseRecord.isSameVersion(server.manager_id, server.version_token)) {
                    result = DbSyncResult::UpToDate;
                } else {
                    const bool installed =
                        co_await downloadAndInstallMainDb(buildDownloadUrl(m_hosts, server.download_path));
                    if (!self)
                        co_return DbSyncResult::Skipped;
                    if (installed) {
                        m_databaseRecord.save(server);
                        result = DbSyncResult::Updated;
                    } else {
                        m_databaseRecord.minusVersionToken();
                        result = DbSyncResult::Failed;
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
    if (m_database.isDirty())
        scheduleAutoUpload(managerId);
    co_return result;
}

QCoro::Task<bool> DataSyncService::downloadAndInstallMainDb(QString url)
{
    // The service may be gone when a step resumes (tests, shutdown).
    const QPointer<DataSyncService> self(this);
    const QString zip = workPath(QStringLiteral("FMDB.zip"));
    const QString unpacked = workPath(QStringLiteral("hztData"));
    bool installed = false;
    try {
        if (url.isEmpty())
            throw std::runtime_error("no address for the team copy");
        const bool downloaded = co_await m_downloads.download(url, zip);
        if (!self)
            co_return false;
        if (!downloaded)
            throw std::runtime_error("download failed");
        emptyDirectory(unpacked);
        const auto file = ZipService::unzipAndFindFile(zip, unpacked, LocalDatabase::kDatabaseFileName);
        if (!file || !isValidSqlite(*file))
            throw std::runtime_error("the downloaded copy is not a database");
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
        installed = true;
        emit databaseReplaced();
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "installing the team copy failed:" << error.what();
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
    int installed = 0;
    try {
        const ApiParams params{{QStringLiteral("manager_id"), managerId}};
        const ApiResponse response = co_await m_api.get(QStringLiteral("GetArchiveFilesList"), params);
        if (!self)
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
    bool ok = false;
    try {
        const bool downloaded = co_await m_downloads.download(url, zip);
        if (!self)
            co_return false;
        if (downloaded) {
            emptyDirectory(unpacked);
            const auto file = ZipService::unzipAndFindFile(zip, unpacked, dbName);
            if (file && isValidSqlite(*file)) {
                const QString target = QDir(m_database.supportDirectory()).filePath(dbName);
                const QString partial = target + QStringLiteral(".part");
                QFile::remove(partial);
                if (QFile::copy(*file, partial)) {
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
        const ApiResponse response = co_await m_api.get(QStringLiteral("CheckHztData"), params);
        if (!self)
            co_return false;
        if (response.isSuccess() && response.data.is_array() && !response.data.empty()
            && response.data.front().is_object()) {
            const DbDataModel server = DbDataModel::fromJson(response.data.front());
            bool downloaded = false;
            if (!m_iconRecord.isSameVersion(server.manager_id, server.version_token)) {
                downloaded = co_await m_downloads.download(buildDownloadUrl(m_hosts, server.download_path), zip);
                if (!self)
                    co_return false;
            }
            if (downloaded) {
                // Unpacked aside first, so a damaged archive leaves the current icons in place.
                emptyDirectory(fresh);
                ZipService::unzip(zip, fresh);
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

void DataSyncService::adoptAccount(const QString& managerId)
{
    const QString previous = m_databaseRecord.record().manager_id;
    if (managerId.isEmpty() || previous.isEmpty() || previous == managerId)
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
        emit accountDataSetAside(kept);
        emit databaseReplaced();
        bumpGeneration();
    } catch (const std::exception& error) {
        qCWarning(lcSync) << "setting the previous account's data aside failed:" << error.what();
    }
}
