// The local feature switches, each where its label says it acts.
#include "features/cashier/models/cashier_models.h"
#include "features/products/controllers/product_edit_controller.h"
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/controllers/operation_panel_controller.h"
#include "features/warehouse/controllers/restock_dialog_controller.h"
#include "features/warehouse/controllers/stock_in_page_controller.h"
#include "features/warehouse/controllers/stock_out_dialog_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/inventory_group_model.h"
#include "models/app_settings_model.h"
#include "storage/party_memory.h"
#include "support/api_test_support.h"
#include "support/test_support.h"
#include "ui/booking_sound.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

using TestSupport::await;

namespace {

// Goods with counts chosen so that name order and count order differ.
struct Shop {
    // Members are built from top to bottom and destroyed in reverse. The directory comes first
    // because the others keep their files in it, so it is removed last. The dashboard comes last
    // because it holds pointers to handle, settings and parties.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    AppSettingsModel settings {dir.path()};
    PartyMemory parties {dir.path()};
    WarehouseRepository repo {database};
    DashboardController dashboard;

    // The dashboard gets its database, settings and party memory before the first load, so every
    // Shop starts with its inventory already read.
    Shop()
    {
        dashboard.setProperty("database", QVariant::fromValue(&handle));
        dashboard.setProperty("settings", QVariant::fromValue(&settings));
        dashboard.setProperty("partyMemory", QVariant::fromValue(&parties));
        // The fifth argument is the count: 可乐 2, 雪碧 9, 芬达 1, 薯片 4, 饼干 4. The last one is the
        // price; the 3 of 雪碧 returns as the old price in editSaveQuestionListsTheChanges. Changing
        // these numbers changes the expected lists of several tests.
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 2, 2, 3);
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, 1, 9, 2, 3);
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("芬达"), {}, 1, 1, 2, 3);
        repo.addStockIn(QStringLiteral("零食"), QStringLiteral("薯片"), {}, 1, 4, 1, 2);
        repo.addStockIn(QStringLiteral("零食"), QStringLiteral("饼干"), {}, 1, 4, 1, 2);
        // Sold out.
        repo.addStockOut({}, QStringLiteral("饮料"), QStringLiteral("芬达"), 1, 1, 3);
        // Only 可乐 gets a conversion. dialogsShowPricesPerUnit relies on 雪碧 having none.
        ExtensionRepository(database).saveProductUnit(QStringLiteral("箱"), QStringLiteral("饮料"),
                                                      QStringLiteral("可乐"), QStringLiteral("瓶"), 12, 1);
        reload();
    }
    // Runs before any member is destroyed, so no background read is still using the database or
    // the directory when they go.
    ~Shop() { readPool.waitForDone(); }

    // Tests that write through repo call this afterwards, so that the dashboard's inventory takes
    // in the new booking.
    void reload() { await(dashboard.load(1, 7)); }
    // Looks in what the dashboard last loaded, not in the database, and compares the name alone
    // without the kind. Null means that no such goods were loaded.
    const WarehouseRecord* goods(const QString& name) const
    {
        for (const WarehouseRecord& record : dashboard.inventory()) {
            if (record.goodsName == name)
                return &record;
        }
        return nullptr;
    }
};

// The goods rows of a grouped list, in order ("H:" for headers left out).
QStringList goodsRows(const InventoryGroupModel& model)
{
    // Rows are read through the model's roles, as a view would do it, so the result shows both
    // which goods are listed and in which order.
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (!index.data(InventoryGroupModel::IsHeaderRole).toBool())
            names << index.data(InventoryGroupModel::NameRole).toString();
    }
    return names;
}

// A record for feeding a model directly, with no database behind it. The count is taken as given,
// which lets the tests build goods at zero and below.
WarehouseRecord goods(const QString& kind, const QString& name, double count, const QString& unit = {})
{
    WarehouseRecord record;
    record.goodsKind = kind;
    record.goodsName = name;
    record.count = count;
    record.firstUnit = unit;
    record.statsVisible = true;
    return record;
}

} // namespace

