// Many devices connected at once: httplib holds one thread per connection for as
// long as it is open, so a connection beyond the thread pool waits for one of the
// others to end. A busy shop's devices (and a load of them) must not queue behind
// connections that are only waiting for their peer.

#include "server/server_test_client.h"
#include "support/test_support.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 20000;

// An upload whose body stops short: the server's thread waits for the rest.
QByteArray unfinishedUpload(int bodyBytes)
{
    return "POST /php/UploadFilesHztData HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: multipart/form-data; boundary=stockmere\r\nContent-Length: "
        + QByteArray::number(bodyBytes) + "\r\n\r\n--stockmere\r\n";
}

QByteArray readAnswer(QTcpSocket& socket)
{
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(kWaitMs))
        answer += socket.readAll();
    return answer;
}

} // namespace

class TestServerConnections : public QObject {
    Q_OBJECT

private slots:
    void connectionsBeyondThePoolAreServed_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<QStringList>("extraArgs");
        // 40 held connections: more than the 32 threads the server once had in all.
        QTest::newRow("default limit") << 40 << QStringList {};
        QTest::newRow("limit just above the held ones") << 12 << QStringList {QStringLiteral("--threads"), QStringLiteral("13")};
    }

    void connectionsBeyondThePoolAreServed()
    {
        QFETCH(int, held);
        QFETCH(QStringList, extraArgs);
        TestServer server;
        // Long enough that nothing here ends a held connection but the test itself.
        QVERIFY(server.start(extraArgs + QStringList {QStringLiteral("--read-timeout"), QStringLiteral("3600")}));
        ServerTestClient client(server);

        const QByteArray head = unfinishedUpload(1000);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < held; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QStringLiteral("127.0.0.1"), server.port());
            QVERIFY(socket->waitForConnected(kWaitMs));
            socket->write(head);
            QVERIFY(socket->waitForBytesWritten(kWaitMs));
            sockets.push_back(std::move(socket));
        }

        // Another device still gets its answer while every held connection waits.
        const auto [status, answer] = client.raw(
            "GET /php/CheckDeviceAccount HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(status, 200);
        QVERIFY2(answer.contains("\"error_code\""), answer.constData());

        // The held ones are answered too once their body ends (a refusal: it names no file).
        for (auto& socket : sockets) {
            socket->write(QByteArray(1000 - QByteArray("--stockmere\r\n").size(), 'x'));
            QVERIFY(socket->waitForBytesWritten(kWaitMs));
        }
        for (auto& socket : sockets) {
            const QByteArray reply = readAnswer(*socket);
            QVERIFY2(reply.startsWith("HTTP/1.1 "), reply.constData());
        }
        QVERIFY(server.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestServerConnections)
#include "tst_server_connections.moc"
