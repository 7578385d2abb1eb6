#pragma once

#include "update/app_update_info.h"
#include "update/update_settings.h"
#include "version/app_version.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class ApiClient;
class DownloadService;
class LocalDatabase;
class QNetworkAccessManager;
class VersionHistory;

// Finds, downloads, verifies and starts a newer version of the application.
// One check and one download run at a time; a second request during a
// running one returns at once (no update / no file).
class UpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    // For the profile page's "当前版本 …".
    Q_PROPERTY(QString installedVersionName READ installedVersionName CONSTANT)

public:
    // Which installer the service fetches and how it hands it over.
    enum class Platform { windowsDesktop, linuxDesktop };
    using ErrorSink = std::function<void(const QString&)>;
    using Progress = std::function<void(double)>;
    // Starts a program detached from this process; false with a reason when it cannot.
    using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments, QString* error)>;

    static inline const QString kSkipFile = QStringLiteral("update_skip.json");
    static inline const QString kUpdatesFolder = QStringLiteral("updates");
    static constexpr std::chrono::seconds kCheckTimeout{15};
    static constexpr std::chrono::seconds kDownloadTimeout{1200};
    static constexpr std::chrono::milliseconds kUploadWaitLimit{10000};
    static constexpr std::chrono::milliseconds kUploadWaitInterval{500};
    static constexpr std::chrono::milliseconds kExitDelay{600};
    // A description is a few lines; anything larger is not one.
    static constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;

    UpdateService(QNetworkAccessManager& network, ApiClient& api, DownloadService& downloads, LocalDatabase& database,
                  VersionHistory& history, QString supportDirectory, QObject* parent = nullptr);

    QCoro::Task<UpdateCheckResult> check(bool silent = true);
    QCoro::Task<> skipVersion(int versionCode);
    // The verified installer, or none after `onError` was told why.
    QCoro::Task<std::optional<QString>> downloadInstaller(AppUpdateInfo info, ErrorSink onError = {},
                                                         Progress onProgress = {});
    // Waits for a pending upload, starts the installer and ends the
    // application; false when the installer could not be started.
    QCoro::Task<bool> installAndExit(QString file);
    QCoro::Task<> waitForPendingUpload();
    QCoro::Task<bool> openAppStore(AppUpdateInfo info);

    // The installed version, computed once.
    AppVersion installedVersion();
    QString installedVersionName() { return installedVersion().name; }
    // The stored skipped version code; 0 when none or unreadable.
    int skippedVersionCode() const;

    VersionHistory& history() const { return m_history; }
    bool checking() const { return m_checking; }
    bool downloading() const { return m_downloading; }
    Platform platform() const { return m_platform; }
    // "update_api_win.json" or "update_api_linux.json".
    QString descriptionFile() const;
    // The installer's name, fixed here: never taken from the description.
    QString installerFileName() const;
    QString updatesDirectory() const;
    // The download URL with "?v=" or "&v=" and the version code.
    static QString downloadUrlFor(const AppUpdateInfo& info);
    // https, or the very origin (scheme, host, port) of the API the check asked.
    bool isAllowedDownloadUrl(const QUrl& url) const;
    // The program and arguments that install `file` on this platform.
    std::pair<QString, QStringList> installCommand(const QString& file) const;

    // Seams; the defaults are the real platform.
    void setPlatform(Platform platform) { m_platform = platform; }
    void setSettings(UpdateSettings settings) { m_settings = std::move(settings); }
    void setInstalledVersion(AppVersion version) { m_installed = std::move(version); }
    void setProcessStarter(ProcessStarter starter) { m_startProcess = std::move(starter); }
    void setExitHandler(std::function<void()> handler) { m_exit = std::move(handler); }
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    void setDirtyProbe(std::function<bool()> probe) { m_isDirty = std::move(probe); }
    void setUploadWait(std::chrono::milliseconds limit, std::chrono::milliseconds interval);
    void setExitDelay(std::chrono::milliseconds delay) { m_exitDelay = delay; }
    // The language of the texts this service adds to the ones of the flow.
    void setLocaleProvider(std::function<QLocale()> provider) { m_locale = std::move(provider); }

    // Digests of a file as lower-case hex; empty when it cannot be read.
    static QString fileDigest(const QString& file, bool sha256, QString* error = nullptr);

signals:
    void checkingChanged();
    void downloadingChanged();

private:
    QCoro::Task<std::optional<AppUpdateInfo>> fetchInfo();
    bool verify(const QString& file, const AppUpdateInfo& info) const;
    QString text(const QString& zh, const QString& en) const;
    void setChecking(bool checking);
    void setDownloading(bool downloading);

    QNetworkAccessManager& m_network;
    ApiClient& m_api;
    DownloadService& m_downloads;
    VersionHistory& m_history;
    QString m_supportDirectory;
    UpdateSettings m_settings;
    Platform m_platform;
    std::optional<AppVersion> m_installed;
    bool m_checking = false;
    bool m_downloading = false;
    ProcessStarter m_startProcess;
    std::function<void()> m_exit;
    std::function<bool(const QUrl&)> m_openUrl;
    std::function<bool()> m_isDirty;
    std::function<QLocale()> m_locale;
    std::chrono::milliseconds m_uploadWaitLimit = kUploadWaitLimit;
    std::chrono::milliseconds m_uploadWaitInterval = kUploadWaitInterval;
    std::chrono::milliseconds m_exitDelay = kExitDelay;
};
