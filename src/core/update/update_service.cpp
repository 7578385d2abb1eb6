/*
 * Carries an update from the server's description to a started installer. check fetches and judges
 * the description, downloadInstaller stores and verifies the file it names, and installAndExit
 * waits for unsent data, starts the installer and ends the application; the caller passes the
 * result of each step to the next. The long steps are coroutines on the event loop, and the
 * checking and downloading flags turn away a second run while one is suspended. Failures are
 * logged and come back as a result, an empty optional or false. Platform choice, process start,
 * exit, URL opening and the unsaved-data probe go through replaceable members.
 */
#include "update/update_service.h"

#include "database/local_database.h"
#include "localization/app_strings.h"
#include "network/api_client.h"
#include "storage/json_file_store.h"
#include "sync/download_service.h"
#include "version/version_history.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <memory>

Q_LOGGING_CATEGORY(lcUpdate, "stockmere.update")

using nlohmann::ordered_json;

namespace {

// Deletes through the event loop: fetchInfo may be resumed from the reply's own finished signal,
// where deleting the reply at once would destroy an object still emitting.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The started program outlives both the local QProcess and this application. The error text has to
// be read here, before the QProcess goes out of scope.
bool startDetached(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

QString origin(const QUrl& url)
{
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

} // namespace

// The settings load from m_supportDirectory, not from the parameter, which has been moved from by
// then; this relies on m_supportDirectory being declared before m_settings. The default dirty
// probe keeps a reference to the database, which must therefore outlive this service. A build for
// anything but Windows takes the Linux names and command.
UpdateService::UpdateService(QNetworkAccessManager& network, ApiClient& api, DownloadService& downloads,
                             LocalDatabase& database, VersionHistory& history, QString supportDirectory,
                             QObject* parent)
    : QObject(parent),
      m_network(network),
      m_api(api),
      m_downloads(downloads),
      m_history(history),
      m_supportDirectory(std::move(supportDirectory)),
      m_settings(UpdateSettings::load(m_supportDirectory)),
#if defined(Q_OS_WIN)
      m_platform(Platform::windowsDesktop),
#else
      m_platform(Platform::linuxDesktop),
#endif
      m_startProcess(&startDetached),
      m_exit([] { QCoreApplication::exit(0); }),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_isDirty([&database] { return database.isDirty(); }),
      m_locale([] { return QLocale(QLocale::Chinese, QLocale::China); })
{
}

void UpdateService::setUploadWait(std::chrono::milliseconds limit, std::chrono::milliseconds interval)
{
    m_uploadWaitLimit = limit;
    m_uploadWaitInterval = interval;
}

// Asks the locale provider on each call, so a changed language applies to the next message.
QString UpdateService::text(const QString& zh, const QString& en) const
{
    return AppStrings::of(m_locale()).text(zh, en);
}

// Emits only on a real change, and after the member is set, so a slot reading checking() sees the
// new value.
void UpdateService::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void UpdateService::setDownloading(bool downloading)
{
    if (m_downloading == downloading)
        return;
    m_downloading = downloading;
    emit downloadingChanged();
}

// setInstalledVersion fills the same cache; a version set there before the first call keeps the
// history from being consulted.
AppVersion UpdateService::installedVersion()
{
    if (!m_installed)
        m_installed = AppVersion::installed(m_history);
    return *m_installed;
}

QString UpdateService::descriptionFile() const
{
    return m_platform == Platform::windowsDesktop ? QStringLiteral("update_api_win.json")
                                           : QStringLiteral("update_api_linux.json");
}

QString UpdateService::installerFileName() const
{
    return m_platform == Platform::windowsDesktop ? QStringLiteral("stockmere-update.exe")
                                           : QStringLiteral("stockmere-update.deb");
}

QString UpdateService::updatesDirectory() const
{
    return QDir(m_supportDirectory).filePath(kUpdatesFolder);
}

// Read from disk on each call, so a code stored by skipVersion counts from the next check on.
int UpdateService::skippedVersionCode() const
{
    return AppUpdateInfo::readInt(JsonFileStore(m_supportDirectory, kSkipFile).load(), "skippedVersionCode");
}

QString UpdateService::downloadUrlFor(const AppUpdateInfo& info)
{
    return info.downloadUrl + (info.downloadUrl.contains(QLatin1Char('?')) ? QStringLiteral("&v=")
                                                                            : QStringLiteral("?v="))
        + QString::number(info.versionCode);
}

// Plain http passes only when the API itself is reached by http at the same host and port; with an
// https API the schemes differ and every http address is refused.
bool UpdateService::isAllowedDownloadUrl(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QUrl api(m_api.baseUrl());
    return url.scheme() == QLatin1String("http") && api.isValid() && origin(url) == origin(api);
}

std::pair<QString, QStringList> UpdateService::installCommand(const QString& file) const
{
    if (m_platform == Platform::windowsDesktop)
        return {file,
                {QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS"),
                 QStringLiteral("/NORESTART")}};
    // An empty setting falls back to the default command, since takeFirst below needs at least one
    // element.
    QStringList command = m_settings.linuxInstallCommand;
    if (command.isEmpty())
        command = UpdateSettings::defaultLinuxInstallCommand();
    bool placed = false;
    for (QString& argument : command) {
        // Only an argument that equals the placeholder as a whole is replaced; one that merely
        // contains it stays as it is.
        if (argument == UpdateSettings::kFilePlaceholder) {
            argument = file;
            placed = true;
        }
    }
    const QString program = command.takeFirst();
    // A command without the placeholder gets the file as its last argument, so the installer's
    // path is always passed.
    if (!placed)
        command.append(file);
    return {program, command};
}

QCoro::Task<std::optional<AppUpdateInfo>> UpdateService::fetchInfo()
{
    try {
        QString base = m_api.baseUrl();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // The current milliseconds make each request's address different, so a cached copy under
        // an earlier address does not match.
        const QUrl url(base + QLatin1Char('/') + descriptionFile() + QStringLiteral("?t=")
                       + QString::number(QDateTime::currentMSecsSinceEpoch()));
        QNetworkRequest request(url);
        request.setRawHeader("Cache-Control", "no-cache");
        std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_network.get(request));
        QNetworkReply* raw = reply.get();
        bool tooLarge = false;
        // The flag is set before abort() because aborting finishes the reply, which can resume the
        // wait below at once. It also keeps further progress signals from aborting again.
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, &tooLarge](qint64 received, qint64) {
            if (received > kMaxDescriptionBytes && !tooLarge) {
                tooLarge = true;
                raw->abort();
            }
        });
        QTimer limit;
        limit.setSingleShot(true);
        bool timedOut = false;
        // Limits the whole exchange, not just the connection: 15 seconds after the start the reply
        // is aborted, even while data still arrives.
        QObject::connect(&limit, &QTimer::timeout, raw, [raw, &timedOut] {
            timedOut = true;
            raw->abort();
        });
        limit.start(kCheckTimeout);
        co_await qCoro(raw).waitForFinished();
        limit.stop();
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only status 200 counts, so even a 204 is a failure. The two flags are asked first, as an
        // abort made here would otherwise be logged as a mere cancellation. Status 0 means no HTTP
        // answer came, and then Qt's error text is used.
        if (raw->error() != QNetworkReply::NoError || status != 200) {
            const QString why = timedOut ? QStringLiteral("TimeoutException")
                : tooLarge               ? QStringLiteral("answer too large")
                : status && status != 200 ? QStringLiteral("HTTP %1").arg(status)
                                          : raw->errorString();
            qCWarning(lcUpdate).noquote() << QStringLiteral("拉取更新信息失败：") + why;
            co_return std::nullopt;
        }
        const QByteArray body = raw->readAll();
        // With the last argument false, malformed JSON gives a discarded value instead of an
        // exception.
        const ordered_json json = ordered_json::parse(body.begin(), body.end(), nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            qCWarning(lcUpdate).noquote() << QStringLiteral("拉取更新信息失败：not a JSON object");
            co_return std::nullopt;
        }
        co_return AppUpdateInfo::fromJson(json);
    } catch (const std::exception& error) {
        qCWarning(lcUpdate).noquote() << QStringLiteral("拉取更新信息失败：") + QString::fromUtf8(error.what());
        co_return std::nullopt;
    }
}

