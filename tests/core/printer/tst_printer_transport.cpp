/*
 * Sends print jobs to a fake printer on the loopback address and to device paths, then checks the
 * outcome and its Chinese and English texts. Small helpers build the target and wait for the
 * future while the event loop keeps turning, which the fake printer depends on. Further tests
 * cover the parsing of typed addresses and the settings file, including the fall back to defaults
 * when its values are unusable.
 */
#include "printer/printer_settings.h"
#include "printer/printer_transport.h"

#include "fake_printer.h"

#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Waits for the worker without blocking the loop the fake printer runs on.
SendResult await(const QFuture<SendResult>& future)
{
    // The spy is connected before the future is set, so the finished signal cannot slip by unseen.
    QFutureWatcher<SendResult> watcher;
    QSignalSpy done(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    // The 30 seconds limit only this wait. If they run out, result() below still blocks until the
    // worker is done.
    if (!watcher.isFinished())
        done.wait(30000);
    return future.result();
}

// The host is a default for the loopback tests; networkFailures() replaces it with the one from
// its row.
PrintTarget network(quint16 port)
{
    PrintTarget target;
    target.kind = PrintTarget::Kind::Network;
    target.host = QStringLiteral("127.0.0.1");
    target.port = port;
    return target;
}

PrintTarget device(const QString& path)
{
    PrintTarget target;
    target.kind = PrintTarget::Kind::Device;
    target.devicePath = path;
    return target;
}

} // namespace

class TestPrinterTransport : public QObject {
    Q_OBJECT

private slots:
    void networkPrinterReceivesEveryByte()
    {
        FakePrinter printer;
        // The length is given explicitly: ESC, @, seven letters and the newline make 10 bytes.
        QByteArray job("\x1b@receipt\n", 10);
        // Adds the values 0 to 250 over and over, zero bytes included, for a job of 20010 bytes.
        // The period of 251 does not line up with power-of-two block sizes, so a lost or swapped
        // block shows up in the comparison.
        for (int i = 0; i < 20000; ++i)
            job.append(char(i % 251));
        const SendResult result = await(PrinterTransport::send(network(printer.port()), job, 10000));
        QVERIFY2(result.ok, qPrintable(result.en));
        QCOMPARE(result.zh, QStringLiteral("已发送到打印机"));
        // The sender can report success before the fake has read the last bytes, so the closed
        // connection is awaited before the contents are compared.
        QTRY_COMPARE(printer.closed(), 1);
        QCOMPARE(printer.received(), job);
    }

