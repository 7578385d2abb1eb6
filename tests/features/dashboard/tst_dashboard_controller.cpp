/*
 * Runs the dashboard controller against real SQLite files in temporary directories and checks what
 * it shows after loads, bookings, page changes and refused accounts. Tests write through a
 * repository, start one of the controller's coroutines, and wait on the event loop until the
 * answer from the read pool's threads has come back. Timing matters throughout: a hook run before
 * a pool read lets a test count reads or hold one back, so overlapping loads happen in a known
 * order. Where a local object is handed to the controller or the hook, the pool has to be idle or
 * the hook removed before that object goes out of scope.
 */
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/profile/controllers/profile_quick_target.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using TestSupport::await;

namespace {

// A shop's database with its read pool, as the application hands them to the dashboard.
struct Shop {
    // The order of the members matters: they are built from top to bottom and destroyed from
    // bottom to top. The directory therefore exists before the database and the pool open files in
    // it and is removed last, and the controller goes before the handle it was given a pointer to.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    WarehouseRepository repo {database};
    DashboardController controller;

    // The controller takes what it depends on as properties. Only the database is set here; a test
    // that needs the router, the settings or the account model sets it itself, and the others run
    // without.
    Shop() { controller.setProperty("database", QVariant::fromValue(&handle)); }
    // Runs before any member is destroyed, so no pool thread is still reading when the controller
    // and the database go away.
    ~Shop() { readPool.waitForDone(); }

    QStringList inventoryNames() const
    {
        QStringList names;
        for (const WarehouseRecord& record : controller.inventory())
            names.append(record.goodsName);
        return names;
    }
};

// Holds the pool's n-th read (counting from 0) until released.
struct HeldRead {
    // The hook captures this, so the object must stay where it is and outlive the hook. fetch_add
    // returns the count before adding, so index 0 holds the first read after construction; reads
    // before or after the chosen one pass straight through.
    explicit HeldRead(DatabaseReadPool& pool, int index) : m_pool(pool)
    {
        pool.setBeforeRead([this, index] {
            if (m_reads.fetch_add(1) == index) {
                // Announces that the read has arrived before blocking, so the test can change
                // things while it knows the read is waiting.
                entered.release();
                gate.acquire();
            }
        });
    }
    // The order is needed: the gate is opened first, or waitForDone would wait forever for a read
    // still held, and the hook is removed only when no thread can be inside it. If the test has
    // already released the gate, the extra permit does nothing.
    ~HeldRead() { gate.release(); m_pool.waitForDone(); m_pool.setBeforeRead({}); }
    int reads() const { return m_reads.load(); }

    QSemaphore entered;
    QSemaphore gate;

private:
    DatabaseReadPool& m_pool;
    std::atomic<int> m_reads {0};
};

// The refusal text of a booking (QCoro's waitFor does not pass exceptions on).
QCoro::Task<QString> refusalOf(QCoro::Task<> booking)
{
    // Only a WarehouseStateError becomes text. An empty result means the booking went through, so
    // callers test for a non-empty string.
    try {
        co_await std::move(booking);
    } catch (const WarehouseStateError& error) {
        co_return error.message();
    }
    co_return QString();
}

} // namespace

// There is no shared set-up: a test that needs a database builds its own Shop, so none depends on
// what another has booked. A slot ending in _data fills the rows for the slot of the same name,
// which then runs once for each row.
class TestDashboardController : public QObject {
    Q_OBJECT

private slots:
    void summaryCards_data();
    void summaryCards();
    void loadReadsSummaryAndInventoryAndAddsMissingKinds();
    void recordPages_data();
    void recordPages();
    void statisticsLoadOncePerLoad();
    void staleAnswersAreDropped_data();
    void staleAnswersAreDropped();
    void bookingsReload();
    void changesElsewhereShowOnReturn();
    void lowStockAlertsFollowSetting();
    void handleFunction_data();
    void handleFunction();
    void banDialogOncePerBan();
    void refreshWithoutManagerSaysRefreshed();
};

