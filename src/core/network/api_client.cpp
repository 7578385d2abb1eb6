/*
 * Sends GET requests to the server and turns each outcome into an ApiResponse. get() builds the
 * address and headers, waits for the reply under a timer, and lets parse() judge an answer that
 * carries an HTTP status. An answer reporting an expired token goes through
 * maybeHandleTokenExpired(), which queues the registered handler behind a flag shared by
 * overlapping requests. The headers read the token, clerk flag and API version at the time of the
 * call, while the device id stays fixed once ensureDeviceId() has run.
 */
#include "network/api_client.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QDateTime>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

Q_LOGGING_CATEGORY(lcApi, "stockmere.api")

using nlohmann::ordered_json;

namespace {

const QString kConnectFailed = QStringLiteral("无法连接到服务器，请检查网络");
const QString kRequestFailed = QStringLiteral("请求失败，请稍后重试");
const QString kTimedOut = QStringLiteral("请求超时，请稍后重试");

// Failures of the connection itself, as opposed to the exchange over it.
bool isSocketError(QNetworkReply::NetworkError error)
{
    // TLS failures and cancelled requests are among the errors left to the default, so get()
    // reports them with kRequestFailed and not as a connection problem.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// What a log line may say about where a request went: never the query.
QString safeTarget(const QString& action)
{
    if (!action.startsWith(QLatin1String("http")))
        return action;
    const QUrl url(action);
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace

// Keeps only a reference to the network manager, which must therefore outlive this client.
ApiClient::ApiClient(QNetworkAccessManager& network, QString supportDirectory, QString baseUrl, QObject* parent)
    : QObject(parent), m_network(network), m_supportDirectory(std::move(supportDirectory)),
      m_baseUrl(std::move(baseUrl))
{
}

QString ApiClient::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

QString ApiClient::timestampHeader()
{
    QString text = QString::number(QDateTime::currentMSecsSinceEpoch());
    auto* random = QRandomGenerator::global();
    // Appending digit by digit keeps leading zeros: a draw of 42 appears as "000042", so a
    // thirteen-digit millisecond count always gives 19 characters.
    for (int i = 0; i < 6; ++i)
        text += QChar(u'0' + random->bounded(10));
    return text;
}

QByteArray ApiClient::encodeQuery(const ApiParams& params)
{
    QByteArray query;
    for (const auto& [key, value] : params) {
        if (!query.isEmpty())
            query += '&';
        // Encoding both sides keeps data apart from the separators: key "q" with value "a&b c"
        // becomes "q=a%26b%20c".
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

ApiHeaders ApiClient::buildHeaders()
{
    ApiHeaders headers;
    headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    headers.emplace_back("X-Api-Source", platformName().toUtf8());
    headers.emplace_back("X-Api-Version", m_apiVersion.toUtf8());
    headers.emplace_back("X-Device-Id", ensureDeviceId().toUtf8());
    headers.emplace_back("X-Api-Timestamp", timestampHeader().toUtf8());
    // The token goes in as it stands, with no scheme word before it; without a token the value is
    // empty.
    headers.emplace_back("Authorization", m_userToken.value_or(QString()).toUtf8());
    headers.emplace_back("Clerk", m_isClerk ? QByteArray("1") : QByteArray());
    headers.emplace_back("Cache-Control", "no-cache");
    return headers;
}

ApiHeaders ApiClient::multipartHeaders()
{
    ApiHeaders headers = buildHeaders();
    headers.removeIf([](const auto& header) { return header.first == "Content-Type"; });
    return headers;
}

// The keyed SHA-256 gives 64 hex digits, cut to 32 to match the length of the random fallback.
// Without a machine id the result is empty, which sends ensureDeviceId() to that fallback.
QString ApiClient::defaultHardwareId()
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.trimmed().isEmpty())
        return {};
    // The raw machine id is meant to stay on the machine; send a value derived for this application.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(machine, QByteArrayLiteral("stockmere-device-id"), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
}

QString ApiClient::ensureDeviceId()
{
    if (m_deviceId)
        return *m_deviceId;
    const QString path = QDir(m_supportDirectory).filePath(kDeviceIdFile);
    QString id;
    {
        // The inner scope closes the file before QSaveFile replaces it below; Windows can refuse
        // to replace a file that is still open.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            id = QString::fromUtf8(file.readAll()).trimmed();
    }
    if (id.isEmpty()) {
        QString hardware;
        try {
            hardware = m_hardwareId ? m_hardwareId() : QString();
        } catch (...) {
            // A provider that throws counts as one without an id, so a request never fails for
            // this reason.
            hardware.clear();
        }
        id = hardware.trimmed();
    }
    if (id.isEmpty()) {
        static constexpr char kHex[] = "0123456789abcdef";
        auto* random = QRandomGenerator::system();
        for (int i = 0; i < 32; ++i)
            id += QLatin1Char(kHex[random->bounded(16)]);
    }
    // QSaveFile writes to a temporary file and swaps it in on commit, so an interrupted write
    // leaves the old id intact. If writing fails, the id still holds for this process, but a
    // random one will differ at the next start.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(id.toUtf8());
        file.commit();
    }
    m_deviceId = id;
    return id;
}

ApiResponse ApiClient::parse(int status, const QByteArray& body) const
{
    if (status < 200 || status > 299)
        return ApiResponse::networkError(QStringLiteral("服务器错误（%1）").arg(status));
    // With exceptions switched off, a malformed body yields a discarded value, which is tested
    // next.
    const ordered_json json = ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded())
        return ApiResponse::networkError(QStringLiteral("服务器响应解析失败"));
    if (!json.is_object())
        return ApiResponse::networkError(QStringLiteral("服务器响应格式异常"));
    return ApiResponse::fromObject(json);
}

QCoro::Task<ApiResponse> ApiClient::get(QString action, ApiParams params)
{
    const QString target = safeTarget(action);
    ApiResponse response;
    try {
        QUrl url(action.startsWith(QLatin1String("http")) ? action : m_baseUrl + QLatin1Char('/') + action);
        if (!url.isValid() || url.host().isEmpty()) {
            qCWarning(lcApi) << "invalid address for" << target;
            co_return ApiResponse::networkError(kRequestFailed);
        }
        // Given parameters replace a query already present in the action; an empty list leaves
        // that query alone. The text is already encoded, so QUrl::DecodedMode would turn "%26"
        // into "%2526".
        if (!params.isEmpty())
            url.setQuery(QString::fromLatin1(encodeQuery(params)), QUrl::StrictMode);

        QNetworkRequest request(url);
        for (const auto& [name, value] : buildHeaders())
            request.setRawHeader(name, value);

        // The reply is released through the event loop because this coroutine may resume from
        // inside the reply's own finished signal, where deleting it directly would be unsafe.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
            m_network.get(request), [](QNetworkReply* r) { r->deleteLater(); });
        // Declared before the timer, so the timer is destroyed first and its callback cannot write
        // to a dead flag.
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        QNetworkReply* raw = reply.get();
        connect(&timer, &QTimer::timeout, raw, [raw, &timedOut] {
            timedOut = true;
            // Aborting makes the reply finish, which resumes the wait below.
            raw->abort();
        });
        timer.start(m_timeout);
        co_await qCoro(raw).waitForFinished();
        timer.stop();

        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Tested first: an aborted reply may already have a status and part of a body, which would
        // otherwise be reported as a parsing failure.
        if (timedOut) {
            response = ApiResponse::networkError(kTimedOut);
        } else if (status.isValid()) {
            // The status outranks the reply's error code, since Qt also sets an error for answers
            // such as 404; parse() then names the status in its message.
            response = parse(status.toInt(), raw->readAll());
        } else if (isSocketError(raw->error())) {
            response = ApiResponse::networkError(kConnectFailed);
        } else {
            response = ApiResponse::networkError(kRequestFailed);
        }
    } catch (const nlohmann::json::exception&) {
        response = ApiResponse::networkError(QStringLiteral("服务器响应格式错误"));
    } catch (const std::exception&) {
        response = ApiResponse::networkError(kRequestFailed);
    }
    qCDebug(lcApi).noquote() << target << "→" << response.errorCode;
    maybeHandleTokenExpired(response);
    co_return response;
}

void ApiClient::maybeHandleTokenExpired(const ApiResponse& response)
{
    // The flag drops further expired answers while a handler is queued or running, so three
    // requests failing together start one sign-out.
    if (!response.isTokenExpired() || !m_onTokenExpired || m_handlingTokenExpiry)
        return;
    // Set before queuing, not when the handler starts, or a second answer could queue another run
    // in between.
    m_handlingTokenExpiry = true;
    // After the caller has its envelope.
    QTimer::singleShot(0, this, [this] { runTokenExpiredHandler(); });
}

QCoro::Task<> ApiClient::runTokenExpiredHandler()
{
    try {
        co_await m_onTokenExpired();
    } catch (const std::exception& error) {
        qCWarning(lcApi) << "sign-out after an expired token failed:" << error.what();
    }
    // Reached also after a caught failure, so the next expired answer can try again.
    m_handlingTokenExpiry = false;
}
