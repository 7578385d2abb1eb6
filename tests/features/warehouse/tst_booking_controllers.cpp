/*
 * Runs the stock-out, restock and stock-in controllers and the operation panel on a real database
 * in a temporary directory, without any QML. Each test builds its own Shop and hands its dashboard
 * to the controller. The form controllers are then started and filled in, and validate() returns
 * either a refusal text or the input to book. submit() finishes later, so tests wait for
 * finished() or for busy() to fall before they read the inventory or the stock-out records. Goods
 * written directly through the repository reach the dashboard only with a reload.
 */
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/controllers/operation_panel_controller.h"
#include "features/warehouse/controllers/restock_dialog_controller.h"
#include "features/warehouse/controllers/stock_in_page_controller.h"
#include "features/warehouse/controllers/stock_out_dialog_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"

#include "security/operation_password_store.h"
#include "ui/operation_guard.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::await;

namespace {

// A shop with one goods of every kind in warehouse 1, loaded into a dashboard.
struct Shop {
    // The order of the members counts: each one uses those above it, and they are destroyed from
    // the bottom up, so the directory goes last, after the databases that live in it.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    WarehouseRepository repo {database};
    DashboardController dashboard;

    Shop()
    {
        // The dashboard needs its database before the reload() at the end of this constructor.
        dashboard.setProperty("database", QVariant::fromValue(&handle));
        // Five pieces at purchase price 2 with sale price 0, the case in which the stock-out form
        // falls back to the purchase price.
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 5, 2, 0);
        // The final true allows decimals: 2.5 in stock, sold by weight. The goods above lacks it
        // and takes whole numbers only.
        repo.addStockIn(QStringLiteral("粮油"), QStringLiteral("大米"), {}, 1, 2.5, 4, 6, true);
        // Two specifications, 2 of red L and 3 of blue M, both bought at 10. Their order is the
        // row order the stock-out tests rely on.
        repo.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {},
                            {{QStringLiteral("红"), QStringLiteral("L"), 2, QStringLiteral("10"), {}},
                             {QStringLiteral("蓝"), QStringLiteral("M"), 3, QStringLiteral("10"), {}}},
                            {}, 30, 1);
        // Two batches of the same goods with 2 pieces each, differing only in the expiry. Together
        // they hold 4, but each batch has its own limit.
        repo.addFreshStockIn(QStringLiteral("2031.01.01 00:00"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {},
                             {}, 2, 3, 5, 1);
        repo.addFreshStockIn(QStringLiteral("2032.01.01 00:00"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {},
                             {}, 2, 3, 5, 1);
        // Two serial pieces, A1 and A2, with sale price 1200. Other tests use A1 as a code that is
        // already in stock.
        repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {}, {QStringLiteral("A1"), QStringLiteral("A2")},
                          QStringLiteral("900"), 1200, {}, 1);
        reload();
    }
    // The body runs before any member is destroyed, so reads still on the pool end while the
    // databases exist.
    ~Shop() { readPool.waitForDone(); }

    void reload() { await(dashboard.load(1, 7)); }
    // Finds by name alone and returns the first match, or null when there is none. The pointer
    // leads into the dashboard's inventory, so fetch it again after a reload instead of keeping
    // it.
    const WarehouseRecord* goods(const QString& name) const
    {
        for (const WarehouseRecord& record : dashboard.inventory()) {
            if (record.goodsName == name)
                return &record;
        }
        return nullptr;
    }
    int stockOutRecords() const
    {
        // Counts in the database itself, not in what the dashboard last loaded. The repository
        // takes a non-const reference, hence the cast; this call only reads.
        return int(WarehouseRepository(const_cast<LocalDatabase&>(database)).fetchStockOut({}, 1).size());
    }
};

// An empty result means that the input was accepted, so data rows write "" for the cases that must
// pass.
QString refusalOf(const std::variant<StockOutInput, QString>& result)
{
    return std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
}
QString refusalOf(const std::variant<StockInInput, QString>& result)
{
    return std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
}

} // namespace

