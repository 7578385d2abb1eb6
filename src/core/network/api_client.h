#pragma once

#include "network/api_response.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// Named query parameters of an action, in the order they are sent.
using ApiParams = QList<std::pair<QString, QString>>;
using ApiHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The one client of the server's actions. Every call yields an envelope and
// never throws: transport, status and format failures become code "-99" with
// a message the user can read. A "-2" answer starts the sign-out once.
class ApiClient : public QObject {
    Q_OBJECT

public:
    static inline const QString kDeviceIdFile = QStringLiteral("device_id.txt");
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

    ApiClient(QNetworkAccessManager& network, QString supportDirectory, QString baseUrl,
              QObject* parent = nullptr);

    QCoro::Task<ApiResponse> get(QString action, ApiParams params = {});

    // The request headers without "Content-Type", for multipart uploads.
    ApiHeaders multipartHeaders();
    ApiHeaders buildHeaders();

    // This installation's id: "device_id.txt", else derived from the machine,
    // else random; computed once per process.
    QString ensureDeviceId();
    // The id was computed in this process already: ensureDeviceId() answers from memory.
    bool hasDeviceId() const { return m_deviceId.has_value(); }

    // Where "device_id.txt" lives.
    const QString& supportDirectory() const { return m_supportDirectory; }
    const QString& baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& url) { m_baseUrl = url; }
    const std::optional<QString>& userToken() const { return m_userToken; }
    void setUserToken(std::optional<QString> token) { m_userToken = std::move(token); }
    bool isClerk() const { return m_isClerk; }
    void setClerk(bool clerk) { m_isClerk = clerk; }
    const QString& apiVersion() const { return m_apiVersion; }
    void setApiVersion(const QString& version) { m_apiVersion = version; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // Runs after an expired-token answer, at most once at a time.
    void setOnTokenExpired(std::function<QCoro::Task<>()> handler) { m_onTokenExpired = std::move(handler); }
    // The platform's hardware id; replaced in tests.
    void setHardwareIdProvider(std::function<QString()> provider) { m_hardwareId = std::move(provider); }
    bool isHandlingTokenExpiry() const { return m_handlingTokenExpiry; }

    // "windows", "linux", "macos", "android", "ios".
    static QString platformName();
    // Milliseconds since the epoch followed by six random digits.
    static QString timestampHeader();
    // Values percent-encoded as in a standard URL query; an empty list gives "".
    static QByteArray encodeQuery(const ApiParams& params);

private:
    ApiResponse parse(int status, const QByteArray& body) const;
    void maybeHandleTokenExpired(const ApiResponse& response);
    QCoro::Task<> runTokenExpiredHandler();
    static QString defaultHardwareId();

    QNetworkAccessManager& m_network;
    QString m_supportDirectory;
    QString m_baseUrl;
    std::optional<QString> m_userToken;
    bool m_isClerk = false;
    QString m_apiVersion = QStringLiteral("1.0.0");
    std::function<QCoro::Task<>()> m_onTokenExpired;
    bool m_handlingTokenExpiry = false;
    std::optional<QString> m_deviceId;
    std::function<QString()> m_hardwareId = &ApiClient::defaultHardwareId;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
};
