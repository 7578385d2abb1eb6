/*
 * Drives the statistics section through its real QML panel, with bookings in a shop database whose
 * results were worked out beforehand. The bookings are made once, identically in warehouses 1 and
 * 2, and each test then takes the next warehouse with a dashboard and panel of its own. A test
 * opens the panel, taps or types by object name, and waits with QTRY checks because pages and
 * dialogs change asynchronously. The context with its database, read pool and receipt printer is
 * shared by the tests, so whatever a test sets there must be undone before the next one.
 */
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "../../core/printer/fake_printer.h"
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// A statically linked QML plugin has to be imported by name in the executable, otherwise its types
// are not registered and the panel cannot be created.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

using TestSupport::await;

// The statistics section as a shopkeeper uses it: the real panel over a real
// shop database, tapped and typed into.
class TestStatisticsScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void inventoryStatisticsShowsFiguresAndBatches();
    void recordTabFiltersAndOpensARecord();

private:
    // A missing item gives a placeholder holding its name instead of a null dereference, so a
    // failed comparison says which item was absent.
    QString textOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
    }
    void openPanel();
    // Needs openPanel() first, since it reads the property through m_panel.
    QObject* panel() const { return m_panel->property("panel").value<QObject*>(); }

    // The panel receives this object as a raw pointer, so the dashboard must outlive m_panel. The
    // order of these two members keeps that true at destruction as well.
    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<QQuickItem> m_panel;
    // Starts at 0 and is raised before each test, so the two tests use warehouses 1 and 2. A third
    // test needs the booking loops in initTestCase() to run up to 3.
    int m_warehouse = 0;
};

void TestStatisticsScreens::initTestCase()
{
    QVERIFY(setUpScreen({.toastHostReady = false}));

    // Every test's shop is booked before anything stamps the present: the
    // file's record times never go back.
    auto at = [](const char* when) {
        // The lambda keeps just the pointer to the text, which is fine for string literals because
        // they live as long as the program.
        return [when] { return QDateTime::fromString(QLatin1String(when), QStringLiteral("yyyy-MM-dd HH:mm")); };
    };
    // One booking in both shops before the next: stamps only move forward.
    for (int w = 1; w <= 2; ++w)
        WarehouseRepository(m_context->database, at("2026-02-01 09:00"))
            .addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("甲供应"), w, 10, 2, 3);
    // Four milk at a cost of 5 add 20 to the stock value. The 2020 expiry is long past, so the
    // batch counts as expired on whatever day the test runs.
    for (int w = 1; w <= 2; ++w)
        WarehouseRepository(m_context->database, at("2026-02-01 09:00"))
            .addFreshStockIn(QStringLiteral("2020.01.01"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {},
                             QStringLiteral("乙供应"), 4, 5, 8, w);
    // The 9 is the amount for all 3 pieces, which gives the unit price of 3.00 checked later.
    for (int w = 1; w <= 2; ++w)
        WarehouseRepository(m_context->database, at("2026-02-03 10:00"))
            .addStockOut(QStringLiteral("张三"), QStringLiteral("饮料"), QStringLiteral("可乐"), w, 3, 9, QStringLiteral("团购"));
    // This sale falls in March so that a February filter can tell the two apart. It leaves 10 - 3
    // - 1 = 6 cola in stock.
    for (int w = 1; w <= 2; ++w)
        WarehouseRepository(m_context->database, at("2026-03-04 10:00"))
            .addStockOut(QStringLiteral("李四"), QStringLiteral("饮料"), QStringLiteral("可乐"), w, 1, 3);
}

void TestStatisticsScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestStatisticsScreens::init()
{
    // A fresh shop for every test: the next warehouse of the same file.
    ++m_warehouse;
    m_dashboard = std::make_unique<DashboardController>();
    // The database and settings have to be in place before load(), which is awaited so that the
    // panel opens on a loaded warehouse.
    m_dashboard->setProperty("database", QVariant::fromValue(&m_context->appDatabase));
    m_dashboard->setProperty("settings", QVariant::fromValue(&m_context->settingsModel));
    await(m_dashboard->load(m_warehouse, 7));
}

void TestStatisticsScreens::cleanup()
{
    // The panel goes first because it still points at the dashboard. Waiting for the read pool
    // last keeps a read begun in this test from running on into the next.
    m_panel.reset();
    m_dashboard.reset();
    m_context->readPool.waitForDone();
}