    void networkFailures_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("listenWithoutReading");
        // The two text columns hold only the beginning of the message, so details that follow it
        // do not matter.
        QTest::addColumn<QString>("zhStart");
        QTest::addColumn<QString>("enStart");
        QTest::newRow("refused") << QStringLiteral("127.0.0.1") << false << QStringLiteral("打印机拒绝连接")
                                 << QStringLiteral("The printer refused the connection");
        QTest::newRow("stalled printer: the time limit ends the job")
            << QStringLiteral("127.0.0.1") << true << QStringLiteral("打印机未及时接收数据")
            << QStringLiteral("The printer did not take the data in time");
        // The top-level domain .invalid is reserved and never resolves, so the lookup fails on any
        // properly set up network.
        QTest::newRow("unknown host") << QStringLiteral("no-such-printer.invalid") << false
                                      << QStringLiteral("找不到打印机地址") << QStringLiteral("Printer address");
    }

    void networkFailures()
    {
        QFETCH(QString, host);
        QFETCH(bool, listenWithoutReading);
        QFETCH(QString, zhStart);
        QFETCH(QString, enStart);
        // Built for each row but used only by the stalled one; the others aim at a closed port.
        FakePrinter stalled(false);
        PrintTarget target = network(listenWithoutReading ? stalled.port() : closedPort());
        target.host = host;
        // Far more than the socket buffers hold.
        const QByteArray job(listenWithoutReading ? 64 * 1024 * 1024 : 16, 'x');
        // In the stalled row 64 MiB cannot drain into a peer that does not read, so only the limit
        // of 500 can end the job. The other rows send 16 bytes and fail before the data matters.
        const SendResult result = await(PrinterTransport::send(target, job, 500));
        QVERIFY(!result.ok);
        QVERIFY2(result.zh.startsWith(zhStart), qPrintable(result.zh));
        QVERIFY2(result.en.startsWith(enStart), qPrintable(result.en));
    }

    void deviceFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("zhStart");
        // /dev/null accepts and discards whatever is written, so success here needs no printer.
        QTest::newRow("a character device takes the job") << QStringLiteral("/dev/null") << true << QStringLiteral("已发送到打印机");
        // On Linux /dev/full opens normally and then fails each write with "no space left", which
        // separates a write error from an open error.
        QTest::newRow("a device that fails the write") << QStringLiteral("/dev/full") << false << QStringLiteral("写入打印设备 /dev/full 失败");
        QTest::newRow("no such device") << QStringLiteral("/dev/usb/lp-missing") << false << QStringLiteral("找不到打印设备");
        QTest::newRow("relative path") << QStringLiteral("dev/usb/lp0") << false << QStringLiteral("请输入打印设备的完整路径");
        // Refused for the way it is written, with the same text as a relative path, although its
        // target /dev/null would take the job.
        QTest::newRow("dot-dot path") << QStringLiteral("/dev/usb/../null") << false << QStringLiteral("请输入打印设备的完整路径");
    }

    void deviceFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QFETCH(QString, zhStart);
        const SendResult result = await(PrinterTransport::send(device(path), QByteArray("\x1b@hello\n"), 2000));
        QCOMPARE(result.ok, ok);
        QVERIFY2(result.zh.startsWith(zhStart), qPrintable(result.zh));
        QVERIFY(!result.en.isEmpty());
    }

    // A path to an ordinary file is refused and the file is left as it was:
    // a mistyped path must never overwrite a document.
    void ordinaryFilesAreNotPrinters()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        {
            // The inner scope closes the file, so its text is on disk before the transport looks
            // at the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        SendResult result = await(PrinterTransport::send(device(path), QByteArray("\x1b@"), 2000));
        QVERIFY(!result.ok);
        QCOMPARE(result.zh, path + QStringLiteral(" 不是打印设备"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        // Nor is a file created where none was.
        const QString absent = dir.filePath(QStringLiteral("lp0"));
        // The folder exists and only the file is absent, so opening with a create flag would
        // succeed and leave a file behind.
        result = await(PrinterTransport::send(device(absent), QByteArray("\x1b@"), 2000));
        QVERIFY(!result.ok);
        QVERIFY(!QFile::exists(absent));
        // Nor a folder.
        result = await(PrinterTransport::send(device(dir.path()), QByteArray("\x1b@"), 2000));
        QVERIFY(!result.ok);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        // Refused rows carry an empty host and port 0 as fillers; addresses() returns before
        // comparing them.
        QTest::addColumn<int>("port");
        // Blanks around the address are dropped, and 9100 is filled in when no port is given.
        QTest::newRow("host alone: 9100") << QStringLiteral(" 192.168.1.50 ") << true << QStringLiteral("192.168.1.50") << 9100;
        QTest::newRow("host and port") << QStringLiteral("192.168.1.50:9101") << true << QStringLiteral("192.168.1.50") << 9101;
        QTest::newRow("name") << QStringLiteral("printer.local") << true << QStringLiteral("printer.local") << 9100;
        QTest::newRow("IPv6 with port") << QStringLiteral("[fe80::1]:9100") << true << QStringLiteral("fe80::1") << 9100;
        // Several colons without brackets make the whole text a host: the final ":1" must not be
        // taken for port 1.
        QTest::newRow("bare IPv6") << QStringLiteral("fe80::1") << true << QStringLiteral("fe80::1") << 9100;
        QTest::newRow("blank") << QStringLiteral("  ") << false << QString() << 0;
        // Ports are 16 bits wide and end at 65535. A plain narrowing cast would turn 70000 into
        // 4464 instead of refusing it.
        QTest::newRow("port out of range") << QStringLiteral("10.0.0.2:70000") << false << QString() << 0;
        QTest::newRow("port not a number") << QStringLiteral("10.0.0.2:abc") << false << QString() << 0;
        QTest::newRow("a path is not an address") << QStringLiteral("10.0.0.2/x") << false << QString() << 0;
        QTest::newRow("no user part") << QStringLiteral("a@10.0.0.2") << false << QString() << 0;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString parsedHost;
        int parsedPort = 0;
        // An empty optional means the address was accepted; otherwise it holds the refusal in both
        // languages.
        const auto refusal = PrinterTransport::parseNetworkAddress(address, &parsedHost, &parsedPort);
        QCOMPARE(!refusal.has_value(), ok);
        if (!ok) {
            QVERIFY(!refusal->zh.isEmpty() && !refusal->en.isEmpty());
            return;
        }
        QCOMPARE(parsedHost, host);
        QCOMPARE(parsedPort, port);
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        PrinterSettingsStore store(dir.path());
        // With no file in the folder, loading gives plain defaults, and these do not count as a
        // configured printer.
        QCOMPARE(store.load(), PrinterSettings{});
        QVERIFY(!store.load().configured());
        PrinterSettings settings;
        settings.connection = QStringLiteral("network");
        settings.host = QStringLiteral("192.168.1.50");
        settings.port = 9101;
        settings.devicePath = QStringLiteral("/dev/usb/lp0");
        settings.paperWidth = 80;
        settings.printAfterSale = true;
        settings.drawerAttached = true;
        store.save(settings);
        QCOMPARE(store.load(), settings);
        QVERIFY(store.load().configured());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("printer_pref.json"))));
    }

    void damagedSettingsFallBack()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("printer_pref.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The JSON itself is well formed, so the values have to be refused one by one: an unknown
        // connection, a number as host, a port above 65535, an unsupported paper width and a text
        // where a boolean belongs.
        file.write(R"({"connection":"shell","host":5,"port":99999,"paperWidth":57,"printAfterSale":"yes"})");
        // Closing flushes the text; without it the load could meet an empty file and pass for the
        // wrong reason.
        file.close();
        QCOMPARE(PrinterSettingsStore(dir.path()).load(), PrinterSettings{});
    }
};

QTEST_GUILESS_MAIN(TestPrinterTransport)
#include "tst_printer_transport.moc"