void TestDashboardController::summaryCards_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("earnings");
    QTest::addColumn<QString>("earningsText");
    QTest::addColumn<QString>("lastZh");
    QTest::addColumn<QString>("lastEn");
    // The number of days only changes the title of the last card. The second row pins the sign:
    // -0.004 rounds to zero and must read 0.00, not -0.00.
    QTest::newRow("a week") << 7 << 12.345 << "12.35" << "临期商品 (7天内)" << "Near-Expiry (7d)";
    QTest::newRow("a month, a loss") << 30 << -0.004 << "0.00" << "临期商品 (30天内)" << "Near-Expiry (30d)";
}

void TestDashboardController::summaryCards()
{
    QFETCH(int, days);
    QFETCH(double, earnings);
    WarehouseSummary summary;
    summary.stockQuantity = 3;
    summary.inventoryCost = 1234.5;
    summary.monthEarnings = earnings;
    summary.nearExpiryCount = 4;
    const auto cards = DashboardController::summaryCards(summary, days);
    QCOMPARE(cards.size(), 8);
    const QStringList titles {"库存商品", "入库记录", "出库记录", "库存总成本", "出库总价", "入库总价", "出库收益"};
    // Covers the first seven cards; the eighth has a title that depends on the days and is
    // compared with the data row below.
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(cards.at(i).titleZh, titles.at(i));
    QCOMPARE(cards.at(0).value, QStringLiteral("3.00"));
    QCOMPARE(cards.at(3).value, QStringLiteral("1234.50"));
    QTEST(cards.at(6).value, "earningsText");
    QTEST(cards.at(7).titleZh, "lastZh");
    QTEST(cards.at(7).titleEn, "lastEn");
    QCOMPARE(cards.at(7).value, QStringLiteral("4"));
}

void TestDashboardController::loadReadsSummaryAndInventoryAndAddsMissingKinds()
{
    Shop shop;
    // After the empty argument come the warehouse, 2, and the count, 5, which is the stock
    // quantity expected further down.
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 2, 5, 2, 3);
    shop.repo.saveGoodsKinds({QStringLiteral("零食")}, 2);
    // A new controller counts as loading before any load was asked for, so the page does not start
    // out looking like an empty shop.
    QVERIFY(shop.controller.loading());
    await(shop.controller.load(2, 7));
    QVERIFY(!shop.controller.loading());
    QVERIFY(!shop.controller.hasError());
    QCOMPARE(shop.controller.warehouseId(), 2);
    QCOMPARE(shop.inventoryNames(), QStringList {QStringLiteral("可乐")});
    QCOMPARE(shop.controller.summary().stockQuantity, 5.0);
    // The kind found in stock joined the kinds list, ahead of the others.
    QCOMPARE(shop.repo.fetchGoodsKindList(2), (QStringList {QStringLiteral("饮料"), QStringLiteral("零食")}));

    // A failing read keeps the old figures and shows its text.
    QFile::remove(shop.database.databasePath());
    // The pool is reset after the file is gone, since a connection that is already open can go on
    // reading a deleted file on some platforms and the load would then succeed.
    shop.readPool.reset();
    await(shop.controller.load(std::nullopt, 7));
    QVERIFY(shop.controller.hasError());
    QCOMPARE(shop.inventoryNames(), QStringList {QStringLiteral("可乐")});
    QVERIFY(!shop.controller.loading());
}

void TestDashboardController::recordPages_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("hasMore");
    // A page holds up to 100 records, and a full one is taken to mean there may be more. With
    // exactly 100 records the flag is therefore true although nothing follows, and only the empty
    // second page clears it.
    QTest::newRow("99: the last page") << 99 << false;
    QTest::newRow("100: maybe more") << 100 << true;
}

