/*
 * Exercises the classes that carry operating-system events into the app: a file-open channel, a
 * lifecycle channel, a browser launcher and the host that passes a file from a second launch to
 * the first. For the first three, lambdas and direct handler calls play the platform side. The
 * host tests run both ends in one process and use temporary support directories, which keep them
 * apart from each other and from an app in use.
 */
#include "platform/desktop_file_open_host.h"
#include "platform/native_channels.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

class TestNativeChannels : public QObject {
    Q_OBJECT

private slots:
    void launchFileWaitsForTheListener();
    void laterPathsReplacePendingAndGoStraightToTheListener();
    void lifecycleEventsReachListenersInOrder();
    void browserFallsBackToTheGenericLauncher_data();
    void browserFallsBackToTheGenericLauncher();
    void fileFromArguments_data();
    void fileFromArguments();
    void secondLaunchHandsItsFileToTheRunningInstance();
    void socketLivesInTheUsersRuntimeDirectory();
};

// A path known before there is a listener is held, trimmed, and delivered inside setListener().
// Delivery also empties the pending slot, so the path is not routed twice. The counter shows that
// the second initialize() does not ask again.
void TestNativeChannels::launchFileWaitsForTheListener()
{
    FileOpenChannel channel;
    int queries = 0;
    const auto query = [&queries]() -> std::optional<QString> {
        ++queries;
        return QStringLiteral("  /tmp/goods.xlsx ");
    };
    channel.initialize(query);
    channel.initialize(query); // once only
    QCOMPARE(queries, 1);
    QCOMPARE(channel.pendingOpenedFile().value_or(QString()), QStringLiteral("/tmp/goods.xlsx"));

    QStringList routed;
    channel.setListener([&routed](const QString& path) { routed << path; });
    QCOMPARE(routed, QStringList{QStringLiteral("/tmp/goods.xlsx")});
    QVERIFY(!channel.pendingOpenedFile());
}

void TestNativeChannels::laterPathsReplacePendingAndGoStraightToTheListener()
{
    FileOpenChannel channel;
    channel.initialize([] { return std::optional<QString>(); });
    channel.handleOpenFile(QStringLiteral("/a.xlsx"));
    channel.handleOpenFile(QStringLiteral("/b.xlsx"));
    // Blank text and an invalid QVariant are ignored; they must not wipe /b.xlsx, which has
    // already replaced /a.xlsx.
    channel.handleOpenFile(QStringLiteral("   "));
    channel.handleOpenFile(QVariant());
    QCOMPARE(channel.pendingOpenedFile().value_or(QString()), QStringLiteral("/b.xlsx"));

    QStringList routed;
    channel.setListener([&routed](const QString& path) { routed << path; });
    channel.handleOpenFile(QStringLiteral("/c.xlsx"));
    QCOMPARE(routed, (QStringList{QStringLiteral("/b.xlsx"), QStringLiteral("/c.xlsx")}));
}

void TestNativeChannels::lifecycleEventsReachListenersInOrder()
{
    NativeLifecycleChannel channel;
    channel.initialize();
    QStringList seen;
    channel.addListener([&seen](const NativeLifecycleEvent& e) { seen << QStringLiteral("1:") + e.toString(); });
    channel.addListener([&seen](const NativeLifecycleEvent& e) { seen << QStringLiteral("2:") + e.state; });

    // isTablet arrives as the text "true" and is read as false; a real boolean, as in the last
    // call, gives true.
    channel.handleCall(QStringLiteral("nativeLifecycle"),
                       QVariantMap{{QStringLiteral("state"), QStringLiteral("resumed")},
                                   {QStringLiteral("platform"), QStringLiteral("android")},
                                   {QStringLiteral("isTablet"), QStringLiteral("true")}});
    // This call and the next add nothing to seen: one has no map, the other an unknown method
    // name. The last call lacks state and platform, which become empty strings, yet it still
    // reaches both listeners.
    channel.handleCall(QStringLiteral("nativeLifecycle"), QStringLiteral("not a map"));
    channel.handleCall(QStringLiteral("other"), QVariantMap{});
    channel.handleCall(QStringLiteral("nativeLifecycle"), QVariantMap{{QStringLiteral("isTablet"), true}});

    QCOMPARE(seen, (QStringList{
        QStringLiteral("1:NativeLifecycleEvent(state: resumed, platform: android, isTablet: false)"),
        QStringLiteral("2:resumed"),
        QStringLiteral("1:NativeLifecycleEvent(state: , platform: , isTablet: true)"),
        QStringLiteral("2:")}));
}

void TestNativeChannels::browserFallsBackToTheGenericLauncher_data()
{
    QTest::addColumn<int>("native"); // -1 no native side, 0 answers false, 1 answers true
    QTest::addColumn<bool>("generic");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("genericAsked");
    QTest::newRow("native opens") << 1 << false << true << false;
    QTest::newRow("native says no") << 0 << true << true << true;
    QTest::newRow("no native side") << -1 << true << true << true;
    QTest::newRow("nothing opens") << 0 << false << false << true;
}