// Judges the fetched description against the installed version. The skipped version is honoured
// only in a silent check and never for a mandatory update. With version 10 installed and 12
// skipped, an optional 12 is hidden from a silent check but reported by check(false), and a later
// 13 is reported by both.
QCoro::Task<UpdateCheckResult> UpdateService::check(bool silent)
{
    if (m_checking)
        co_return UpdateCheckResult::notNeeded();
    // Set before the first co_await, so a call made while this one is suspended finds it and
    // returns.
    setChecking(true);
    UpdateCheckResult result;
    try {
        const AppVersion installed = installedVersion();
        const std::optional<AppUpdateInfo> info = co_await fetchInfo();
        if (!info)
            result = UpdateCheckResult::failed(QStringLiteral("网络异常，请稍后重试"));
        else if (!info->hasUpdateOver(installed.code))
            result = UpdateCheckResult::notNeeded();
        else if (silent && !info->isMandatory() && info->versionCode == skippedVersionCode())
            result = UpdateCheckResult::notNeeded();
        else
            result = UpdateCheckResult::available(*info);
    } catch (const std::exception& error) {
        qCWarning(lcUpdate).noquote() << QStringLiteral("检查更新失败：") + QString::fromUtf8(error.what());
        result = UpdateCheckResult::failed(QStringLiteral("检查更新失败，请稍后重试"));
    }
    // Reached after a caught exception too; if the flag stayed set, each later check would answer
    // notNeeded without asking the server.
    setChecking(false);
    co_return result;
}

