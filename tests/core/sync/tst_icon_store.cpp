/*
 * Checks how pictures are found: IconStore looks up local files by kind and name, and
 * HdImageRepository asks a server for the image addresses of a goods name. The local tests put
 * files into a temporary folder before init or reindex is called. The server test starts a
 * TestServer, registers an account and adds its rows before the first lookup, because the
 * repository fetches once and then answers from what it holds. The last test covers only how a
 * path is joined to a host.
 */
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "sync/hd_image_repository.h"
#include "sync/icon_store.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::await;

class TestIconStore : public QObject {
    Q_OBJECT

private slots:
    void lookups_data();
    void lookups();
    void missingDirectoryIsEmpty();
    void serverImagesByGoods();
    void hdImageUrls_data();
    void hdImageUrls();
};

void TestIconStore::lookups_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("without extension") << "饮料_可乐.png" << "饮料" << "可乐" << true;
    QTest::newRow("with extension") << "饮料_可乐.png" << "饮料" << "可乐.png" << true;
    // The directories a/b play no part in the lookup; only the file name is split into kind and
    // name.
    QTest::newRow("in a sub-directory") << "a/b/饮料_可乐.jpg" << "饮料" << "可乐" << true;
    QTest::newRow("no trimming") << "饮料_可乐.png" << "饮料" << " 可乐" << false;
    // k_tea.v2.png is found as "tea.v2.png" and as "tea.v2", that is whole or with one extension
    // off. "tea" would need two removed.
    QTest::newRow("two dots: whole") << "k_tea.v2.png" << "k" << "tea.v2.png" << true;
    QTest::newRow("two dots: last extension off") << "k_tea.v2.png" << "k" << "tea.v2" << true;
    QTest::newRow("two dots: not both off") << "k_tea.v2.png" << "k" << "tea" << false;
}

void TestIconStore::lookups()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(IconStore::kDirectoryName + QLatin1Char('/') + file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(TestSupport::writeAll(path, "img"));
    IconStore store;
    store.init(dir.path());
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, found);
    const auto result = store.pathFor(kind, name);
    QCOMPARE(result.has_value(), found);
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    if (found)
        QCOMPARE(QFileInfo(*result).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

void TestIconStore::missingDirectoryIsEmpty()
{
    QTemporaryDir dir;
    IconStore store;
    QCOMPARE(store.pathFor("a", "b"), std::nullopt); // before init
    store.init(dir.path());
    // The folder has no picture directory yet; init must take that as an empty store and not as an
    // error.
    QCOMPARE(store.size(), 0);
    // A name that is only an extension is indexed under its whole name only.
    QDir().mkpath(dir.filePath("HZTImage"));
    QVERIFY(TestSupport::writeAll(dir.filePath("HZTImage/.hidden"), "x"));
    QVERIFY(TestSupport::writeAll(dir.filePath("HZTImage/k_n.png"), "x"));
    store.reindex();
    // One key for .hidden and two for k_n.png, with and without its extension, make 3: size counts
    // keys, not files.
    QCOMPARE(store.size(), 3);
    QVERIFY(store.pathFor("k", "n"));
}

void TestIconStore::serverImagesByGoods()
{
    TestServer server;
    QVERIFY(server.start());
    TestDevice device(server.apiBaseUrl(), QStringLiteral("hd-1"));
    QVERIFY(!await(device.auth.registerAccount("a", "secret1", "13400000001", "h@shop.test")));
    // The id is known only after registration, and the stored paths below contain it.
    const QString manager = device.auth.managerId();
    auto add = [&](const QString& goods, const QString& url, int index, bool forbidden = false) {
        QStringList args{"add-hd-image", "--data", server.dataDir(), "--manager", manager, "--goods", goods,
                         "--url", url, "--index", QString::number(index)};
        if (forbidden)
            args << "--forbidden";
        // Each row is written by a separate run of the server executable on the data directory of
        // the running server. Waiting for its exit puts the row in place before the next step.
        QProcess process;
        process.start(TestServer::executable(), args);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
    };
    // Index 2 is added before index 1, so the order expected below must come from the index and
    // not from insertion.
    add("可乐", "hzt_hd_images/" + manager + "/2.png", 2);
    add("可乐", "hzt_hd_images/" + manager + "/1.png", 1);
    add("可乐", "https://cdn.test/3.png", 3);
    add("可乐", "hzt_hd_images/" + manager + "/blocked.png", 0, true);
    add("可乐", "hzt_hd_images/other-shop/x.png", 0); // another shop's path
    add("薯片", "hzt_hd_images2/" + manager + "/g.png", 0);

    const ServiceHosts hosts = ServiceHosts::forServer(QStringLiteral("https://files.test"));
    HdImageRepository repository(device.api, hosts);
    // Blanks around the goods name are ignored. The forbidden row and the one under another shop's
    // path are absent, although their index 0 would put them first.
    QCOMPARE(await(repository.urlsForGoods(manager, QStringLiteral(" 可乐 "))),
             (QStringList{"https://files.test/hzt_hd_images/" + manager + "/1.png",
                          "https://files.test/hzt_hd_images/" + manager + "/2.png", "https://cdn.test/3.png"}));
    QCOMPARE(await(repository.urlsForGoods(manager, QStringLiteral("薯片"))).size(), 1);
    QCOMPARE(await(repository.urlsForGoods(manager, QStringLiteral("无"))), QStringList());
    // Three lookups, one of them for a name without images, still cost one request: an unknown
    // name does not cause another fetch.
    QCOMPARE(repository.requestsSent(), 1); // one request per repository and manager
    // With an empty manager id, refresh sends nothing.
    await(repository.refresh(QString()));
    QCOMPARE(repository.requestsSent(), 1);
}

void TestIconStore::hdImageUrls_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("absolute") << " https://cdn.test/a.png " << "https://cdn.test/a.png";
    // The first path segment picks the host: hzt_hd_images2 goes to globalFileHost, hzt_hd_images
    // to fileHost. The configured global host ends in a slash, yet the result has just one.
    QTest::newRow("global host") << "hzt_hd_images2/7/a.png" << "https://global.test/hzt_hd_images2/7/a.png";
    QTest::newRow("file host") << "hzt_hd_images/7/a.png" << "https://files.test/hzt_hd_images/7/a.png";
}

void TestIconStore::hdImageUrls()
{
    QTemporaryDir dir;
    const QByteArray hostsJson = R"({"fileHost":"https://files.test","globalFileHost":"https://global.test/"})";
    QVERIFY(TestSupport::writeAll(dir.filePath("service_hosts.json"), hostsJson));
    QFETCH(QString, path);
    QTEST(HdImageRepository::buildHdImageUrl(ServiceHosts::load(dir.path()), path), "url");
}

QTEST_GUILESS_MAIN(TestIconStore)
#include "tst_icon_store.moc"