void TestNativeChannels::browserFallsBackToTheGenericLauncher()
{
    QFETCH(int, native);
    QFETCH(bool, generic);
    QFETCH(bool, opened);
    QFETCH(bool, genericAsked);
    SystemBrowserLauncher launcher;
    launcher.setNativeOpen([native](const QUrl&) -> std::optional<bool> {
        if (native < 0)
            return std::nullopt;
        return native == 1;
    });
    // Records whether the fallback was consulted, since the result alone cannot tell which side
    // opened the page.
    bool asked = false;
    launcher.setGenericOpen([&asked, generic](const QUrl&) {
        asked = true;
        return generic;
    });
    QCOMPARE(launcher.open(QUrl(QStringLiteral("https://example.test/html/app_download.html"))), opened);
    QCOMPARE(asked, genericAsked);
}

void TestNativeChannels::fileFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QStringList{"stockmere"} << "";
    QTest::newRow("options only") << QStringList{"stockmere", "--self-test"} << "";
    QTest::newRow("absolute") << QStringList{"stockmere", "/data/goods.xlsx"} << "/data/goods.xlsx";
    // Here -x takes no value, so the path after it counts, and the first of two files wins. In the
    // next row --data and --server swallow the argument behind them.
    QTest::newRow("after option") << QStringList{"stockmere", "-x", "/d/a.xlsx", "/d/b.xlsx"} << "/d/a.xlsx";
    QTest::newRow("option values are not files")
        << QStringList{"stockmere", "--data", "/shop", "--server", "http://127.0.0.1:1", "/d/a.xlsx"} << "/d/a.xlsx";
}

void TestNativeChannels::fileFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(DesktopFileOpenHost::fileFromArguments(arguments).value_or(QString()), file);
}

void TestNativeChannels::secondLaunchHandsItsFileToTheRunningInstance()
{
    QTemporaryDir support;
    QTemporaryDir otherSupport;
    DesktopFileOpenHost running(support.path());
    // The result tells whether another copy took the message, so before listen() it must be false.
    QVERIFY(!running.forwardToRunningInstance(std::nullopt)); // nobody runs yet
    QVERIFY(running.listen());
    QSignalSpy opened(&running, &DesktopFileOpenHost::fileOpened);
    QSignalSpy activated(&running, &DesktopFileOpenHost::activationRequested);

    // Another support directory is another instance: it does not reach this one.
    QVERIFY(!DesktopFileOpenHost(otherSupport.path()).forwardToRunningInstance(QStringLiteral("/x.xlsx")));

    DesktopFileOpenHost second(support.path());
    QVERIFY(second.forwardToRunningInstance(QStringLiteral("/data/库存.xlsx")));
    // The running host lives in this same thread and needs its event loop to take the message.
    // QTRY_COMPARE keeps the loop turning, where a plain compare could look too early.
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toString(), QStringLiteral("/data/库存.xlsx"));
    QVERIFY(second.forwardToRunningInstance(std::nullopt));
    // Activation is requested with and without a file, hence 2 after two forwards. Waiting for it
    // first gives the next check its meaning: the second message has been handled and still opened
    // no file.
    QTRY_COMPARE(activated.count(), 2);
    QCOMPARE(opened.count(), 1);
}

void TestNativeChannels::socketLivesInTheUsersRuntimeDirectory()
{
    QTemporaryDir runtime; // 0700, like the session's own
    QTemporaryDir support;
    // The variable belongs to the whole process, so it is put back at the end. A null value means
    // it was unset and must be unset again, not left empty.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Set before the hosts are built and kept until they are gone, so both sides look for the
    // socket in the same directory.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Sockets only: other tests running beside this one make and remove folders there.
    const auto inTmp = [] {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("stockmere-*")}, QDir::System);
    };
    const QStringList before = inTmp();
    {
        DesktopFileOpenHost running(support.path());
        QVERIFY(running.listen());
        // Not a name in the shared /tmp that another user could take first.
        const QStringList sockets = QDir(runtime.path()).entryList({QStringLiteral("stockmere-*")}, QDir::System);
        QCOMPARE(sockets.size(), 1);
        // Compared with the earlier list instead of an empty one, as another running copy may
        // already own sockets there.
        QCOMPARE(inTmp(), before);
        QSignalSpy opened(&running, &DesktopFileOpenHost::fileOpened);
        QVERIFY(DesktopFileOpenHost(support.path()).forwardToRunningInstance(QStringLiteral("/a.xlsx")));
        QTRY_COMPARE(opened.count(), 1);
    }
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

QTEST_GUILESS_MAIN(TestNativeChannels)
#include "tst_native_channels.moc"