class TestBookingControllers : public QObject {
    Q_OBJECT

private slots:
    void stockOutChecks_data();
    void stockOutChecks();
    void stockOutStartsAtPurchasePriceAndCountsSerialsInOrder();
    void stockOutBooksOnceAndKeepsARefusal();
    void stockOutAsksTheOperationPassword();
    void restockChecks_data();
    void restockChecks();
    void restockRefusesSerialCodesHeldAnywhere();
    void stockInChecks_data();
    void stockInChecks();
    void stockInBooksEachTypeIntoTheList_data();
    void stockInBooksEachTypeIntoTheList();
    void stockInSideRules();
    void panelFollowsInventoryAndResets();
};

void TestBookingControllers::stockOutChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("rows");   // row texts, in row order
    QTest::addColumn<QString>("quantity");   // the plain field
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("count");
    QTest::newRow("nothing") << "可乐" << QStringList() << "" << "商品数量为 0，无法出库" << 0.0;
    QTest::newRow("not whole") << "可乐" << QStringList() << "2.5" << "该商品只能整数出库" << 0.0;
    // One more than the 5 in stock. The next row takes exactly 5 and passes, so the limit itself
    // is allowed.
    QTest::newRow("above stock") << "可乐" << QStringList() << "6" << "出库数量超过库存" << 0.0;
    QTest::newRow("all of it") << "可乐" << QStringList() << "5" << "" << 5.0;
    // A comma counts as the decimal point: "1,25" becomes 1.25, which this goods accepts and which
    // is below its 2.5.
    QTest::newRow("weighed decimals") << "大米" << QStringList() << "1,25" << "" << 1.25;
    QTest::newRow("specs empty") << "衬衫" << QStringList {"", ""} << "" << "商品数量为 0，无法出库" << 0.0;
    // Red L holds 2, so 3 is refused although both specifications together hold 5. The message
    // names the row that falls short.
    QTest::newRow("spec short") << "衬衫" << QStringList {"3", ""} << "" << "红 · L 库存不足" << 0.0;
    QTest::newRow("specs") << "衬衫" << QStringList {"1", "2"} << "" << "" << 3.0;
    // The first batch holds 2. The missing piece is not taken from the second batch, even though
    // that one has 2 as well.
    QTest::newRow("batch short") << "牛奶" << QStringList {"3", ""} << "" << "批次库存不足" << 0.0;
    QTest::newRow("batches") << "牛奶" << QStringList {"2", "1"} << "" << "" << 3.0;
}