void TestDashboardController::recordPages()
{
    QFETCH(int, records);
    Shop shop;
    for (int i = 0; i < records; ++i)
        shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("水%1").arg(i), {}, 1, 1, 1, 2);
    await(shop.controller.load(1, 7));
    await(shop.controller.loadStockInPage(0, {}));
    QCOMPARE(shop.controller.stockInCount(), records);
    QTEST(shop.controller.hasMoreStockIn(), "hasMore");
    // The next page appends what it finds (nothing here) and ends the list.
    await(shop.controller.loadStockInPage(1, {}));
    QCOMPARE(shop.controller.stockInCount(), records);
    // Pages count from 0, so 1 is the second page, and the page number moves on even when that
    // page brought no records.
    QCOMPARE(shop.controller.stockInPage(), 1);
    QVERIFY(!shop.controller.hasMoreStockIn());
    // A negative page is the first; a filter that matches nothing empties the list.
    StatisticsFilter filter;
    filter.keyword = QStringLiteral("no such goods");
    await(shop.controller.loadStockInPage(-3, filter));
    QCOMPARE(shop.controller.stockInPage(), 0);
    QCOMPARE(shop.controller.stockInCount(), 0);
    QCOMPARE(shop.controller.stockInFilter().keyword, filter.keyword);
}

void TestDashboardController::statisticsLoadOncePerLoad()
{
    Shop shop;
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 5, 2, 3);
    shop.repo.addStockOut({}, QStringLiteral("饮料"), QStringLiteral("可乐"), 1, 1, 3);
    await(shop.controller.load(1, 7));
    std::atomic<int> reads {0};
    // Set after the load, so the load's own reads are not counted. The counter is atomic because
    // the hook runs on the pool's threads.
    shop.readPool.setBeforeRead([&reads] { ++reads; });
    // Chosen twice before the first answer: one pair of reads.
    auto first = shop.controller.ensureStatisticsLoaded();
    auto second = shop.controller.ensureStatisticsLoaded();
    await(std::move(first));
    await(std::move(second));
    QTRY_VERIFY(shop.controller.statisticsLoaded());
    QCOMPARE(reads.load(), 2);
    QCOMPARE(shop.controller.stockInCount(), 1);
    QCOMPARE(shop.controller.stockOutCount(), 1);
    await(shop.controller.ensureStatisticsLoaded());
    QCOMPARE(reads.load(), 2);
    // A load forgets them: the next choice reads again.
    await(shop.controller.load(std::nullopt, 7));
    QVERIFY(!shop.controller.statisticsLoaded());
    reads = 0;
    await(shop.controller.ensureStatisticsLoaded());
    QCOMPARE(reads.load(), 2);
    // The counter is destroyed before the shop, so the hook that refers to it is taken off first.
    shop.readPool.setBeforeRead({});
}

void TestDashboardController::staleAnswersAreDropped_data()
{
    QTest::addColumn<bool>("replaceDatabase");
    QTest::newRow("a team copy replaces the file") << true;
    QTest::newRow("the warehouse is switched") << false;
}

void TestDashboardController::staleAnswersAreDropped()
{
    QFETCH(bool, replaceDatabase);
    Shop shop;
    shop.repo.addStockIn(QStringLiteral("水果"), QStringLiteral("旧苹果"), {}, 1, 1, 1, 2);
    shop.repo.addStockIn(QStringLiteral("水果"), QStringLiteral("二号仓梨"), {}, 2, 1, 1, 2);
    QTemporaryDir teamDir;
    {
        // The inner scope closes the team's database, so its file is complete and no longer open
        // when it is put in place of the shop's.
        LocalDatabase team(teamDir.path());
        WarehouseRepository(team).addStockIn(QStringLiteral("水果"), QStringLiteral("团队香蕉"), {}, 1, 1, 1, 2);
    }
    // Gathers the names at every change signal, not just the final ones, so old goods shown for a
    // moment and then replaced would still fail the test.
    QStringList seen;
    connect(&shop.controller, &DashboardController::changed, this,
            [&] { seen += shop.inventoryNames(); });

    HeldRead held(shop.readPool, 0); // the first load's goods read
    // The coroutine starts running at the call, before anything awaits it, which is how its read
    // can reach the gate.
    auto stale = shop.controller.load(1, 7);
    // Keeps the event loop running while it polls. A blocking acquire on this thread would stop
    // the controller from making progress.
    QVERIFY(QTest::qWaitFor([&] { return held.entered.tryAcquire(); }, 5000));
    if (replaceDatabase) {
        // The file is replaced first, then the pool is reset, then the controller is told to drop
        // what it was waiting for. No load is started in this branch, so the team's goods have to
        // come from the controller reading again by itself.
        shop.database.replaceWithDownloadedDatabase(teamDir.filePath(LocalDatabase::kDatabaseFileName));
        shop.readPool.reset();
        shop.controller.discardPendingReads();
    } else {
        // The task is not kept: dropping it does not cancel the load, and the wait for loading()
        // to end covers it.
        shop.controller.load(2, 7);
    }
    held.gate.release();
    QTRY_VERIFY(!shop.controller.loading());
    await(std::move(stale));
    // Leaves time for a late answer to arrive, since one that came after loading ended could still
    // overwrite the list.
    TestSupport::settle(50);
    const QString expected = replaceDatabase ? QStringLiteral("团队香蕉") : QStringLiteral("二号仓梨");
    QCOMPARE(shop.inventoryNames(), QStringList {expected});
    QVERIFY2(!seen.contains(QStringLiteral("旧苹果")), qPrintable(seen.join(',')));
}