void TestStatisticsScreens::openPanel()
{
    m_panel = create("WarehouseOperationPanel {}", QSize(1100, 760),
                     {{QStringLiteral("dashboard"), QVariant::fromValue(m_dashboard.get())},
                      {QStringLiteral("section"), QStringLiteral("statistics")}});
    QVERIFY2(m_panel, qPrintable(m_createError));
    // The cola row appears only once the inventory has reached the view, so the tests can look up
    // rows directly after this call.
    QTRY_VERIFY(find(QStringLiteral("statsRow_可乐")));
}

void TestStatisticsScreens::inventoryStatisticsShowsFiguresAndBatches()
{
    openPanel();
    // 6 cola at 2 and 4 milk at 5: quantities and stock values in the total bar.
    QCOMPARE(textOf(QStringLiteral("statsTotalSums")), QStringLiteral("总数量: 10   总成本: 32"));
    QVERIFY(find(QStringLiteral("inventoryExport")));
    // Value labels share one object name across the rows, so the search is limited to the cola
    // row: 6 pieces at 2 make 12.00.
    QCOMPARE(findIn(find(QStringLiteral("statsRow_可乐")), QStringLiteral("statsValue"))->property("text").toString(),
             QStringLiteral("库存金额：12.00"));
    QQuickItem* milk = find(QStringLiteral("statsRow_牛奶"));
    QVERIFY(milk);
    QCOMPARE(findIn(milk, QStringLiteral("statsBatchText"))->property("text").toString(),
             QStringLiteral("1批次（1 批已过期）  最近到期 2020.01.01"));
    tap(findIn(milk, QStringLiteral("statsBatches")));
    QTRY_VERIFY(find(QStringLiteral("batch_0")));
    QVERIFY(findIn(find(QStringLiteral("batch_0")), QStringLiteral("batchStorage"))
                ->property("text").toString().contains(QStringLiteral("已过期")));
    press(QStringLiteral("batchClose"));
    // The batch list must be gone before the next tap, or it could still cover the row underneath.
    QTRY_VERIFY(!find(QStringLiteral("batch_0")));
    // A goods opens as a stock-in record.
    tap(find(QStringLiteral("statsRow_可乐")));
    QTRY_VERIFY(find(QStringLiteral("statisticsDetailTitle")));
    QCOMPARE(textOf(QStringLiteral("statisticsDetailTitle")), QStringLiteral("入库详情"));
    QCOMPARE(textOf(QStringLiteral("statisticsDetailGoods")), QStringLiteral("饮料-可乐"));
    // Its labels: one for each of the 6 in stock.
    press(QStringLiteral("statisticsDetailLabels"));
    QTRY_VERIFY(find(QStringLiteral("labelCopies")));
    QCOMPARE(textOf(QStringLiteral("labelGoods")), QStringLiteral("可乐"));
    QCOMPARE(find(QStringLiteral("labelCopies"))->property("value").toInt(), 6);
    press(QStringLiteral("labelCancel"));
    QTRY_VERIFY(!find(QStringLiteral("labelCopies")));
    press(QStringLiteral("statisticsDetailBack"));
    QTRY_VERIFY(!find(QStringLiteral("statisticsDetailTitle")));
}

