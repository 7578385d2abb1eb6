#pragma once

// Talks to a TestServer the way the application does: GET /php/<action> with
// the client's headers, multipart uploads, plain file downloads, and raw
// bytes over a socket for requests a URL class would tidy up.

#include "support/test_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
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
                 const QString& fileField = QStringLiteral("upFile[]"), const Params& extra = {})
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
        for (const auto& [name, value] : extra)
            addField(name, value);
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

    // A database upload with extra text fields before the file part.
    Reply uploadWithFields(const QString& managerId, const QByteArray& zip, const Identity& who, const Params& extra)
    {
        return upload(QStringLiteral("data"), managerId, zip, who, QStringLiteral("upFile[]"), extra);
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

    // What came back for a request whose body may never be sent in full.
    struct Exchange {
        int status = -1;
        QByteArray answer;
        bool closed = false;    // the server ended the connection
        qint64 elapsedMs = 0;
        qint64 sentBytes = 0;   // how much of `body` the server took before it ended
    };

    // Sends the head, then the body in pieces of `piece` bytes every `pauseMs`,
    // stopping as soon as the server answers or closes; waits at most `limitMs`.
    // From `source` (a loopback address) when given.
    Exchange exchange(const QByteArray& head, const QByteArray& body = {}, int piece = 64 * 1024, int pauseMs = 0,
                      int limitMs = 10000, const QString& source = {})
    {
        Exchange result;
        QTcpSocket socket;
        if (!source.isEmpty() && !socket.bind(QHostAddress(source)))
            return result;
        QElapsedTimer timer;
        timer.start();
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
        if (!socket.waitForConnected(kWaitMs))
            return result;
        // The first piece goes with the head; then the server has a moment to answer
        // from the head alone before any more is sent. A peer still writing when the
        // server closes would lose the answer to the reset that follows.
        socket.write(head + body.left(piece));
        qint64 offset = std::min<qint64>(piece, body.size());
        bool first = true;
        while (timer.elapsed() < limitMs && socket.state() == QAbstractSocket::ConnectedState) {
            const bool sending = offset < body.size() && result.answer.isEmpty();
            socket.waitForReadyRead(sending ? (first && pauseMs == 0 ? 2000 : std::max(pauseMs, 1)) : 100);
            first = false;
            result.answer += socket.readAll();
            if (offset < body.size() && result.answer.isEmpty() && socket.state() == QAbstractSocket::ConnectedState) {
                const QByteArray chunk = body.mid(offset, piece);
                socket.write(chunk);
                offset += chunk.size();
                socket.waitForBytesWritten(100);
            }
        }
        result.answer += socket.readAll();
        result.closed = socket.state() != QAbstractSocket::ConnectedState;
        result.elapsedMs = timer.elapsed();
        result.sentBytes = offset;
        const auto statusLine = result.answer.left(result.answer.indexOf("\r\n")).split(' ');
        result.status = statusLine.size() >= 2 ? statusLine.at(1).toInt() : -1;
        return result;
    }

    // The same GET as get(), from another loopback address (e.g. "127.0.0.2").
    Reply getFrom(const QString& source, const QString& action, const Params& params = {}, const Identity& who = {})
    {
        QByteArray query;
        for (const auto& [name, value] : params)
            query += (query.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        const QByteArray head = "GET /php/" + action.toUtf8() + (query.isEmpty() ? "" : "?" + query)
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Device-Id: " + who.deviceId.toUtf8() + "\r\nAuthorization: "
            + who.token.toUtf8() + "\r\nConnection: close\r\n\r\n";
        const Exchange answer = exchange(head, {}, 0, 0, kWaitMs, source);
        Reply reply;
        reply.status = answer.status;
        reply.json = envelopeOf(answer.answer);
        return reply;
    }

    // The envelope of a raw answer, plain or chunked.
    static QJsonObject envelopeOf(const QByteArray& answer)
    {
        const auto headerEnd = answer.indexOf("\r\n\r\n");
        QByteArray body = answer.mid(headerEnd + 4);
        if (answer.left(headerEnd).toLower().contains("transfer-encoding: chunked")) {
            QByteArray joined;
            qsizetype at = 0;
            while (at < body.size()) {
                const auto lineEnd = body.indexOf("\r\n", at);
                if (lineEnd < 0)
                    break;
                bool ok = false;
                const int size = body.mid(at, lineEnd - at).toInt(&ok, 16);
                if (!ok || size == 0)
                    break;
                joined += body.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
            }
            body = joined;
        }
        return QJsonDocument::fromJson(body).object();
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
        if (answer.left(headerEnd).toLower().contains("transfer-encoding: chunked"))
            return answer.endsWith("\r\n0\r\n\r\n");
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