void TestBookingControllers::stockOutChecks()
{
    QFETCH(QString, name);
    QFETCH(QStringList, rows);
    QFETCH(QString, quantity);
    QFETCH(QString, refusal);
    QFETCH(double, count);
    Shop shop;
    StockOutDialogController dialog;
    dialog.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    dialog.start(shop.goods(name)->goodsKind, name);
    // An empty form can already be confirmed: what is missing is reported by validate(), not by a
    // disabled button.
    QVERIFY(dialog.canConfirm());
    // Specifications and batches give one row each, 2 for both goods here, while plain and weighed
    // goods have no rows and use the quantity field.
    QCOMPARE(dialog.rows().size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        dialog.setRowText(i, rows.at(i));
    dialog.setQuantity(quantity);
    const auto result = dialog.validate();
    QCOMPARE(refusalOf(result), refusal);
    if (refusal.isEmpty()) {
        const StockOutInput& input = std::get<StockOutInput>(result);
        QCOMPARE(input.count, count);
        QCOMPARE(input.goodsName, name);
        // Picks only for the rows with a quantity.
        qsizetype filled = 0;
        for (const QString& row : rows)
            filled += row.isEmpty() ? 0 : 1;
        // A goods fills at most one of the two lists, so the sum serves both kinds: rows "1" and
        // "2" give 2 picks, and plain goods give 0.
        QCOMPARE(input.specPicks.size() + input.freshPicks.size(), filled);
    }
}

void TestBookingControllers::stockOutStartsAtPurchasePriceAndCountsSerialsInOrder()
{
    Shop shop;
    StockOutDialogController dialog;
    dialog.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    dialog.setProperty("isZh", false);
    dialog.start();
    // Without a seed: every goods listed, the first chosen.
    QCOMPARE(dialog.goodsLabels().size(), shop.dashboard.inventory().size());
    QVERIFY(!dialog.seeded());
    dialog.start(QStringLiteral("饮料"), QStringLiteral("可乐"));
    // Sale price 0: the purchase price.
    QCOMPARE(dialog.unitPrice(), QStringLiteral("2.00"));
    // 3 pieces at the purchase price of 2.00 give 6.00.
    dialog.setQuantity(QStringLiteral("3"));
    QCOMPARE(dialog.totalText(), QStringLiteral("¥6.00"));

    dialog.start(QStringLiteral("数码"), QStringLiteral("手机"));
    QCOMPARE(dialog.form(), QStringLiteral("serial"));
    // Ticked in the opposite order of the stock, to show that the codes are booked in the order of
    // ticking. The total is 2 * 1200 = 2400.
    dialog.setCodeChecked(QStringLiteral("A2"), true);
    dialog.setCodeChecked(QStringLiteral("A1"), true);
    const auto result = dialog.validate();
    QVERIFY(std::holds_alternative<StockOutInput>(result));
    QCOMPARE(std::get<StockOutInput>(result).snCodes, (QStringList {"A2", "A1"}));
    QCOMPARE(std::get<StockOutInput>(result).totalPrice, 2400.0);
}

void TestBookingControllers::stockOutBooksOnceAndKeepsARefusal()
{
    Shop shop;
    StockOutDialogController dialog;
    dialog.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    QSignalSpy finished(&dialog, &StockOutDialogController::finished);
    dialog.start(QStringLiteral("饮料"), QStringLiteral("可乐"));
    dialog.setQuantity(QStringLiteral("1"));
    // A double press and a scanner's repeated Enter: one booking.
    dialog.submit();
    dialog.submit();
    dialog.submit();
    // Waits for the first answer; the two extra presses came while the booking was still under
    // way.
    QTRY_COMPARE(finished.size(), 1);
    // A press that arrives after the answer (the store can answer before the
    // second press is handled) books nothing either: the form is done.
    dialog.submit();
    QVERIFY(!dialog.busy());
    QCOMPARE(shop.stockOutRecords(), 1);
    // 5 - 1 = 4 without a reload() in this test: the dialog has refreshed the dashboard itself by
    // the time it reports finished().
    QCOMPARE(shop.goods(QStringLiteral("可乐"))->count, 4.0);

    // The stock changed after the dialog opened: the store refuses, the dialog keeps its entries.
    dialog.start(QStringLiteral("饮料"), QStringLiteral("可乐"));
    // Booked past the dashboard and without a reload, so the dialog still sees 4 while the store
    // holds 4 - 3 = 1. A quantity of 2 therefore passes validate() and is refused only by the
    // store.
    shop.repo.addStockOut({}, QStringLiteral("饮料"), QStringLiteral("可乐"), 1, 3, 6);
    dialog.setQuantity(QStringLiteral("2"));
    dialog.submit();
    QTRY_VERIFY(!dialog.busy());
    QCOMPARE(finished.size(), 1);
    QVERIFY2(dialog.failure().startsWith(QStringLiteral("出库失败：Bad state: ")), qPrintable(dialog.failure()));
    QCOMPARE(dialog.quantity(), QStringLiteral("2"));
    // The first booking and the direct one. The refused attempt has left no record.
    QCOMPARE(shop.stockOutRecords(), 2);
}

void TestBookingControllers::stockOutAsksTheOperationPassword()
{
    Shop shop;
    OperationPasswordStore store(shop.dir.path(), 1000);
    store.setPassword(QStringLiteral("2580"));
    OperationGuard guard;
    guard.setStore(&store);
    StockOutDialogController dialog;
    dialog.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    dialog.setProperty("guard", QVariant::fromValue(&guard));
    QSignalSpy finished(&dialog, &StockOutDialogController::finished);
    dialog.start(QStringLiteral("饮料"), QStringLiteral("可乐"));
    dialog.setQuantity(QStringLiteral("1"));

    // A cancelled prompt books nothing and leaves the form open; presses meanwhile wait.
    dialog.submit();
    // The prompt does not have to be open when submit() returns, so it is waited for.
    QTRY_VERIFY(guard.promptOpen());
    QCOMPARE(guard.action(), QStringLiteral("出库"));
    QVERIFY(dialog.busy());
    // The form counts as busy while the prompt is open, so this press must not start a second
    // booking that outlives the cancel.
    dialog.submit();
    guard.cancel();
    QTRY_VERIFY(!dialog.busy());
    QCOMPARE(shop.stockOutRecords(), 0);
    QVERIFY(finished.isEmpty());

    // A wrong password keeps asking; the right one books once.
    dialog.submit();
    QTRY_VERIFY(guard.promptOpen());
    guard.submit(QStringLiteral("0000"));
    // The answer to a wrong password is there at once, without waiting, and the prompt stays ready
    // for the next try.
    QVERIFY(guard.wrongPassword());
    QCOMPARE(shop.stockOutRecords(), 0);
    guard.submit(QStringLiteral("2580"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(shop.stockOutRecords(), 1);

    // Without a password the stock out books at once.
    store.setPassword(QString());
    dialog.start(QStringLiteral("饮料"), QStringLiteral("可乐"));
    dialog.setQuantity(QStringLiteral("1"));
    // The guard is still attached; with the password removed it lets the booking through without
    // opening a prompt.
    dialog.submit();
    QTRY_COMPARE(finished.size(), 2);
    QVERIFY(!guard.promptOpen());
    QCOMPARE(shop.stockOutRecords(), 2);
}

void TestBookingControllers::restockChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("specRows"); // [color, size, qty, price] per row
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("refusal");
    const QVariantList none;
    // Colour and size are both empty here. One of them is enough, as the next row gives only the
    // colour and gets as far as the quantity check.
    QTest::newRow("spec row without colour or size")
        << "衬衫" << QVariantList {QStringList {"", "", "2", ""}} << "" << "" << "请选择规格的颜色或尺寸";
    QTest::newRow("spec rows without quantity")
        << "衬衫" << QVariantList {QStringList {"红", "", "", ""}} << "" << "" << "请填写补货数量";
    QTest::newRow("spec row, empty price") << "衬衫" << QVariantList {QStringList {"红", "M", "2", ""}} << "" << "" << "";
    // The two dated rows each leave out one field and expect different texts, so the refusal must
    // name the field that is really missing.
    QTest::newRow("dated without expiry") << "牛奶" << none << "3" << "" << "请选择到期日期";
    QTest::newRow("dated without quantity") << "牛奶" << none << "" << "2025-03-05" << "请填写入库数量";
    QTest::newRow("dated") << "牛奶" << none << "3" << "2025-03-05" << "";
    QTest::newRow("ordinary, not whole") << "可乐" << none << "1.5" << "" << "该商品只能整数入库";
    QTest::newRow("ordinary") << "可乐" << none << "12" << "" << "";
    // Serial goods have no quantity to fill in: the pieces are the codes, and without codes there
    // is nothing to restock.
    QTest::newRow("serial without codes") << "手机" << none << "" << "" << "请录入 SN 条码";
}

void TestBookingControllers::restockChecks()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, specRows);
    QFETCH(QString, quantity);
    QFETCH(QString, expiry);
    QFETCH(QString, refusal);
    Shop shop;
    RestockDialogController dialog;
    dialog.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    dialog.start(shop.goods(name)->goodsKind, name);
    QVERIFY(!dialog.loading());
    for (int i = 0; i < specRows.size(); ++i) {
        // start() already provides the first specification row, so a row is added only from the
        // second one on.
        if (i > 0)
            dialog.addSpecRow();
        const QStringList row = specRows.at(i).toStringList();
        dialog.setSpecRow(i, QStringLiteral("color"), row.at(0));
        dialog.setSpecRow(i, QStringLiteral("size"), row.at(1));
        dialog.setSpecRow(i, QStringLiteral("qty"), row.at(2));
        dialog.setSpecRow(i, QStringLiteral("price"), row.at(3));
    }
    dialog.setProperty("quantity", quantity);
    dialog.setExpiryDate(expiry);
    const auto result = dialog.validate();
    QCOMPARE(refusalOf(result), refusal);
    if (!refusal.isEmpty())
        return;
    const StockInInput& input = std::get<StockInInput>(result);
    QVERIFY(input.isRestock);
    if (input.goodsType == GoodsType::spec) {
        // An empty row price takes the purchase price.
        QCOMPARE(input.specEntries.size(), 1);
        // The row left its price empty; the 10 from the earlier stock in is filled in and written
        // with two decimals.
        QCOMPARE(input.specEntries.first().purchasePrice, QStringLiteral("10.00"));
    }
    // The form takes the date as 2025-03-05, while the booking carries dots and a time: 2025.03.05
    // 00:00.
    if (input.goodsType == GoodsType::date)
        QCOMPARE(input.expirationTime, QStringLiteral("2025.03.05 00:00"));
    // And it books.
    QSignalSpy finished(&dialog, &RestockDialogController::finished);
    dialog.submit();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(dialog.failure().isEmpty());
}