// There is no shared state: each test builds its own models or its own Shop, so the tests can run
// in any order. The list, picker, cart and history models are tried alone; the panel, forms and
// dialogs are tried on a Shop, where a switch set in its settings has to reach them through the
// dashboard.
class TestFeatureSwitches : public QObject {
    Q_OBJECT

private slots:
    void inventoryList_data();
    void inventoryList();
    void panelFollowsTheSwitches();
    void pickerHidesGoodsWithoutStock();
    void cartShowsPricesPerUnit_data();
    void cartShowsPricesPerUnit();
    void orderHistoryRunsOldestFirst();
    void recordTabsRunOldestFirst();
    void bookingSoundOnlyWhenOn();
    void partyMemoryKeepsOnePartyPerWarehouse();
    void formsOfferTheLastParty_data();
    void formsOfferTheLastParty();
    void dialogsShowPricesPerUnit_data();
    void dialogsShowPricesPerUnit();
    void newGoodsStartAsTheShopCounts_data();
    void newGoodsStartAsTheShopCounts();
    void newGoodsAskBeforeTheyAreBooked();
    void editSaveQuestionListsTheChanges();
};

void TestFeatureSwitches::inventoryList_data()
{
    // The mode travels as an int and is cast back in inventoryList, which spares the enum a
    // metatype of its own.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<QStringList>("expected");
    const int in = int(InventoryGroupModel::Mode::stockIn);
    const int out = int(InventoryGroupModel::Mode::stockOut);
    const int stats = int(InventoryGroupModel::Mode::statistics);
    // Kinds sorted (零食 before 饮料); names sorted inside a kind; 芬达 sold out, 豆奶 below zero.
    QTest::newRow("as before") << in << false << false << QStringList {"薯片", "饼干", "可乐", "芬达", "豆奶", "雪碧"};
    // Both 芬达 at 0 and 豆奶 at -1 have to go: the rule is a count above zero, not a count other than
    // zero.
    QTest::newRow("hidden in stock-in") << in << true << false << QStringList {"薯片", "饼干", "可乐", "雪碧"};
    QTest::newRow("hidden in stock-out") << out << true << false << QStringList {"薯片", "饼干", "可乐", "雪碧"};
    QTest::newRow("statistics keep every goods") << stats << true << false
                                                 << QStringList {"薯片", "饼干", "可乐", "芬达", "豆奶", "雪碧"};
    // Largest first within each kind; equal counts (薯片, 饼干) keep the name order.
    QTest::newRow("by count") << out << false << true << QStringList {"薯片", "饼干", "雪碧", "可乐", "芬达", "豆奶"};
    // Statistics ignores the hiding switch but does follow the sorting one, so the two must not
    // share one mode check.
    QTest::newRow("by count in statistics") << stats << false << true
                                            << QStringList {"薯片", "饼干", "雪碧", "可乐", "芬达", "豆奶"};
    // Hiding and sorting combined: 饮料 keeps 雪碧 with 9 and 可乐 with 2, in that order, and 零食 stays
    // the first kind.
    QTest::newRow("both") << in << true << true << QStringList {"薯片", "饼干", "雪碧", "可乐"};
}

void TestFeatureSwitches::inventoryList()
{
    QFETCH(int, mode);
    QFETCH(bool, hide);
    QFETCH(bool, sort);
    QFETCH(QStringList, expected);
    InventoryGroupModel model;
    // Checks the model's signals and indexes at every change below, so a rebuild that announces
    // its rows wrongly fails even when the final list is right.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMode(InventoryGroupModel::Mode(mode));
    // Given out of order on purpose: kinds are mixed, and neither names nor counts run in
    // sequence. An expected list can only come from the model's own sorting.
    model.setInventory({goods(QStringLiteral("零食"), QStringLiteral("饼干"), 4),
                        goods(QStringLiteral("饮料"), QStringLiteral("芬达"), 0),
                        goods(QStringLiteral("饮料"), QStringLiteral("雪碧"), 9),
                        goods(QStringLiteral("零食"), QStringLiteral("薯片"), 4),
                        goods(QStringLiteral("饮料"), QStringLiteral("豆奶"), -1),
                        goods(QStringLiteral("饮料"), QStringLiteral("可乐"), 2)});
    // Set after the inventory, so each setter has to rebuild a list that is already filled.
    model.setHideNoStock(hide);
    model.setSortByCount(sort);
    QCOMPARE(goodsRows(model), expected);
    // Goods only, without the header rows, and only those that are shown: 4 and not 6 when two are
    // hidden.
    QCOMPARE(model.goodsCount(), expected.size());
    // A search still narrows the shown goods, in the same order.
    model.setSearchText(QStringLiteral("可乐"));
    // 可乐 has a count of 2 and so is visible in every data row, which lets one expected value serve
    // them all.
    QCOMPARE(goodsRows(model), QStringList {"可乐"});
    // Switched back, the list is as it always was.
    model.setSearchText({});
    model.setHideNoStock(false);
    model.setSortByCount(false);
    QCOMPARE(goodsRows(model), (QStringList {"薯片", "饼干", "可乐", "芬达", "豆奶", "雪碧"}));
}