QCoro::Task<> UpdateService::skipVersion(int versionCode)
{
    const JsonFileStore store(m_supportDirectory, kSkipFile);
    // Loaded first so that other keys in the file survive. One code is kept: skipping 13 replaces
    // a skipped 12.
    ordered_json json = store.load();
    json["skippedVersionCode"] = versionCode;
    store.save(json);
    co_return;
}

// Hashes straight from the open file, so a large installer need not fit in memory. An empty result
// can only mean failure, because even an empty file has a digest of 32 (MD5) or 64 (SHA-256)
// characters.
QString UpdateService::fileDigest(const QString& file, bool sha256, QString* error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return {};
    }
    QCryptographicHash hash(sha256 ? QCryptographicHash::Sha256 : QCryptographicHash::Md5);
    if (!hash.addData(&in)) {
        if (error)
            *error = in.errorString();
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Compares one digest only: when a SHA-256 is given and differs, a matching MD5 does not rescue
// the file. The expected text must be lower case, as fromJson leaves it.
bool UpdateService::verify(const QString& file, const AppUpdateInfo& info) const
{
    // SHA-256 when the description carries it: MD5 alone no longer proves a file unchanged.
    const bool sha256 = !info.fileSha256.isEmpty();
    const QString expected = sha256 ? info.fileSha256 : info.fileMd5;
    const QString name = sha256 ? QStringLiteral("SHA-256") : QStringLiteral("MD5");
    QString error;
    const QString actual = fileDigest(file, sha256, &error);
    if (actual.isEmpty()) {
        qCWarning(lcUpdate).noquote() << QStringLiteral("计算 %1 失败：%2").arg(name, error);
        return false;
    }
    if (actual != expected) {
        qCWarning(lcUpdate).noquote()
            << QStringLiteral("安装包 %1 不符：期望 %2，实际 %3").arg(name, expected, actual);
        return false;
    }
    return true;
}

// The parameters are taken by value because the coroutine still uses them after its first
// suspension, when the caller's own objects may be gone.
QCoro::Task<std::optional<QString>> UpdateService::downloadInstaller(AppUpdateInfo info, ErrorSink onError,
                                                                    Progress onProgress)
{
    if (m_downloading)
        co_return std::nullopt;
    setDownloading(true);
    const auto fail = [&](const QString& message) {
        if (onError)
            onError(message);
    };
    std::optional<QString> result;
    try {
        // Built once, so the address that is checked is the very one that is downloaded.
        const QString url = downloadUrlFor(info);
        // Both refusals come before the folder is touched, so a refused update leaves earlier
        // files in place.
        if (!info.hasDigest()) {
            qCWarning(lcUpdate).noquote() << "refused: the description carries no digest of the installer";
            fail(text(QStringLiteral("更新信息缺少安装包校验值，无法安全安装，请稍后重试或联系客服"),
                      QStringLiteral("The update carries no checksum of its installer and cannot be installed "
                                     "safely; please try later or contact support")));
        } else if (!isAllowedDownloadUrl(QUrl(url))) {
            qCWarning(lcUpdate).noquote() << "refused: the installer's address is neither https nor the server's own";
            fail(text(QStringLiteral("安装包下载地址不安全，已拒绝下载"),
                      QStringLiteral("The installer's download address is not secure; the download was refused")));
        } else {
            QDir folder(updatesDirectory());
            folder.mkpath(QStringLiteral("."));
            // Empties the folder of files, hidden ones included, so that installers of earlier
            // updates do not pile up. Subfolders are left alone.
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
                folder.remove(name);
            // The kDownloadTimeout passed below is this class's 1200 seconds, not the 300 that
            // DownloadService uses by default.
            const QString target = folder.filePath(installerFileName());
            // g++ 12 destroys temporaries of a co_await expression twice: the task is made first.
            auto transfer = m_downloads.download(url, target, onProgress, kDownloadTimeout);
            const bool downloaded = co_await std::move(transfer);
            if (!downloaded) {
                fail(QStringLiteral("下载失败，请检查网络后重试"));
            } else if (!verify(target, info)) {
                // Removed so that a file that failed its check does not stay under the installer's
                // name.
                QFile::remove(target);
                fail(QStringLiteral("安装包校验失败，请重新下载"));
            } else {
                // The only place that sets the result, so a returned path has passed verify.
                result = target;
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcUpdate).noquote() << QStringLiteral("下载安装包失败：") + QString::fromUtf8(error.what());
        fail(QStringLiteral("下载失败，请稍后重试"));
        result.reset();
    }
    // Reached after refusals and caught exceptions as well; otherwise no further download could
    // start.
    setDownloading(false);
    co_return result;
}

// Polls until the database has nothing unsent or the limit is used up, and returns normally either
// way, so a stuck upload delays the installation but does not prevent it. The defaults give 10000
// / 500 = 20 polls.
QCoro::Task<> UpdateService::waitForPendingUpload()
{
    // At least 1 ms, which keeps the division below from dividing by zero; the lower bound on
    // polls means the probe is asked once even with a limit of 0.
    const auto interval = std::max(m_uploadWaitInterval, std::chrono::milliseconds(1));
    const qint64 polls = std::max<qint64>(1, m_uploadWaitLimit / interval);
    for (qint64 poll = 0; poll < polls; ++poll) {
        bool dirty = false;
        try {
            dirty = m_isDirty();
        } catch (const std::exception&) {
            // A probe that throws ends the wait, not the installation.
            co_return;
        }
        if (!dirty)
            co_return;
        co_await QCoro::sleepFor(interval);
    }
}

QCoro::Task<bool> UpdateService::installAndExit(QString file)
{
    co_await waitForPendingUpload();
    // Checked after the wait, because the file could have disappeared in the seconds it took.
    if (!QFileInfo(file).isFile()) {
        qCWarning(lcUpdate).noquote() << QStringLiteral("启动安装程序失败：安装包不存在");
        co_return false;
    }
    const auto [program, arguments] = installCommand(QDir::toNativeSeparators(file));
    QString error;
    if (!m_startProcess(program, arguments, &error)) {
        qCWarning(lcUpdate).noquote() << QStringLiteral("启动安装程序失败：") + error;
        co_return false;
    }
    // The event loop keeps running during this delay, so the installer has a moment to start
    // before the application goes. A failed start has returned above, and the application stays
    // open.
    co_await QCoro::sleepFor(m_exitDelay);
    m_exit();
    co_return true;
}

// Opens the description's address only when its host is among the configured store hosts; any
// other, relative or invalid address gives way to the configured page.
QCoro::Task<bool> UpdateService::openAppStore(AppUpdateInfo info)
{
    const QUrl given(info.downloadUrl.trimmed());
    const bool storePage = given.isValid() && !given.isRelative()
        && m_settings.appStoreHosts.contains(given.host().toLower());
    const QString page = storePage ? given.toString() : m_settings.appStorePageUrl;
    QString storeForm = page;
    for (const QString& prefix : {QStringLiteral("https://"), QStringLiteral("http://")}) {
        if (storeForm.startsWith(prefix)) {
            storeForm = QStringLiteral("macappstores://") + storeForm.mid(prefix.size());
            break;
        }
    }
    // The store form is tried first and the web page is the fallback. An opener that throws counts
    // as one that returned false, so the second candidate still gets its turn.
    for (const QString& candidate : {storeForm, page}) {
        bool opened = false;
        QString error = QStringLiteral("not opened");
        try {
            opened = m_openUrl(QUrl(candidate));
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        if (opened)
            co_return true;
        qCWarning(lcUpdate).noquote() << QStringLiteral("打开 App Store 失败（%1）：%2").arg(candidate, error);
    }
    co_return false;
}