void TestBookingControllers::restockRefusesSerialCodesHeldAnywhere()
{
    Shop shop;
    // Puts a code into stock under another goods, so that the check has to look beyond the goods
    // being restocked.
    shop.repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("平板"), {}, {QStringLiteral("B7")},
                           QStringLiteral("1500"), 2000, {}, 1);
    shop.reload();
    RestockDialogController dialog;
    dialog.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    dialog.start(QStringLiteral("数码"), QStringLiteral("手机"));
    QCOMPARE(dialog.form(), QStringLiteral("serial"));
    // An empty return means the code was added. The spaces around it are cut off, which is why
    // plain "A3" is a duplicate on the next line.
    QCOMPARE(dialog.addSnEntry(QStringLiteral(" A3 "), QStringLiteral("950"), {}), QString());
    QCOMPARE(dialog.addSnEntry(QStringLiteral("A3"), {}, {}), QStringLiteral("SN 条码 A3 已在本次列表中"));
    QCOMPARE(dialog.addSnEntry(QStringLiteral("A1"), {}, {}), QStringLiteral("SN 条码 A1 已存在库存中"));
    // Held by another goods: booking it here would count it twice.
    QCOMPARE(dialog.addSnEntry(QStringLiteral("B7"), {}, {}), QStringLiteral("SN 条码 B7 已存在库存中"));
    QSignalSpy finished(&dialog, &RestockDialogController::finished);
    dialog.submit();
    QTRY_COMPARE(finished.size(), 1);
    // 2 pieces from the shop plus A3 make 3: none of the refused codes was booked along.
    QCOMPARE(shop.goods(QStringLiteral("手机"))->count, 3.0);
}

