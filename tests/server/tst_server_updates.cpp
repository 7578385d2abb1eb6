// The reference server's update directory (--updates DIR): both descriptions,
// and the installers beside them; nothing outside DIR, no link, no folder.

#include "server_test_client.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Starts one real server over a temporary update directory and checks which requests get a file
// and which get a 404. Setup fills the directory, starts the server and only then builds the
// client; the tests for descriptions, the installer and refusals share that pair and change
// nothing, so their order is free. The last two tests start servers of their own, because they
// need different arguments.
class TestServerUpdates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // One call makes both the update directory and, inside it, a folder named like an
        // installer.
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("updates/folder.deb")));
        m_updates = m_root.filePath(QStringLiteral("updates"));
        QVERIFY(TestSupport::writeAll(m_updates + QStringLiteral("/stockmere_0.2.0_amd64.deb"), m_package));
        QVERIFY(TestSupport::writeAll(m_updates + QStringLiteral("/update_api_linux.json"), m_linux));
        QVERIFY(TestSupport::writeAll(m_updates + QStringLiteral("/.hidden"), "hidden"));
        QVERIFY(TestSupport::writeAll(m_root.filePath(QStringLiteral("secret.txt")), "secret"));
        // The link's own name looks like an installer, so only its being a link to a file outside
        // can explain a refusal.
        QVERIFY(QFile::link(m_root.filePath(QStringLiteral("secret.txt")), m_updates + QStringLiteral("/link.deb")));
        QVERIFY(m_server.start({QStringLiteral("--updates"), m_updates}));
        m_client = std::make_unique<ServerTestClient>(m_server);
    }

    void descriptions()
    {
        const Reply linux = m_client->fetch(QStringLiteral("php/update_api_linux.json?t=1"));
        QCOMPARE(linux.status, 200);
        QCOMPARE(linux.body, m_linux);
        // Not published: the answer that offers nothing.
        const Reply windows = m_client->fetch(QStringLiteral("php/update_api_win.json?t=2"));
        QCOMPARE(windows.status, 200);
        // The fallback of -1 keeps a missing field or a body that is not JSON from passing as 0.
        QCOMPARE(QJsonDocument::fromJson(windows.body).object().value("UpdateStatus").toInt(-1), 0);
    }

    void installer()
    {
        const Reply reply = m_client->fetch(QStringLiteral("updates/stockmere_0.2.0_amd64.deb?v=200"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, m_package);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("parent") << QByteArray("/updates/../secret.txt");
        // %2F decodes to a slash, so this becomes the row above if decoded; %5C below is a
        // backslash.
        QTest::newRow("encoded parent") << QByteArray("/updates/..%2Fsecret.txt");
        QTest::newRow("encoded slash") << QByteArray("/updates/%2e%2e%2fsecret.txt");
        QTest::newRow("backslash") << QByteArray("/updates/..%5Csecret.txt");
        QTest::newRow("absolute") << QByteArray("/updates//etc/passwd");
        QTest::newRow("hidden file") << QByteArray("/updates/.hidden");
        QTest::newRow("folder") << QByteArray("/updates/folder.deb");
        QTest::newRow("link to a file outside") << QByteArray("/updates/link.deb");
        QTest::newRow("missing") << QByteArray("/updates/none.deb");
        QTest::newRow("no name") << QByteArray("/updates/");
    }

    void refusals()
    {
        QFETCH(QByteArray, path);
        // The request is written out by hand so the path goes out exactly as the row spells it,
        // dots and escapes included.
        const auto [status, answer] = m_client->raw("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(status, 404);
        // Stricter than the file's content: an error page repeating a path with secret.txt in it
        // fails too.
        QVERIFY(!answer.contains("secret"));
        QVERIFY(!answer.contains("hidden"));
    }

    void withoutTheOption()
    {
        TestServer plain;
        QVERIFY(plain.start());
        ServerTestClient client(plain);
        QCOMPARE(client.fetch(QStringLiteral("updates/stockmere_0.2.0_amd64.deb")).status, 404);
        QCOMPARE(QJsonDocument::fromJson(client.fetch(QStringLiteral("php/update_api_linux.json")).body)
                     .object()
                     .value("UpdateStatus")
                     .toInt(-1),
                 0);
    }

    void notADirectory()
    {
        TestServer broken;
        QVERIFY(!broken.start({QStringLiteral("--updates"), m_root.filePath(QStringLiteral("secret.txt"))}));
    }

private:
    // Members are destroyed in reverse order: the client, then the server, and the directory it
    // serves last.
    QTemporaryDir m_root;
    QString m_updates;
    const QByteArray m_package = QByteArray("package bytes ").repeated(500);
    const QByteArray m_linux = R"({"Code":0,"UpdateStatus":1,"VersionName":"0.2.0"})";
    TestServer m_server;
    std::unique_ptr<ServerTestClient> m_client;
};

QTEST_GUILESS_MAIN(TestServerUpdates)
#include "tst_server_updates.moc"