void TestFeatureSwitches::panelFollowsTheSwitches()
{
    Shop shop;
    OperationPanelController panel;
    QAbstractItemModelTester tester(panel.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The panel is given no settings directly; it finds the switches and the inventory through the
    // dashboard.
    panel.setDashboard(&shop.dashboard);
    panel.setSection(QStringLiteral("stockOut"));
    // 芬达 is at 0 after the stock-out in Shop, yet it is listed as long as hideNoStock is off.
    QCOMPARE(goodsRows(*panel.model()), (QStringList {"薯片", "饼干", "可乐", "芬达", "雪碧"}));
    QCOMPARE(panel.newGoodsType(), QStringLiteral("normal"));

    QSignalSpy switches(&panel, &OperationPanelController::switchesChanged);
    shop.settings.setToggle(QStringLiteral("hideNoStock"), true);
    QCOMPARE(goodsRows(*panel.model()), (QStringList {"薯片", "饼干", "可乐", "雪碧"}));
    shop.settings.setToggle(QStringLiteral("stockSort"), true);
    QCOMPARE(goodsRows(*panel.model()), (QStringList {"薯片", "饼干", "雪碧", "可乐"}));
    shop.settings.setToggle(QStringLiteral("serialCode"), true);
    QCOMPARE(panel.newGoodsType(), QStringLiteral("serial"));
    // Three switches were set, so at least three signals are due. More are allowed, because the
    // test does not fix how often one change is announced.
    QVERIFY(switches.size() >= 3);

    // A booking hands over a new inventory: the switches still hold.
    shop.repo.addStockOut({}, QStringLiteral("饮料"), QStringLiteral("可乐"), 1, 2, 6);
    shop.reload();
    // The booking took the last two 可乐, so it has now dropped out, while 雪碧 with 9 remains.
    QCOMPARE(goodsRows(*panel.model()), (QStringList {"薯片", "饼干", "雪碧"}));

    shop.settings.resetToDefaults();
    // All three switches are off again: 可乐 and 芬达, both at 0, return and the name order is back.
    QCOMPARE(goodsRows(*panel.model()), (QStringList {"薯片", "饼干", "可乐", "芬达", "雪碧"}));
    QCOMPARE(panel.newGoodsType(), QStringLiteral("normal"));
}

void TestFeatureSwitches::pickerHidesGoodsWithoutStock()
{
    GoodsPickerModel picker;
    QAbstractItemModelTester tester(&picker, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // 薯片 at 0.5 marks the edge: anything above zero counts as stock, even less than one whole
    // piece.
    picker.setInventory({goods(QStringLiteral("饮料"), QStringLiteral("可乐"), 2),
                         goods(QStringLiteral("饮料"), QStringLiteral("芬达"), 0),
                         goods(QStringLiteral("饮料"), QStringLiteral("豆奶"), -3),
                         goods(QStringLiteral("零食"), QStringLiteral("薯片"), 0.5)});
    // Reads the rows anew at each call, so the same lambda serves before and after every change.
    const auto shown = [&picker] {
        QStringList names;
        for (int row = 0; row < picker.rowCount(); ++row)
            names << picker.index(row).data(GoodsPickerModel::GoodsNameRole).toString();
        return names;
    };
    // Unlike the grouped list, the picker keeps the order in which the inventory was given.
    QCOMPARE(shown(), (QStringList {"可乐", "芬达", "豆奶", "薯片"}));
    QSignalSpy changed(&picker, &GoodsPickerModel::hideNoStockChanged);
    picker.setHideNoStock(true);
    QCOMPARE(changed.size(), 1);
    // The rows have moved up: 薯片 is shown at row 1 but is still at index 3 of the inventory. A
    // caller has to go through sourceRow, or it would pick 芬达.
    QCOMPARE(shown(), (QStringList {"可乐", "薯片"}));
    // A shown row still leads to its own goods.
    QCOMPARE(picker.sourceRow(1), 3);
    // The search matches the kind too. It finds 可乐, 芬达 and 豆奶, and hiding leaves only the first,
    // so both filters apply together.
    picker.setSearch(QStringLiteral("饮料"));
    QCOMPARE(shown(), QStringList {"可乐"});
    picker.setSearch({});
    picker.setHideNoStock(false);
    QCOMPARE(shown().size(), 4);
}

void TestFeatureSwitches::cartShowsPricesPerUnit_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("smallUnit");
    QTest::addColumn<QString>("priceUnit");
    QTest::newRow("off") << false << "箱" << "" << "";
    QTest::newRow("on with a unit") << true << "箱" << "" << "/箱";
    // Units are trimmed before they are shown, so " 袋 " gives "/袋".
    QTest::newRow("on, unit with spaces") << true << " 袋 " << "" << "/袋";
    // When a small unit is set, it wins over the large one, because the line is then counted and
    // priced in it.
    QTest::newRow("on, counted in the small unit") << true << "箱" << "瓶" << "/瓶";
    // Without a unit the text stays empty; a lone slash must not appear.
    QTest::newRow("on without a unit") << true << "" << "" << "";
}

void TestFeatureSwitches::cartShowsPricesPerUnit()
{
    QFETCH(bool, on);
    QFETCH(QString, unit);
    QFETCH(QString, smallUnit);
    QFETCH(QString, priceUnit);
    WarehouseRecord record = goods(QStringLiteral("饮料"), QStringLiteral("可乐"), 3, unit);
    // Set on the record before fromRecord is called, because the cart line takes its units from
    // there.
    record.secondUnit = smallUnit;
    QList<CashierItem> lines;
    CashierItem line = CashierItem::fromRecord(record);
    line.sellUnitPrice = 5;
    lines.append(line);
    CartModel cart(lines);
    QAbstractItemModelTester tester(&cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy rows(&cart, &QAbstractItemModel::dataChanged);
    cart.setUnitPrices(on);
    // The switch starts off, so setting it to false changes nothing and must send no signal.
    // Turning it on sends one.
    QCOMPARE(rows.size(), on ? 1 : 0);
    const QModelIndex first = cart.index(0);
    QCOMPARE(first.data(CartModel::PriceUnitRole).toString(), priceUnit);
    // The editable price itself stays a plain number.
    QCOMPARE(first.data(CartModel::UnitPriceTextRole).toString(), QStringLiteral("5.00"));
}

void TestFeatureSwitches::orderHistoryRunsOldestFirst()
{
    // Read newest first, as the store gives them.
    QList<CheckoutOrder> orders;
    // The ids fall from o4 to o1, and o3 is cancelled. It lies in the middle, so filtering and
    // reversing can both be read off the result.
    for (const auto& [id, cancelled] : {std::pair {"o4", false}, std::pair {"o3", true}, std::pair {"o2", false},
                                        std::pair {"o1", false}}) {
        CheckoutOrder order;
        order.id = QString::fromLatin1(id);
        order.isCancelled = cancelled;
        orders.append(order);
    }
    CheckoutHistoryModel history;
    QAbstractItemModelTester tester(&history, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The model is given a pointer to the list. orders is declared before history and so outlives
    // it.
    history.setOrders(&orders);
    const auto ids = [&history] {
        QStringList list;
        for (int row = 0; row < history.rowCount(); ++row)
            list << history.index(row).data(CheckoutHistoryModel::OrderIdRole).toString();
        return list;
    };
    // The history starts on the tab of orders that are not cancelled, which leaves o3 out.
    QCOMPARE(ids(), (QStringList {"o4", "o2", "o1"}));
    history.setAscending(true);
    QCOMPARE(ids(), (QStringList {"o1", "o2", "o4"}));
    // A row opens its own order, whatever the order.
    QCOMPARE(history.index(0).data(CheckoutHistoryModel::OrderRole).toMap().value(QStringLiteral("id")).toString(),
             QStringLiteral("o1"));
    // The direction is kept while the tab changes: the checks after it find the first tab still
    // running from o1.
    history.setCancelledTab(true);
    QCOMPARE(ids(), QStringList {"o3"});
    history.setCancelledTab(false);
    // A fresh list arrives after each load; it must not set the direction back to newest first.
    history.setOrders(&orders);
    QCOMPARE(ids(), (QStringList {"o1", "o2", "o4"}));
}

void TestFeatureSwitches::recordTabsRunOldestFirst()
{
    Shop shop;
    const auto names = [](const QList<WarehouseRecord>& records) {
        QStringList list;
        for (const WarehouseRecord& record : records)
            list << record.goodsName;
        return list;
    };
    // 105 stock outs a minute apart: more than a page.
    SQLite::Database& db = shop.database.open();
    // Clears away the 芬达 that Shop sold, so the table holds exactly the 105 rows inserted here.
    db.exec("delete from exwarehouse_1");
    // Written as plain SQL because the test needs to choose the time of each record. One prepared
    // statement serves all rows and is reset before its values are bound again.
    SQLite::Statement insert(db, "insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, "
                                 "BG_goodsCount) values ('饮料', ?, ?, '1')");
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    for (int i = 0; i < 105; ++i) {
        insert.reset();
        insert.bind(1, QStringLiteral("n%1").arg(i).toStdString());
        // All parts are zero-padded from year to minute, so text order equals time order. n0 is at
        // 08:00 and n104 at 09:44.
        insert.bind(2, start.addSecs(60 * i).toString(QStringLiteral("yyyy.MM.dd HH:mm")).toStdString());
        insert.exec();
    }

    await(shop.dashboard.loadStockOutPage(0, {}));
    // With the switch off the newest record comes first, which is n104.
    QCOMPARE(names(shop.dashboard.stockOutRecords()).first(), QStringLiteral("n104"));
    shop.settings.setToggle(QStringLiteral("positiveOrder"), true);
    await(shop.dashboard.loadStockOutPage(0, {}));
    // The first page is full and more follow, and the second page below brings the rest. The test
    // therefore needs a page size from 53 to 104.
    QCOMPARE(shop.dashboard.stockOutRecords().size(), WarehouseRepository::kPageSize);
    QVERIFY(shop.dashboard.hasMoreStockOut());
    // Page 1 is added to the records of page 0 and does not replace them.
    await(shop.dashboard.loadStockOutPage(1, {}));
    QStringList expected;
    for (int i = 0; i < 105; ++i)
        expected << QStringLiteral("n%1").arg(i);
    // Compares the whole list, so a record lost or repeated where the pages meet fails here. The
    // order must come from the time: sorted by name, n10 would stand before n2.
    QCOMPARE(names(shop.dashboard.stockOutRecords()), expected);
    QVERIFY(!shop.dashboard.hasMoreStockOut());
}

void TestFeatureSwitches::bookingSoundOnlyWhenOn()
{
    QTemporaryDir dir;
    AppSettingsModel settings(dir.path());
    BookingSound sound(&settings);
    int played = 0;
    sound.setPlayer([&played] { ++played; });
    // The switch is off by default. The return value tells whether the sound was played, and the
    // counter confirms it.
    QVERIFY(!sound.bookingSucceeded());
    QCOMPARE(played, 0);
    settings.setToggle(BookingSound::kToggle, true);
    QVERIFY(sound.bookingSucceeded());
    // Two bookings in a row sound twice; the second is not merged into the first.
    QVERIFY(sound.bookingSucceeded());
    QCOMPARE(played, 2);
    settings.setToggle(BookingSound::kToggle, false);
    QVERIFY(!sound.bookingSucceeded());
    QCOMPARE(played, 2);
    // Without settings there is nothing to turn it on.
    BookingSound orphan(nullptr);
    orphan.setPlayer([&played] { ++played; });
    // The player is set here as well, so the silence comes from the missing settings and not from
    // a missing player.
    QVERIFY(!orphan.bookingSucceeded());
    QCOMPARE(played, 2);
    // The sound the application plays is there.
    QVERIFY(QFile::exists(QStringLiteral(":/Stockmere/assets/sounds/booking_done.wav")));
}

void TestFeatureSwitches::partyMemoryKeepsOnePartyPerWarehouse()
{
    QTemporaryDir dir;
    {
        // Lives only inside this block. What the second object finds afterwards must have been
        // written to the directory, not just kept in memory.
        PartyMemory memory(dir.path());
        QCOMPARE(memory.lastSupplier(1), QString());
        // The blanks around the name are trimmed before it is stored, as the check on 供应商甲 below
        // shows.
        memory.rememberSupplier(1, QStringLiteral(" 供应商甲 "));
        memory.rememberCustomer(1, QStringLiteral("客户乙"));
        memory.rememberSupplier(2, QStringLiteral("供应商丙"));
        // No choice is no change.
        memory.rememberSupplier(1, QStringLiteral("  "));
    }
    PartyMemory again(dir.path());
    QCOMPARE(again.lastSupplier(1), QStringLiteral("供应商甲"));
    QCOMPARE(again.lastCustomer(1), QStringLiteral("客户乙"));
    QCOMPARE(again.lastSupplier(2), QStringLiteral("供应商丙"));
    // Supplier and customer are kept apart: warehouse 2 has a supplier by now but still no
    // customer.
    QCOMPARE(again.lastCustomer(2), QString());
    // A damaged file reads as nothing remembered, and is replaced by the next choice.
    QVERIFY(TestSupport::writeAll(dir.filePath(PartyMemory::kFileName), "{\"1\": [\"x\"], \"2\": {\"supplier\": 7}}"));
    // This object returned 供应商甲 before the file was overwritten, so each question has to read the
    // file anew. An array in place of a warehouse entry counts as nothing remembered.
    QCOMPARE(again.lastSupplier(1), QString());
    // Here the entry has the right shape but the supplier is a number. It must come back empty,
    // not as "7".
    QCOMPARE(again.lastSupplier(2), QString());
    again.rememberCustomer(3, QStringLiteral("客户丁"));
    QCOMPARE(again.lastCustomer(3), QStringLiteral("客户丁"));
}

void TestFeatureSwitches::formsOfferTheLastParty_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("on");
    // Three forms with the switch off and on give six runs, each with a Shop of its own.
    for (const char* form : {"stockIn", "restock", "stockOut"}) {
        QTest::addRow("%s off", form) << QString::fromLatin1(form) << false;
        QTest::addRow("%s on", form) << QString::fromLatin1(form) << true;
    }
}

void TestFeatureSwitches::formsOfferTheLastParty()
{
    QFETCH(QString, form);
    QFETCH(bool, on);
    Shop shop;
    shop.settings.setToggle(QStringLiteral("customerSelect"), on);
    // Stock-out deals with a customer, the other two forms with a supplier. The same distinction
    // picks the property and the memory entry further down.
    const QString party = form == QLatin1String("stockOut") ? QStringLiteral("客户乙") : QStringLiteral("供应商甲");

    // Books once with a party, then opens a fresh form of the same kind.
    const auto bookAndReopen = [&](auto& first, auto& second, auto&& fill) -> QString {
        // The lambda is generic because the three controllers are different classes. Both forms
        // share one dashboard, and through it one party memory.
        first.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
        second.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
        fill(first);
        QSignalSpy finished(&first, &BookingForm::finished);
        first.submit();
        // On failure QTRY_COMPARE runs a plain return, which does not compile in a lambda that
        // returns a QString. The inner void lambda takes that return, so a timeout does not leave
        // the outer one.
        [&] { QTRY_COMPARE(finished.size(), 1); }();
        // The second form is filled only after the first has finished; before that the booking,
        // and with it the party, need not be stored.
        fill(second, true);
        return second.property(form == QLatin1String("stockOut") ? "customer" : "supplier").toString();
    };
    QString offered;
    if (form == QLatin1String("stockIn")) {
        StockInPageController first, second;
        offered = bookAndReopen(first, second, [&](StockInPageController& page, bool reopenOnly = false) {
            page.start(QStringLiteral("normal"), {}, {});
            // The second form stops after start, so whatever party it shows was offered by the
            // form itself.
            if (reopenOnly)
                return;
            page.setProperty("kind", QStringLiteral("杂货"));
            page.setProperty("name", QStringLiteral("新货"));
            page.chooseSupplier(party);
        });
    } else if (form == QLatin1String("restock")) {
        RestockDialogController first, second;
        offered = bookAndReopen(first, second, [&](RestockDialogController& dialog, bool reopenOnly = false) {
            dialog.start(QStringLiteral("零食"), QStringLiteral("薯片"));
            if (reopenOnly)
                return;
            // One of the four 薯片 in stock; the restock and the stock-out both use these goods
            // because Shop already has them.
            dialog.setProperty("quantity", QStringLiteral("1"));
            dialog.chooseSupplier(party);
        });
    } else {
        StockOutDialogController first, second;
        offered = bookAndReopen(first, second, [&](StockOutDialogController& dialog, bool reopenOnly = false) {
            dialog.start(QStringLiteral("零食"), QStringLiteral("薯片"));
            if (reopenOnly)
                return;
            dialog.setQuantity(QStringLiteral("1"));
            dialog.chooseCustomer(party);
        });
    }
    // A timeout inside the lambda is only recorded, not passed on, so the test has to stop here
    // before it compares an empty result.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(offered, on ? party : QString());
    // Remembered either way, for the day the switch goes on.
    QCOMPARE(form == QLatin1String("stockOut") ? shop.parties.lastCustomer(1) : shop.parties.lastSupplier(1), party);
    // The booking was made in warehouse 1, and the party must not turn up in warehouse 2.
    QCOMPARE(shop.parties.lastSupplier(2), QString());
}

void TestFeatureSwitches::dialogsShowPricesPerUnit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("priceUnit");
    QTest::newRow("off") << "可乐" << false << "";
    // 1 箱 = 12 瓶: counts and prices are in bottles.
    QTest::newRow("on, goods with a conversion") << "可乐" << true << "/瓶";
    // Without a conversion there is no unit to show, so the text is empty even with the switch on.
    QTest::newRow("on, goods without one") << "雪碧" << true << "";
}

void TestFeatureSwitches::dialogsShowPricesPerUnit()
{
    QFETCH(QString, name);
    QFETCH(bool, on);
    QFETCH(QString, priceUnit);
    Shop shop;
    // Set before start, so the dialogs open with the switch already in place.
    shop.settings.setToggle(QStringLiteral("unitPrice"), on);
    StockOutDialogController stockOut;
    stockOut.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    stockOut.start(QStringLiteral("饮料"), name);
    QCOMPARE(stockOut.priceUnit(), priceUnit);
    RestockDialogController restock;
    restock.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    restock.start(QStringLiteral("饮料"), name);
    // Restock and stock-out must agree, so that the same goods never show two different price
    // units.
    QCOMPARE(restock.priceUnit(), priceUnit);
}

void TestFeatureSwitches::newGoodsStartAsTheShopCounts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("decimal");
    QTest::newRow("normal, off") << "normal" << false << false;
    QTest::newRow("normal, on") << "normal" << true << true;
    QTest::newRow("spec, on") << "spec" << true << true;
    QTest::newRow("date, on") << "date" << true << true;
    // One serial code per piece: never decimals.
    QTest::newRow("serial, on") << "serial" << true << false;
}

