#pragma once

// Talks to a TestServer the way the application does: GET /php/<action> with
// the client's headers, multipart uploads, plain file downloads, and raw
// bytes over a socket for requests a URL class would tidy up.

#include "support/test_server.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

using Params = QList<std::pair<QString, QString>>;

struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    QJsonObject json;  // the envelope when the body is a JSON object

    int code() const { return json.value(QStringLiteral("error_code")).toInt(-999); }
    QString message() const { return json.value(QStringLiteral("error_msg")).toString(); }
    QJsonValue data() const { return json.value(QStringLiteral("data")); }
    QJsonObject first() const { return data().toArray().at(0).toObject(); }
    QString text(const char* key) const { return json.value(QLatin1String(key)).toString(); }
};

// Who is calling: the token goes to Authorization, clerk sets the Clerk header.
struct Identity {
    QString token;
    bool clerk = false;
    QString deviceId = QStringLiteral("device-test-1");
};

class ServerTestClient {
public:
    explicit ServerTestClient(TestServer& server) : m_server(server) {}

    Reply get(const QString& action, const Params& params = {}, const Identity& who = {})
    {
        QByteArray query;
        for (const auto& [name, value] : params) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        QUrl url(m_server.apiBaseUrl() + QLatin1Char('/') + action);
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        addHeaders(request, who);
        return finish(m_network.get(request));
    }

    // The application's upload: text fields, then the file part.
    Reply upload(const QString& type, const QString& managerId, const QByteArray& zip, const Identity& who,
                 const QString& fileField = QStringLiteral("upFile[]"))
    {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto addField = [&](const QString& name, const QString& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multipart->append(part);
        };
        if (!type.isNull())
            addField(QStringLiteral("type"), type);
        if (!managerId.isNull())
            addField(QStringLiteral("manager_id"), managerId);
        if (!fileField.isEmpty()) {
            QHttpPart file;
            file.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"FMDB.zip\"").arg(fileField));
            file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/zip"));
            file.setBody(zip);
            multipart->append(file);
        }
        QNetworkRequest request(QUrl(m_server.apiBaseUrl() + QStringLiteral("/UploadFilesHztData")));
        addHeaders(request, who);
        QNetworkReply* reply = m_network.post(request, multipart);
        multipart->setParent(reply);
        return finish(reply);
    }

    // A plain GET below the server root, e.g. a download_path.
    Reply fetch(const QString& path)
    {
        return finish(m_network.get(QNetworkRequest(QUrl(m_server.baseUrl() + QLatin1Char('/') + path))));
    }

    // Sends bytes as they are and answers the status code and the whole answer.
    std::pair<int, QByteArray> raw(const QByteArray& request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
        if (!socket.waitForConnected(kWaitMs))
            return {-1, {}};
        socket.write(request);
        socket.waitForBytesWritten(kWaitMs);
        QByteArray answer;
        while (socket.waitForReadyRead(kWaitMs)) {
            answer += socket.readAll();
            if (answerComplete(answer))
                break;
        }
        answer += socket.readAll();
        const auto statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
        return {statusLine.size() >= 2 ? statusLine.at(1).toInt() : -1, answer};
    }

    QNetworkAccessManager& network() { return m_network; }

    Reply finish(QNetworkReply* reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A guard against a hung server, far longer than any request takes.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        result.body = reply->readAll();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const auto document = QJsonDocument::fromJson(result.body);
        if (document.isObject())
            result.json = document.object();
        reply->deleteLater();
        return result;
    }

private:
    static constexpr int kWaitMs = 20000;

    static bool answerComplete(const QByteArray& answer)
    {
        const auto headerEnd = answer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        const auto lengthAt = answer.toLower().indexOf("content-length:");
        if (lengthAt < 0 || lengthAt > headerEnd)
            return true;
        const auto lineEnd = answer.indexOf("\r\n", lengthAt);
        const int length = answer.mid(lengthAt + 15, lineEnd - lengthAt - 15).trimmed().toInt();
        return answer.size() >= headerEnd + 4 + length;
    }

    static void addHeaders(QNetworkRequest& request, const Identity& who)
    {
        request.setRawHeader("X-Api-Source", "linux");
        request.setRawHeader("X-Api-Version", "1.0.0");
        request.setRawHeader("X-Device-Id", who.deviceId.toUtf8());
        request.setRawHeader("X-Api-Timestamp", QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "123456");
        request.setRawHeader("Authorization", who.token.toUtf8());
        request.setRawHeader("Clerk", who.clerk ? "1" : "");
        request.setRawHeader("Cache-Control", "no-cache");
    }

    TestServer& m_server;
    QNetworkAccessManager m_network;
};

// A manager account made through the API, with its current token.
struct Account {
    QString userName;
    QString password;
    QString email;
    QString security;
    QString managerId;
    QString token;

    Identity identity(const QString& device = QStringLiteral("device-test-1")) const
    {
        return Identity {token, false, device};
    }
};

inline Account registerAccount(ServerTestClient& client, const QString& userName,
                               const QString& deviceId = QStringLiteral("device-test-1"))
{
    Account account {userName, QStringLiteral("pass-") + userName, userName + QStringLiteral("@example.com"),
                     QStringLiteral("答案 ") + userName, {}, {}};
    const Reply reply = client.get(QStringLiteral("UserLogin"),
                                   {{QStringLiteral("action"), QStringLiteral("register")},
                                    {QStringLiteral("userName"), account.userName},
                                    {QStringLiteral("password"), account.password},
                                    {QStringLiteral("email"), account.email},
                                    {QStringLiteral("security"), account.security}},
                                   Identity {{}, false, deviceId});
    account.managerId = reply.first().value(QStringLiteral("manager_id")).toString();
    account.token = reply.text("user_token");
    return account;
}