void TestDashboardController::bookingsReload()
{
    Shop shop;
    await(shop.controller.load(1, 7));
    StockInInput in;
    in.goodsKind = QStringLiteral("饮料");
    in.goodsName = QStringLiteral("可乐");
    in.count = 10;
    in.purchasePrice = 2;
    in.salePrice = 3;
    in.firstUnit = QStringLiteral("箱");
    in.secondUnit = QStringLiteral("瓶");
    // The unit size is stored but does not multiply the count: 10 booked with 12 to a unit is
    // still a stock of 10.
    in.unitNum = 12;
    await(shop.controller.onStockIn(in));
    // The booking ends with the goods list read again; the figures follow.
    QCOMPARE(shop.inventoryNames(), QStringList {QStringLiteral("可乐")});
    QVERIFY(shop.controller.goodsReady());
    // The awaited booking covers the goods list only, so the summary is checked after a further
    // wait. The list can be compared at once.
    QTRY_VERIFY(!shop.controller.loading());
    QCOMPARE(shop.controller.summary().stockQuantity, 10.0);
    const auto detail = shop.repo.fetchProductDetail(in.goodsKind, in.goodsName, 1);
    QVERIFY(detail && detail->hasUnit());
    QCOMPARE(detail->unitNum, 12.0);

    in.isRestock = true;
    in.count = 5;
    // A restock adds to the same goods, 10 + 5 = 15, and the stock out below takes 4 away, leaving
    // 11.
    await(shop.controller.onStockIn(in));
    QCOMPARE(shop.controller.inventory().first().count, 15.0);
    QTRY_COMPARE(shop.controller.summary().stockQuantity, 15.0);

    StockOutInput out;
    out.goodsKind = in.goodsKind;
    out.goodsName = in.goodsName;
    out.count = 4;
    out.totalPrice = 12;
    await(shop.controller.onStockOut(out));
    QCOMPARE(shop.controller.inventory().first().count, 11.0);
    QTRY_COMPARE(shop.controller.summary().stockQuantity, 11.0);
    // A refusal reaches the caller and books nothing.
    out.count = 100;
    // 100 is more than the 11 in stock. The helper turns the exception into text inside the
    // coroutine, so the refusal can be seen here.
    QVERIFY(!await(refusalOf(shop.controller.onStockOut(out))).isEmpty());
    QCOMPARE(shop.controller.summary().stockQuantity, 11.0);
}

