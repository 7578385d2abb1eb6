/*
 * Drives the printer service against a scripted Bluetooth scanner and checks the scan state, error
 * text and device list it reports. The tests push events in through the fake's signals and read
 * the outcome back from the service, so no radio is needed except in the last case, which uses the
 * platform scanner. In the fake-driven tests a model tester stays attached to the device list, so
 * a row change announced wrongly fails the test that caused it.
 */
#include "printer/printer_service.h"

#include <QAbstractItemModelTester>
#include <QBluetoothLocalDevice>
#include <QSignalSpy>
#include <QTest>

namespace {

// The platform seam: answers as told and counts the calls.
class FakeScanner : public BluetoothScanner {
public:
    // Looked up at each call, so a test can still change it after the service has been built.
    bool supported = true;
    std::optional<QString> startFailure;
    int starts = 0;
    int stops = 0;

    bool isSupported() override { return supported; }
    std::optional<QString> start() override
    {
        ++starts;
        // A refused start is already counted but announces no scanning, so the service sees starts
        // == 1 and no state change.
        if (startFailure)
            return startFailure;
        // Emitted before start() returns: the service gets the new state in the middle of its own
        // startScan() call.
        emit scanningChanged(true);
        return std::nullopt;
    }
    void stop() override
    {
        ++stops;
        emit scanningChanged(false);
    }
    void found(const QList<BluetoothDevice>& devices) { emit resultsChanged(devices); }
    void streamError(const QString& text) { emit failed(text); }
};

// Members are destroyed in reverse order, so the tester goes before the service whose model it
// watches. The raw scanner pointer owns nothing; the service was handed the scanner.
struct Rig {
    FakeScanner* scanner;
    std::unique_ptr<PrinterService> service;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

Rig rig()
{
    auto scanner = std::make_unique<FakeScanner>();
    // Taken before the move, which leaves the unique_ptr null.
    FakeScanner* raw = scanner.get();
    auto service = std::make_unique<PrinterService>(std::move(scanner));
    auto tester = std::make_unique<QAbstractItemModelTester>(service->deviceModel(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
    return {raw, std::move(service), std::move(tester)};
}

// The second device has no name, so a list that dropped or merged nameless devices would fail the
// comparisons below.
const QList<BluetoothDevice> kTwo{{QStringLiteral("XP-58"), QStringLiteral("00:11:22:33:44:55"), -60},
                                  {QString(), QStringLiteral("66:77:88:99:AA:BB"), -80}};

} // namespace

class TestPrinterService : public QObject {
    Q_OBJECT

private slots:
    void withoutBluetooth_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("startFailure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("starts");
        // Zero starts: without support the service must give its error without asking the scanner
        // to start.
        QTest::newRow("no adapter") << false << QString() << QStringLiteral("当前设备不支持蓝牙") << 0;
        QTest::newRow("the scan cannot start") << true << QStringLiteral("Bluetooth is powered off")
                                               << QStringLiteral("扫描失败：Bluetooth is powered off") << 1;
    }

    void withoutBluetooth()
    {
        QFETCH(bool, supported);
        QFETCH(QString, startFailure);
        QFETCH(QString, error);
        QFETCH(int, starts);
        Rig r = rig();
        r.scanner->supported = supported;
        // An empty column means no failure. Copying it unconditionally would give an optional that
        // holds an empty string, which start() treats as a failure.
        if (!startFailure.isEmpty())
            r.scanner->startFailure = startFailure;
        QSignalSpy changed(r.service.get(), &PrinterService::changed);
        r.service->startScan();
        QCOMPARE(r.service->error(), error);
        QVERIFY(!r.service->scanning());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(r.scanner->starts, starts);
    }

    void scanListsDevicesAndStops()
    {
        Rig r = rig();
        r.service->startScan();
        QVERIFY(r.service->scanning());
        QVERIFY(r.service->error().isEmpty());
        // Each result carries the whole list and replaces the one before: one device, then two,
        // must give 2 rows and not 3.
        r.scanner->found(kTwo.mid(0, 1));
        r.scanner->found(kTwo);
        QCOMPARE(r.service->devices(), kTwo);
        QCOMPARE(r.service->deviceCount(), 2);
        QAbstractItemModel* model = r.service->deviceModel();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->data(model->index(0, 0), BluetoothDeviceModel::NameRole).toString(), QStringLiteral("XP-58"));
        QCOMPARE(model->data(model->index(1, 0), BluetoothDeviceModel::AddressRole).toString(),
                 QStringLiteral("66:77:88:99:AA:BB"));
        QCOMPARE(model->data(model->index(1, 0), BluetoothDeviceModel::RssiRole).toInt(), -80);
        // A running scan is not started again.
        r.service->startScan();
        QCOMPARE(r.scanner->starts, 1);
        QCOMPARE(r.service->deviceCount(), 2);
        r.service->stopScan();
        QVERIFY(!r.service->scanning());
        QCOMPARE(r.scanner->stops, 1);
        // Reopening starts afresh with an empty list; the subscriptions are made once.
        QSignalSpy changed(r.service.get(), &PrinterService::changed);
        r.service->startScan();
        QCOMPARE(r.scanner->starts, 2);
        QCOMPARE(r.service->deviceCount(), 0);
        r.scanner->found(kTwo.mid(1));
        QCOMPARE(r.service->deviceCount(), 1);
        // The count is exact on purpose. If reopening connected to the scanner again, its signals
        // could be handled twice and the count would exceed 3.
        QCOMPARE(changed.count(), 3); // cleared, scanning, results: once each
    }

    void streamErrorsShowTheirText()
    {
        Rig r = rig();
        r.service->startScan();
        // This failure comes after a successful start, and its text is shown as it is, without the
        // prefix that a failed start gets.
        r.scanner->streamError(QStringLiteral("Input/output error"));
        QCOMPARE(r.service->error(), QStringLiteral("Input/output error"));
        // The next scan clears it.
        r.service->stopScan();
        r.service->startScan();
        QVERIFY(r.service->error().isEmpty());
    }

    void disposeStopsListening()
    {
        Rig r = rig();
        r.service->startScan();
        r.service->dispose();
        // The rig still holds the service, so the scanner can emit after dispose(); the late
        // result must simply not reach the list.
        r.scanner->found(kTwo);
        QCOMPARE(r.service->deviceCount(), 0);
    }

    // The real platform scanner on this machine (no adapter in CI): an answer
    // at once and no crash, whatever the machine has.
    void platformScannerAnswers()
    {
        // Asked of Qt directly, so the expected answer does not come from the code under test.
        const bool noAdapter = QBluetoothLocalDevice::allDevices().isEmpty();
        PrinterService service(makePlatformBluetoothScanner());
        service.startScan();
        if (noAdapter)
            QCOMPARE(service.error(), QStringLiteral("当前设备不支持蓝牙"));
        // With an adapter both outcomes are allowed. If there is an error it must be one of the
        // two known forms, and the scan must not count as running.
        if (!service.error().isEmpty()) {
            QVERIFY2(service.error() == QStringLiteral("当前设备不支持蓝牙")
                         || service.error().startsWith(QStringLiteral("扫描失败：")),
                     qPrintable(service.error()));
            QVERIFY(!service.scanning());
        }
        // Reached after a failed start too, so stopping without a running scan is covered as well.
        service.stopScan();
    }
};

QTEST_GUILESS_MAIN(TestPrinterService)
#include "tst_printer_service.moc"