void TestBookingControllers::stockInChecks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("refusal");
    // A kind made of a single space counts as not chosen.
    QTest::newRow("no kind") << "normal" << " " << "水" << "1" << "请选择商品种类";
    QTest::newRow("no name") << "normal" << "饮料" << "" << "1" << "请输入商品名称";
    QTest::newRow("no quantity") << "normal" << "饮料" << "水" << "0" << "请填写入库数量";
    QTest::newRow("not whole") << "normal" << "饮料" << "水" << "2.5" << "该商品只能整数入库";
    QTest::newRow("dated without expiry") << "date" << "乳品" << "酸奶" << "2" << "请设置到期时间";
    // The quantity of 1 does not help here: serial goods are counted by their pieces, and the list
    // is empty.
    QTest::newRow("serial without pieces") << "serial" << "数码" << "耳机" << "1" << "请至少添加一个SN商品";
}

void TestBookingControllers::stockInChecks()
{
    QFETCH(QString, type);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, quantity);
    Shop shop;
    StockInPageController page;
    page.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    page.start(type, {}, {});
    QVERIFY(!page.loading());
    page.setProperty("kind", kind);
    page.setProperty("name", name);
    page.setQuantity(quantity);
    // QTEST compares with the "refusal" column directly, which is why that column is not fetched
    // above.
    QTEST(refusalOf(page.validate()), "refusal");
}