void TestDashboardController::changesElsewhereShowOnReturn()
{
    Shop shop;
    AppRouter router(QStringLiteral("/"));
    router.setSignedIn(true);
    QVERIFY(router.go(AppRouter::kDashboard));
    shop.controller.setProperty("router", QVariant::fromValue(&router));
    shop.controller.start();
    QTRY_VERIFY(shop.controller.goodsReady() && !shop.controller.loading());
    QVERIFY(shop.inventoryNames().isEmpty());

    // Back without a change: nothing is read again.
    router.push(QStringLiteral("/profile"));
    router.pop();
    QVERIFY(!shop.controller.loading());

    // A change made on another page (stock taking, transfer, import) is shown on return.
    router.push(QStringLiteral("/profile"));
    // Written through the repository and not through the controller, so the controller has to
    // notice the change to the database without having made it.
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 4, 2, 3);
    QVERIFY(!shop.controller.loading()); // not while the other page is shown
    router.pop();
    // Checked directly after pop, without waiting: the reload begins during the return itself.
    QVERIFY(shop.controller.loading());
    QTRY_COMPARE(shop.inventoryNames(), QStringList {QStringLiteral("可乐")});
    QTRY_VERIFY(!shop.controller.loading());
    // The router is declared after the shop and so destroyed before it; the reads are finished
    // while it still exists.
    shop.readPool.waitForDone();
}

// The settings' "低库存提醒" off hides the rows below their lower limit, and only those.
void TestDashboardController::lowStockAlertsFollowSetting()
{
    Shop shop;
    AppSettingsModel settings(shop.dir.path());
    shop.repo.addStockIn(QStringLiteral("粮油"), QStringLiteral("大米"), {}, 1, 3, 20, 30);
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("矿泉水"), {}, 1, 40, 1, 2);
    ExtensionRepository limits(shop.database);
    // The upper limit comes before the lower one. Rice at 3 is below its lower limit of 10, and
    // water at 40 is above its upper limit of 20, so there is one alert of each sort.
    limits.setGoodsThreshold(QStringLiteral("粮油"), QStringLiteral("大米"), 50, 10);
    limits.setGoodsThreshold(QStringLiteral("饮料"), QStringLiteral("矿泉水"), 20, 5);
    shop.controller.setProperty("settings", QVariant::fromValue(&settings));
    shop.controller.start();
    QTRY_VERIFY(shop.controller.overviewComplete());
    InventoryWarningModel* alerts = shop.controller.inventoryWarnings();
    QCOMPARE(alerts->rowCount(), 2);

    // The toggle is worded in the negative: true hides the low rows. The row count changes at
    // once, with no new load, and the row left is the one over its limit.
    settings.setToggle(QStringLiteral("lowStockAlertOff"), true);
    QCOMPARE(alerts->rowCount(), 1);
    QVERIFY(alerts->index(0).data(InventoryWarningModel::IsOverRole).toBool());
    settings.resetToDefaults();
    QCOMPARE(alerts->rowCount(), 2);
    shop.readPool.waitForDone();
}

void TestDashboardController::handleFunction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromMore");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("target");
    QTest::newRow("stock in") << "stockIn" << false << "stockIn" << "" << "" << -1;
    QTest::newRow("statistics from the sheet") << "statistics" << true << "statistics" << "" << "" << -1;
    // The same name leads to different places: on the panel the cashier opens beside the section
    // and pushes no route, while from the sheet it is pushed as a page and the panel stays empty.
    QTest::newRow("cashier on the panel") << "cashier" << false << "preview" << "cashier" << "" << -1;
    QTest::newRow("cashier from the sheet") << "cashier" << true << "preview" << "" << "/cashier" << -1;
    QTest::newRow("bundles from the sheet") << "combo" << true << "preview" << "" << "/combination" << -1;
    QTest::newRow("pre-stock on the panel") << "replenishment" << false << "preview" << "replenishment" << "" << -1;
    QTest::newRow("stock taking") << "stocktaking" << false << "preview" << "" << "/profile"
                                  << int(ProfileQuickTarget::StockTaking);
    QTest::newRow("import") << "xlsBuild" << true << "preview" << "" << "/profile" << int(ProfileQuickTarget::XlsBuild);
}