void TestFeatureSwitches::newGoodsStartAsTheShopCounts()
{
    QFETCH(QString, type);
    QFETCH(bool, on);
    QFETCH(bool, decimal);
    Shop shop;
    // The switch only decides how a form starts. It is set before start, which is where the
    // controller picks its default.
    shop.settings.setToggle(QStringLiteral("saleDecimal"), on);
    StockInPageController page;
    page.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    page.start(type, {}, {});
    QCOMPARE(page.allowDecimal(), decimal);
    // The quantity check that follows is made for normal goods only, in the rows with the switch
    // off and on.
    if (type != QLatin1String("normal"))
        return;
    // Decimal from the start: a decimal quantity books, as the decimal choice allows.
    page.setProperty("kind", QStringLiteral("散装"));
    page.setProperty("name", QStringLiteral("红糖"));
    page.setQuantity(QStringLiteral("2.5"));
    // The result is a variant: it holds a StockInInput when the form can be booked and another
    // type when it is refused. So 2.5 passes with decimals allowed and is refused without them.
    const auto result = page.validate();
    QCOMPARE(std::holds_alternative<StockInInput>(result), decimal);
    if (decimal)
        QVERIFY(std::get<StockInInput>(result).allowDecimal);
    // The user may still choose integers.
    QCOMPARE(page.setAllowDecimal(false), QString());
    // The empty string returned above stands for an accepted choice, and this confirms that it
    // took effect.
    QVERIFY(!page.allowDecimal());
}