void TestBookingControllers::stockInBooksEachTypeIntoTheList_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("count");
    // The expected counts come from different places: the quantity field for normal and date, the
    // 4 of the added entry for spec, and the number of accepted codes for serial.
    QTest::newRow("normal") << "normal" << 3.0;
    QTest::newRow("spec") << "spec" << 4.0;
    QTest::newRow("date") << "date" << 3.0;
    QTest::newRow("serial") << "serial" << 2.0;
}

void TestBookingControllers::stockInBooksEachTypeIntoTheList()
{
    QFETCH(QString, type);
    QFETCH(double, count);
    Shop shop;
    StockInPageController page;
    page.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    page.start(type, {QStringLiteral("新种类")}, {});
    QVERIFY(page.kinds().contains(QStringLiteral("新种类")));
    page.setProperty("kind", QStringLiteral("杂货"));
    page.setProperty("name", QStringLiteral("新货"));
    // A full-width digit and a comma are both understood: the text reads as 1.5, and 3 * 1.5 gives
    // the total of 4.50.
    page.setPurchasePrice(QStringLiteral("１,5"));
    page.setQuantity(QStringLiteral("3"));
    QCOMPARE(page.total(), QStringLiteral("4.50"));
    if (type == QLatin1String("spec")) {
        // The page starts with one default specification. Removing it leaves an empty list, which
        // is refused, and the entry added next then accounts for the whole count of 4.
        page.removeSpecEntry(0);
        QCOMPARE(refusalOf(page.validate()), QStringLiteral("请至少添加一条规格"));
        page.addSpecEntry(QStringLiteral("白"), {}, 4, QStringLiteral("8"), QStringLiteral("12"));
    }
    if (type == QLatin1String("date"))
        page.setProperty("expiry", QStringLiteral("2030-05-01"));
    if (type == QLatin1String("serial")) {
        QCOMPARE(page.addSnEntry(QStringLiteral("S1"), QStringLiteral("5"), QStringLiteral("新,热卖")), QString());
        QCOMPARE(page.addSnEntry(QStringLiteral("S1"), {}, {}), QStringLiteral("SN 条码 S1 已存在"));
        // A1 belongs to the phone of the shop, so a code in stock is refused for a new goods too.
        // Only S1 and S2 remain, which gives the count of 2.
        QCOMPARE(page.addSnEntry(QStringLiteral("A1"), {}, {}), QStringLiteral("SN 条码 A1 已存在库存中"));
        QCOMPARE(page.addSnEntry(QStringLiteral("S2"), QStringLiteral("6"), {}), QString());
    }
    QSignalSpy finished(&page, &StockInPageController::finished);
    page.submit();
    page.submit();
    QTRY_COMPARE(finished.size(), 1);
    // A press after finished() books nothing more: the page does not become busy and the signal
    // count stays at 1.
    page.submit();
    QVERIFY(!page.busy());
    QCOMPARE(finished.size(), 1);
    // Found without a reload() here, so the page itself has brought the new goods into the
    // dashboard.
    const WarehouseRecord* goods = shop.goods(QStringLiteral("新货"));
    QVERIFY(goods);
    QCOMPARE(goods->count, count);
    QCOMPARE(goods->goodsKind, QStringLiteral("杂货"));
}