void TestDashboardController::handleFunction()
{
    QFETCH(QString, name);
    QFETCH(bool, fromMore);
    QFETCH(QString, route);
    QFETCH(int, target);
    Shop shop;
    AppRouter router(QStringLiteral("/"));
    router.setSignedIn(true);
    shop.controller.setProperty("router", QVariant::fromValue(&router));
    QSignalSpy pushed(&router, &AppRouter::pushed);
    shop.controller.handleFunction(name, fromMore);
    // QTEST compares with the data row's column by name, which is why section and panel are not
    // fetched above.
    QTEST(shop.controller.sectionName(), "section");
    QTEST(shop.controller.panelFunctionName(), "panel");
    QCOMPARE(pushed.size(), route.isEmpty() ? 0 : 1);
    if (!route.isEmpty()) {
        QCOMPARE(pushed.at(0).at(0).toString(), route);
        // -1 in the table marks a row without a profile target, and the second signal argument is
        // then left unchecked.
        if (target >= 0)
            QCOMPARE(pushed.at(0).at(1).toInt(), target);
    }
    // Choosing a section again leaves the sales panel.
    shop.controller.handleFunction(QStringLiteral("preview"), false);
    QCOMPARE(shop.controller.panelFunctionName(), QString());
    shop.readPool.waitForDone();
    TestSupport::settle(20);
}

void TestDashboardController::banDialogOncePerBan()
{
    TestServer server;
    QVERIFY(server.start());
    // The server and the device are declared before the shop, so the account model outlives the
    // controller that holds a pointer to it.
    TestDevice device(server.apiBaseUrl());
    QVERIFY(registerManager(device, QStringLiteral("13900000001")));
    Shop shop;
    shop.controller.setProperty("authModel", QVariant::fromValue(&device.auth));
    QSignalSpy ban(&shop.controller, &DashboardController::banDialogRequested);
    const QString serverDb = server.dataDir() + QStringLiteral("/server.db");
    // Changes the server's database directly, behind the device's back, so the controller learns
    // of the ban only at the next refreshUserInfo.
    auto setBanned = [&](bool banned) {
        TestSupport::sqlite3(serverDb, QStringLiteral("UPDATE managers SET is_forbidden = %1;").arg(banned ? 1 : 0));
    };

    await(shop.controller.refreshUserInfo());
    QCOMPARE(ban.size(), 0);
    setBanned(true);
    await(shop.controller.refreshUserInfo());
    QCOMPARE(ban.size(), 1);
    // A ban shows the dialog but does not sign the manager out.
    QVERIFY(device.auth.signedIn());
    await(shop.controller.refreshUserInfo());
    QCOMPARE(ban.size(), 1); // not again while the ban lasts
    // Every function chosen while banned only shows the dialog.
    shop.controller.handleFunction(QStringLiteral("stockOut"), false);
    QCOMPARE(ban.size(), 2);
    QCOMPARE(shop.controller.section(), DashboardSection::preview);
    setBanned(false);
    await(shop.controller.refreshUserInfo());
    // Lifting the ban clears the flag that kept the dialog from repeating, so the next ban brings
    // the count from 2 to 3.
    QVERIFY(!shop.controller.banShown());
    setBanned(true);
    await(shop.controller.refreshUserInfo());
    QCOMPARE(ban.size(), 3);
}

void TestDashboardController::refreshWithoutManagerSaysRefreshed()
{
    Shop shop;
    QSignalSpy toast(&shop.controller, &DashboardController::toastRequested);
    // No account model is set on this shop, so there is nobody to synchronise for: the result is
    // Skipped and not an error, and the refresh still ends with its message.
    QCOMPARE(await(shop.controller.syncFromServer()), DbSyncResult::Skipped);
    await(shop.controller.refreshAllTask());
    QCOMPARE(toast.size(), 1);
    QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("已刷新"));
    QCOMPARE(toast.at(0).at(1).toString(), QStringLiteral("Refreshed"));
    QVERIFY(!shop.controller.refreshing());
    // A new controller reports loading, so false here shows that the refresh went as far as
    // finishing a load.
    QVERIFY(!shop.controller.loading());
}

// Runs with a core application only: the tests need an event loop but no window.
QTEST_GUILESS_MAIN(TestDashboardController)
#include "tst_dashboard_controller.moc"