void TestStatisticsScreens::recordTabFiltersAndOpensARecord()
{
    openPanel();
    press(QStringLiteral("tabStockOut"));
    // Waiting for the second row means both sales have arrived, so the totals can be compared at
    // once: 3 + 1 = 4 pieces and 9 + 3 = 12.
    QTRY_VERIFY(find(QStringLiteral("recordRow_1")));
    QCOMPARE(textOf(QStringLiteral("recordTotalsCount")), QStringLiteral("当前筛选 2 条出库记录"));
    QCOMPARE(textOf(QStringLiteral("recordTotalsSums")), QStringLiteral("数量合计: 4   金额合计: 12"));
    // Both sales work out at 3.00 apiece (9 / 3 and 3 / 1), so this check doesn't depend on which
    // one is listed second.
    QCOMPARE(findIn(find(QStringLiteral("recordRow_1")), QStringLiteral("recordUnitPrice"))->property("text").toString(),
             QStringLiteral("售价 ¥3.00"));
    QCOMPARE(textOf(QStringLiteral("recordFooterText")), QStringLiteral("已全部加载，共 2 条"));
    // The tab's own export button replaces the inventory's.
    QVERIFY(!find(QStringLiteral("inventoryExport")));
    QCOMPARE(findIn(find(QStringLiteral("recordsFrame")), QStringLiteral("statisticsExportButton"))->property("source").toString(),
             QStringLiteral("stockOut"));

    // The time menu's month: only February's record stays; the chip names the month.
    QObject* controller = panel();
    // The controller is known here just as a QObject, so the method is called by name. The result
    // of the call is not looked at; the shorter list below is what proves it worked.
    QMetaObject::invokeMethod(controller, "chooseMonth", Q_ARG(int, 2026), Q_ARG(int, 2));
    QTRY_COMPARE(textOf(QStringLiteral("recordTotalsCount")), QStringLiteral("当前筛选 1 条出库记录"));
    QVERIFY(find(QStringLiteral("filterTime"))->property("text").toString().contains(QStringLiteral("2026-02")));
    QVERIFY(find(QStringLiteral("filterClear")));
    press(QStringLiteral("filterClear"));
    QTRY_COMPARE(textOf(QStringLiteral("recordTotalsCount")), QStringLiteral("当前筛选 2 条出库记录"));
    QVERIFY(!find(QStringLiteral("filterClear")));

    // The parties picker through its dialog: search, choose what is shown, confirm.
    press(QStringLiteral("filterParties"));
    QTRY_VERIFY(find(QStringLiteral("pickerSearch")));
    // Only one of the two customers matches the typed character, so choosing everything shown
    // picks exactly one.
    find(QStringLiteral("pickerSearch"))->setProperty("text", QStringLiteral("张"));
    press(QStringLiteral("pickerAll"));
    QCOMPARE(textOf(QStringLiteral("pickerCount")), QStringLiteral("已选 1 项"));
    press(QStringLiteral("pickerConfirm"));
    QTRY_COMPARE(textOf(QStringLiteral("recordTotalsCount")), QStringLiteral("当前筛选 1 条出库记录"));
    QCOMPARE(find(QStringLiteral("filterParties"))->property("text").toString(), QStringLiteral("供应商/客户·1项"));

    // The record opens on its detail page; printing asks for a printer.
    QTRY_VERIFY(!find(QStringLiteral("pickerSearch")));
    // The party filter is still active, so row 0 is the February sale of 3 pieces for 9.00.
    tap(find(QStringLiteral("recordRow_0")));
    QTRY_VERIFY(find(QStringLiteral("statisticsDetailTitle")));
    QCOMPARE(textOf(QStringLiteral("statisticsDetailTitle")), QStringLiteral("出库详情"));
    // Label printing is offered on the stock-in detail, as the other test shows, but not on a
    // stock-out one.
    QVERIFY(!find(QStringLiteral("statisticsDetailLabels")));
    QCOMPARE(textOf(QStringLiteral("statisticsDetailCountLine")), QStringLiteral("3  ·  ¥9.00"));
    press(QStringLiteral("statisticsDetailPrint"));
    QTRY_VERIFY(find(QStringLiteral("printerConnect")));
    press(QStringLiteral("printerCancel"));
    QTRY_VERIFY(!find(QStringLiteral("printerConnect")));
    // With a printer set, the record prints as a stock-out slip.
    {
        FakePrinter printer;
        QVERIFY(m_context->receiptPrinter.setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(printer.port()))
                    .value(QStringLiteral("ok")).toBool());
        // The spy is attached before the button is pressed so that a quick finish is not missed.
        QSignalSpy finished(&m_context->receiptPrinter, &ReceiptPrinter::finished);
        press(QStringLiteral("statisticsDetailPrint"));
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.last().value(0).toBool());
        // Once the connection is closed no more bytes can arrive, so the received data is complete
        // when it is searched.
        QTRY_COMPARE(printer.closed(), 1);
        // The slip is sent as GB18030 bytes, so the expected text is encoded the same way. The
        // spaces in the customer line are part of the layout being checked.
        QVERIFY(printer.received().contains(EscPosEncoder::gb18030(QStringLiteral("出库单"))));
        QVERIFY(printer.received().contains(EscPosEncoder::gb18030(QStringLiteral("客户：                      张三"))));
        QVERIFY(!find(QStringLiteral("printerConnect")));
        // The printer setting lives in the shared context and would otherwise go on naming a port
        // that closes with the fake printer at the end of this block.
        m_context->receiptPrinter.clearPrinter();
    }
    press(QStringLiteral("statisticsDetailBack"));
    QTRY_VERIFY(!find(QStringLiteral("statisticsDetailTitle")));
}

QTEST_MAIN(TestStatisticsScreens)
#include "tst_statistics_screens.moc"
