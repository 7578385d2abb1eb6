#pragma once

#include "database/local_database.h"
#include "network/api_client.h"
#include "network/service_hosts.h"
#include "sync/db_data_store.h"
#include "sync/download_service.h"
#include "sync/icon_store.h"
#include "sync/zip_service.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <optional>

enum class DbSyncResult { Skipped, UpToDate, Updated, Failed, Uploaded };

// Shares the database of a team through the server: uploads the whole file
// after local changes and installs a newer server copy when there is one,
// plus the archives and the icons. Nothing is lost between the two: an
// install never runs while an upload is in flight (nor the reverse), an
// upload clears only the change mark it saw, local changes a server copy
// replaces are kept beside it, and a database never goes to another account.
class DataSyncService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY changed)
    Q_PROPERTY(int dataGeneration READ dataGeneration NOTIFY changed)

public:
    static inline const QString kDatabaseRecordFile = QStringLiteral("DBData.json");
    static inline const QString kIconRecordFile = QStringLiteral("IconData.json");
    // The account FMDB.db belongs to, kept apart from the version record, which a
    // failed download or a reset may change.
    static inline const QString kOwnerFile = QStringLiteral("FMDB.owner");
    // The digest of the last database this device sent, so that copy is recognised
    // as its own even when the upload's answer never arrived.
    static inline const QString kUploadedFile = QStringLiteral("FMDB.uploaded.json");
    static constexpr int kDebounceMs = 500;
    static constexpr int kOverlayMs = 8000;

    DataSyncService(LocalDatabase& database, ApiClient& api, DownloadService& downloads, const ServiceHosts& hosts,
                    IconStore& icons, QObject* parent = nullptr);

    QCoro::Task<DbSyncResult> checkAndSyncDatabase(QString managerId);
    QCoro::Task<bool> checkForUpdates(QString managerId);
    QCoro::Task<std::optional<DbDataModel>> uploadIfDirty(QString managerId);
    void scheduleAutoUpload(const QString& managerId);
    QCoro::Task<int> downloadArchiveFiles(QString managerId);
    QCoro::Task<bool> syncIcons(QString managerId);
    // The dashboard's refresh: the check, then the archives, then the icons;
    // the result is the check's.
    QCoro::Task<DbSyncResult> refreshAll(QString managerId);
    // A different manager signed in: the database, its archives and icons of
    // the previous one are set aside, never uploaded to this account.
    // Also starts a new session when the account differs from the one signed in:
    // transfers of the previous one are cancelled and their answers dropped.
    void adoptAccount(const QString& managerId);
    // Nobody is signed in: transfers are cancelled, their answers dropped, and the
    // next account uploads nothing before one of its checks succeeded.
    void signOut();
    void dispose();

    static QString buildDownloadUrl(const ServiceHosts& hosts, const QString& path);

    bool isUploading() const { return m_isUploading; }
    int dataGeneration() const { return m_generation; }
    bool uploadPending() const { return m_uploadTimer.isActive(); }
    // Whether a check for this account succeeded since it signed in (uploads wait for one).
    bool hasCheckedFor(const QString& managerId) const { return !managerId.isEmpty() && m_checkedManager == managerId; }
    QString databaseOwner() const;
    DbDataStore& databaseRecord() { return m_databaseRecord; }
    DbDataStore& iconRecord() { return m_iconRecord; }
    void setDebounceMs(int ms) { m_uploadTimer.setInterval(ms); }
    void setOverlayMs(int ms) { m_overlayTimer.setInterval(ms); }
    void setUnpackLimits(const ZipService::UnpackLimits& limits) { m_unpackLimits = limits; }
    // "FMDB.db" was replaced from elsewhere (a restored backup): screens reload
    // as after a download, and the file no longer counts as the one last sent.
    void announceDatabaseReplaced();

signals:
    void changed();
    // An automatic upload went up.
    void uploaded();
    // "FMDB.db" is another file now: open dialogs close.
    void databaseReplaced();
    // A server copy replaced changes never uploaded; they are kept in `path`.
    void localChangesKept(const QString& path);
    // The database of another account was set aside as `path`.
    void accountDataSetAside(const QString& path);

private:
    enum class Install { Installed, OwnCopy, Failed, Dropped };
    QCoro::Task<DownloadService::UploadResult> uploadLocked(QString managerId);
    QCoro::Task<Install> downloadAndInstallMainDb(QString url, QString managerId, quint64 session);
    void newSession();
    void setDatabaseOwner(const QString& managerId);
    QCoro::Task<bool> downloadAndInstallArchive(QString url);
    void setUploadingUi(bool on);
    void bumpGeneration();
    QString workPath(const QString& name) const;

    LocalDatabase& m_database;
    ApiClient& m_api;
    DownloadService& m_downloads;
    const ServiceHosts& m_hosts;
    IconStore& m_icons;
    DbDataStore m_databaseRecord;
    DbDataStore m_iconRecord;
    // Private to this process and user: nothing else can plant or read files here.
    QTemporaryDir m_work;

    bool m_checking = false;
    bool m_uploading = false;
    bool m_syncingIcons = false;
    bool m_checkingForUpdates = false;
    bool m_isUploading = false;
    int m_generation = 0;
    QString m_pendingManagerId;
    QString m_sessionManager;
    QString m_checkedManager;
    // Rises with every sign-in of another account and every sign-out.
    quint64 m_session = 0;
    QTimer m_uploadTimer;
    QTimer m_overlayTimer;
    ZipService::UnpackLimits m_unpackLimits;
};