void TestFeatureSwitches::newGoodsAskBeforeTheyAreBooked()
{
    Shop shop;
    shop.settings.setToggle(QStringLiteral("storageAlert"), true);
    StockInPageController page;
    page.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    page.start(QStringLiteral("normal"), {}, {});
    // The spies are set up after start, so they count only what submit and confirmSubmit cause.
    QSignalSpy asked(&page, &StockInPageController::confirmationRequested);
    QSignalSpy finished(&page, &StockInPageController::finished);
    QSignalSpy toasts(&page, &StockInPageController::toastRequested);

    // An invalid form is refused as before; nothing is asked.
    page.submit();
    QCOMPARE(asked.size(), 0);
    // The refusal is told by a toast. Validation comes before the question, so a user is not asked
    // about a form that cannot be booked.
    QCOMPARE(toasts.size(), 1);

    page.setProperty("kind", QStringLiteral("杂货"));
    page.setProperty("name", QStringLiteral("火柴"));
    // With a kind and a name the form is valid and submit stops at the question. Only
    // confirmSubmit goes on from there.
    page.submit();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toString(), QStringLiteral("确认将「火柴」建库并入库？"));
    // Not answered (or cancelled): nothing booked, nothing waiting.
    QVERIFY(!page.busy());
    QVERIFY(finished.isEmpty());
    // The goods are looked up in the dashboard, where a finished booking would show.
    QVERIFY(!shop.goods(QStringLiteral("火柴")));

    page.confirmSubmit();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(shop.goods(QStringLiteral("火柴")));
    // Still one: confirming must book directly and not go back through the question.
    QCOMPARE(asked.size(), 1);
    // Booked: a repeated answer books nothing more.
    page.confirmSubmit();
    // The form is not busy right after the call, so the second answer did not even start a booking
    // that could finish later.
    QVERIFY(!page.busy());
    QCOMPARE(finished.size(), 1);

    // Off: booked at the first press.
    shop.settings.setToggle(QStringLiteral("storageAlert"), false);
    // A new controller, since the first one has already finished its booking.
    StockInPageController plain;
    plain.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    plain.start(QStringLiteral("normal"), {}, {});
    plain.setProperty("kind", QStringLiteral("杂货"));
    plain.setProperty("name", QStringLiteral("蜡烛"));
    QSignalSpy plainAsked(&plain, &StockInPageController::confirmationRequested);
    QSignalSpy plainFinished(&plain, &StockInPageController::finished);
    plain.submit();
    QTRY_COMPARE(plainFinished.size(), 1);
    // Checked after the booking is through, so a question asked at any point on the way would be
    // counted.
    QCOMPARE(plainAsked.size(), 0);
}