void TestBookingControllers::stockInSideRules()
{
    Shop shop;
    StockInPageController page;
    page.setProperty("dashboard", QVariant::fromValue(&shop.dashboard));
    page.start(QStringLiteral("spec"), {}, {});
    // One blank default specification to start with.
    QCOMPARE(page.specEntryList().size(), 1);
    QCOMPARE(page.specEntryList().first().toMap().value("label").toString(), QStringLiteral("默认规格"));
    // An empty text means that the switch was made; otherwise the reason is returned and the
    // setting stays as it was.
    QCOMPARE(page.setAllowDecimal(true), QString());
    page.addSpecEntry(QStringLiteral("红"), {}, 1.5, {}, {});
    // The entry of 1.5 would not fit whole numbers, so switching back is refused until it is
    // deleted.
    QCOMPARE(page.setAllowDecimal(false), QStringLiteral("已存在小数规格，请删除后再切换为整数"));
    QVERIFY(page.allowDecimal());

    page.start(QStringLiteral("normal"), {}, {});
    // After the new start() the 1.5 from the specification form no longer stands in the way.
    QVERIFY(page.setAllowDecimal(false).isEmpty());
    // A unit total that is not whole is rounded while decimals are off.
    page.applyUnitCount(2.5);
    // Halves go up: 2.5 becomes 3. With decimals allowed, the same total is kept as 2.5 below.
    QCOMPARE(page.quantity(), QStringLiteral("3"));
    page.setAllowDecimal(true);
    page.applyUnitCount(2.5);
    QCOMPARE(page.quantity(), QStringLiteral("2.5"));
    // A lone point, as it appears while typing, is not a number yet and counts as zero in the
    // total.
    page.setQuantity(QStringLiteral("."));
    QCOMPARE(page.total(), QStringLiteral("0.00"));

    // Units and kinds are stored as they are added.
    QCOMPARE(page.addUnit(true, QStringLiteral("箱")), QStringList {QStringLiteral("箱")});
    // Read through a new repository, so the unit must be in the database and not just in the
    // page's own list.
    QCOMPARE(ExtensionRepository(shop.database).fetchUnits(1).firstUnits, QStringList {QStringLiteral("箱")});
    page.saveKinds({QStringLiteral("甲"), QStringLiteral("乙")});
    // Saved kinds come first and in the given order; only the first two are compared, since more
    // may follow.
    QCOMPARE(shop.repo.fetchGoodsKindList(1).mid(0, 2), (QStringList {QStringLiteral("甲"), QStringLiteral("乙")}));
}

void TestBookingControllers::panelFollowsInventoryAndResets()
{
    Shop shop;
    OperationPanelController panel;
    panel.setDashboard(&shop.dashboard);
    panel.setSection(QStringLiteral("stockOut"));
    QCOMPARE(panel.model()->goodsCount(), int(shop.dashboard.inventory().size()));
    // Spaces and the line end a scanner may add are cut off before the text becomes the search,
    // which leaves one goods in the list.
    panel.takeScan(QStringLiteral("  可乐 \n"));
    QCOMPARE(panel.searchText(), QStringLiteral("可乐"));
    QCOMPARE(panel.model()->goodsCount(), 1);
    // A scan with nothing but spaces is ignored: the earlier search stays instead of being
    // cleared.
    panel.takeScan(QStringLiteral("   "));
    QCOMPARE(panel.searchText(), QStringLiteral("可乐"));
    // A kind whose goods are all filtered out: selected, nothing to scroll to.
    QCOMPARE(panel.selectKind(QStringLiteral("服装")), -1.0);
    // The kind is selected all the same; the -1 says only that there is no position for it in the
    // filtered list.
    QCOMPARE(panel.selectedKind(), QStringLiteral("服装"));
    // A booking reloads the dashboard; the list follows the new inventory.
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, 1, 2, 2, 3);
    shop.reload();
    // reset() clears both the search and the selected kind, so the list is back to the full
    // inventory, now including the goods just added.
    panel.reset();
    QCOMPARE(panel.searchText(), QString());
    QCOMPARE(panel.selectedKind(), QString());
    QCOMPARE(panel.model()->goodsCount(), int(shop.dashboard.inventory().size()));
    // The kind now holds two goods, the one from the shop and the one added above.
    QCOMPARE(panel.kindUsage().value(QStringLiteral("饮料")).toInt(), 2);
    // Entering statistics starts on the inventory tab with an empty search.
    panel.setStatisticsTab(QStringLiteral("stockIn"));
    panel.setSection(QStringLiteral("statistics"));
    // The tab chosen before entering is dropped: "stockIn" was set, but entering the section puts
    // "preview" in its place.
    QCOMPARE(panel.statisticsTab(), QStringLiteral("preview"));
}

// No window is needed here, so a plain core application is enough. It still runs the event loop
// that the QTRY waits depend on.
QTEST_GUILESS_MAIN(TestBookingControllers)
#include "tst_booking_controllers.moc"