void TestFeatureSwitches::editSaveQuestionListsTheChanges()
{
    Shop shop;
    ProductEditController edit;
    // This controller gets the database and the settings directly and needs no dashboard.
    edit.setProperty("database", QVariant::fromValue(&shop.handle));
    edit.setProperty("settings", QVariant::fromValue(&shop.settings));
    await(edit.read(QStringLiteral("饮料"), QStringLiteral("雪碧")));
    // Makes sure that 雪碧 was really found; without stored values the list of changes below would
    // have nothing to compare with.
    QVERIFY(edit.exists());
    const QString warning = QStringLiteral("修改商品信息，之前出入库数据不会同步更改，只会影响之后的数据。请谨慎修改！");
    // Off: the standing warning alone, as always.
    edit.setSalePrice(QStringLiteral("3.5"));
    QCOMPARE(edit.saveQuestion(), warning);

    // The price was edited while the switch was off and still appears in the list, so the changes
    // are worked out when the question is asked.
    shop.settings.setToggle(QStringLiteral("editGoodsAlert"), true);
    edit.setName(QStringLiteral("雪碧 500ml"));
    edit.setRemark(QStringLiteral("冷藏"));
    // The lines follow a fixed order of name, price and remark, although the price was edited
    // first. The new price is shown with two decimals, so 3.5 reads 3.50, and an empty old value
    // reads （空）.
    QCOMPARE(edit.saveQuestion(), warning + QStringLiteral("\n\n将修改：\n商品名称：雪碧 → 雪碧 500ml\n售价：3 → 3.50\n"
                                                           "备注：（空） → 冷藏"));
    // Nothing changed says so.
    ProductEditController untouched;
    untouched.setProperty("database", QVariant::fromValue(&shop.handle));
    untouched.setProperty("settings", QVariant::fromValue(&shop.settings));
    await(untouched.read(QStringLiteral("饮料"), QStringLiteral("雪碧")));
    // The first controller never saved, so this one reads the stored values. With no edits the
    // question still adds a line to the warning, so it differs from the text shown with the switch
    // off.
    QCOMPARE(untouched.saveQuestion(), warning + QStringLiteral("\n\n未修改任何信息。"));
}

QTEST_MAIN(TestFeatureSwitches)
#include "tst_feature_switches.moc"
