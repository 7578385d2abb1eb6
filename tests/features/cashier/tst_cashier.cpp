/*
 * Tests the cashier from a single cart line up to a finished sale stored in a SQLite database in a
 * temporary directory. Tests that need stock build their own Shop, which books goods through
 * WarehouseRepository, lets the controller read them into its inventory and then fills the cart
 * from there. A settlement travels from the controller or CheckoutRepository into the order,
 * order-line and stock-out tables, and the tests read those tables back, partly with raw SQL, to
 * pin the stored text forms. Controller work finishes asynchronously, so tests either await the
 * returned result or wait on signals and counts. SettlementForm and the line arithmetic are tested
 * without a database.
 */
#include "features/cashier/controllers/cashier_controller.h"
#include "features/cashier/controllers/settlement_form.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using TestSupport::await;

namespace {

// A fixed clock makes order ids and times predictable. Single-digit month, day, hour, minute and
// second show missing zero padding, and the 123 ms show whether milliseconds survive storage.
const QDateTime kNow(QDate(2024, 5, 1), QTime(9, 5, 7, 123));

// A shop in warehouse 1: plain, weighed, specification, dated and serial goods.
struct Shop {
    // Member order matters: the directory must exist before the database and read pool open its
    // path, and the cashier, declared last, is destroyed first, before the handle it points to.
    // The directory goes last, after everything that uses it.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    WarehouseRepository repo {database};
    CashierController cashier;

    Shop()
    {
        // Five in stock at a sell price of 3.5; the tests rely on both numbers.
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 5, 2, 3.5, false, {},
                        QStringLiteral("690001"));
        // The weighed goods, 2.5 in stock. Selling 2 elsewhere leaves the 0.50 that one refusal
        // text quotes.
        repo.addStockIn(QStringLiteral("粮油"), QStringLiteral("大米"), {}, 1, 2.5, 4, 6, true);
        // Stocked in with a count of 0, so it can be found by code but has nothing to sell.
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, 1, 0, 2, 3, false, {},
                        QStringLiteral("690002"));
        // Two specifications, 2 and 3 in stock. Different counts let a test tell which one a cart
        // line has taken.
        repo.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {},
                            {{QStringLiteral("红"), QStringLiteral("L"), 2, QStringLiteral("10"), {}},
                             {QStringLiteral("蓝"), QStringLiteral("M"), 3, QStringLiteral("10"), {}}},
                            {}, 30, 1);
        // The batch that expires later is booked first, so taking batches in order of booking
        // instead of expiry would fail the tests.
        repo.addFreshStockIn(QStringLiteral("2032.01.01 00:00"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {},
                             {}, 2, 3, 5, 1);
        repo.addFreshStockIn(QStringLiteral("2031.01.01 00:00"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {},
                             {}, 2, 3, 5, 1);
        repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {}, {QStringLiteral("A1"), QStringLiteral("A2")},
                          QStringLiteral("900"), 1200, {}, 1);
        // The database has to be set before the inventory is read. Awaiting the read means the
        // cart and picker have goods to work with as soon as the constructor returns.
        cashier.setProperty("database", QVariant::fromValue(&handle));
        await(cashier.readInventory(1));
    }
    // Runs before any member is destroyed, so reads still running on the pool end while the
    // database and directory exist.
    ~Shop() { readPool.waitForDone(); }

    // Returns row 0 only when the search leaves exactly one goods; no match or several give -1, so
    // a vague name cannot pick the wrong goods. The search text stays set on the cashier
    // afterwards.
    int pickerRow(const QString& name)
    {
        cashier.setSearch(name);
        return cashier.picker()->rowCount() == 1 ? 0 : -1;
    }
    void add(const QString& name) { cashier.addPicked(pickerRow(name)); }
    // Reads warehouse 1 from the database and not from the controller's inventory, so it shows
    // what was really booked.
    std::optional<ProductDetail> detail(const QString& kind, const QString& name)
    {
        return repo.fetchProductDetail(kind, name, 1);
    }
    // A table name cannot be bound as a parameter, so it is joined into the SQL; callers pass
    // fixed names.
    int rows(const std::string& table)
    {
        SQLite::Statement query(database.open(), "select count(*) from " + table);
        query.executeStep();
        return query.getColumn(0).getInt();
    }
    // Settles and waits for the answer: nullopt means sold, a text is the refusal. The settlement
    // is a copy, so filling in its amount leaves the caller's untouched.
    std::optional<QString> settle(CashierSettlement settlement = {})
    {
        // An amount of 0 counts as not given and becomes the cart total, so a sale for 0 cannot be
        // tested through this helper.
        if (settlement.actualAmount == 0)
            settlement.actualAmount = cashier.totalMoney();
        return await(cashier.settle(settlement));
    }
};

// A cart line that needs no database. Unit and discounted price start equal, which fits the rate
// of 100 and count of 1 that the refused edits in lineEdits expect to find unchanged.
CashierItem line(double price, bool weighed = false, double stock = 10)
{
    CashierItem item;
    item.goodsKind = QStringLiteral("K");
    item.goodsName = QStringLiteral("N");
    item.stock = stock;
    item.weighed = weighed;
    item.sellUnitPrice = price;
    item.discountPrice = price;
    return item;
}

} // namespace

// Qt Test runs the private slots in this order and calls a slot once per row of its _data partner.
// Columns are looked up by name at run time, so a misspelt column name shows up when the test
// runs, not when it compiles.
class TestCashier : public QObject {
    Q_OBJECT

private slots:
    void lineEdits_data();
    void lineEdits();
    void addingGoods();
    void orderRowsAsStored();
    void historyReadsStoredForms();
    void settleIsAllOrNothing_data();
    void settleIsAllOrNothing();
    void settleOnce();
    void soldBreakdownStaysSold();
    void creditSaleIsAReceivable();
    void settlementFields();
    void cashTenderedAndChange_data();
    void cashTenderedAndChange();
    void saleAnnouncesItsPayment_data();
    void saleAnnouncesItsPayment();
};

// The rows start from line(10): price 10, rate 100, count 1, stock 10. The number columns hold the
// state after the last edit, so a refused edit must show the starting values.
void TestCashier::lineEdits_data()
{
    QTest::addColumn<bool>("weighed");
    QTest::addColumn<QStringList>("edits"); // "field=value" in order
    QTest::addColumn<QString>("refusal");   // of the last edit
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("sellUnitPrice");
    QTest::addColumn<double>("discountRate");
    QTest::addColumn<double>("discountPrice");
    // Rate 50 takes 10 down to 5. Typing 4 as the discounted price then keeps the rate and works
    // the unit price backwards: 4 / 0.50 = 8.
    QTest::newRow("rate then discounted price") << false << QStringList {"rate=50", "final=4"} << "" << 1.0 << 8.0
                                                << 50.0 << 4.0;
    // The rate set first survives a new unit price: 20 × 0.80 = 16.
    QTest::newRow("price keeps the rate") << false << QStringList {"rate=80", "price=20"} << "" << 1.0 << 20.0 << 80.0
                                          << 16.0;
    // A negative price is not refused but raised to 0, and the rate stays at 100.
    QTest::newRow("negative prices are 0") << false << QStringList {"price=-3"} << "" << 1.0 << 0.0 << 100.0 << 0.0;
    QTest::newRow("weighed fraction") << true << QStringList {"count=1.25"} << "" << 1.25 << 10.0 << 100.0 << 10.0;
    QTest::newRow("fraction on whole goods") << false << QStringList {"count=1.5"} << "该商品只能按整数销售" << 1.0
                                             << 10.0 << 100.0 << 10.0;
    QTest::newRow("zero count") << false << QStringList {"count=0"} << "请输入有效数量" << 1.0 << 10.0 << 100.0 << 10.0;
    // One more than the stock of 10 that line() gives by default.
    QTest::newRow("above stock") << false << QStringList {"count=11"} << "超过最大库存数" << 1.0 << 10.0 << 100.0
                                 << 10.0;
    // Together with the next row this tests just outside both ends of the accepted range, 1 to
    // 100.
    QTest::newRow("rate 0") << false << QStringList {"rate=0"} << "请输入折扣 1-100" << 1.0 << 10.0 << 100.0 << 10.0;
    QTest::newRow("rate above 100") << false << QStringList {"rate=101"} << "请输入折扣 1-100" << 1.0 << 10.0
                                    << 100.0 << 10.0;
}

// Applies the edits in order to a single line, which the controller changes in place; it needs
// neither a database nor a cart for this.
void TestCashier::lineEdits()
{
    QFETCH(bool, weighed);
    QFETCH(QStringList, edits);
    CashierController cashier;
    CashierItem item = line(10, weighed);
    QString refusal;
    for (const QString& edit : edits) {
        const QString field = edit.section('=', 0, 0);
        const double value = edit.section('=', 1).toDouble();
        // Cleared before each edit, so the comparison sees the answer to the last one. The two
        // price edits return nothing and leave it empty.
        refusal.clear();
        if (field == "count")
            refusal = cashier.updateCount(item, value).value_or(QString());
        else if (field == "rate")
            refusal = cashier.updateDiscountRate(item, value).value_or(QString());
        else if (field == "price")
            cashier.updateSellPrice(item, value);
        else
            cashier.updateDiscountPrice(item, value);
    }
    // QTEST compares with the column of that name in the current row, so these need no QFETCH.
    QTEST(refusal, "refusal");
    QTEST(item.count, "count");
    QTEST(item.sellUnitPrice, "sellUnitPrice");
    QTEST(item.discountRate, "discountRate");
    QTEST(item.discountPrice, "discountPrice");
}

void TestCashier::addingGoods()
{
    Shop shop;
    // The testers watch the models until the test ends and fail it when a row change is signalled
    // inconsistently, so they are attached before the first goods is added.
    QAbstractItemModelTester cartTester(shop.cashier.cartModel());
    QAbstractItemModelTester pickerTester(shop.cashier.picker());
    // The same goods twice: one line of 2; never past its stock.
    QVERIFY(shop.cashier.addByQrCode(QStringLiteral("690001")));
    QVERIFY(shop.cashier.addByQrCode(QStringLiteral("690001")));
    QCOMPARE(shop.cashier.cart().size(), 1);
    QCOMPARE(shop.cashier.cart().first().count, 2.0);
    QCOMPARE(shop.cashier.cart().first().sellUnitPrice, 3.5);
    // The cart is handed out as const, but this updateCount overload edits the line it is given.
    // The reference is used at once, since a line added later may move the list's storage.
    CashierItem& cola = const_cast<CashierItem&>(shop.cashier.cart().first());
    QCOMPARE(shop.cashier.updateCount(cola, 5), std::nullopt);
    // The count already equals the stock of 5, so the scan still reports success but adds nothing.
    QVERIFY(shop.cashier.addByQrCode(QStringLiteral("690001")));
    QCOMPARE(shop.cashier.cart().first().count, 5.0);
    // Unknown and blank codes add nothing.
    QVERIFY(!shop.cashier.addByQrCode(QStringLiteral("999")));
    // An empty code must not match goods that were stocked in without one.
    QVERIFY(!shop.cashier.addByQrCode({}));
    // A goods without stock can be added; its price falls back to the purchase price.
    QVERIFY(shop.cashier.addByQrCode(QStringLiteral("690002")));
    QCOMPARE(shop.cashier.cart().last().count, 1.0);
    // A serial code adds its goods with that code; the picker offers the rest.
    QVERIFY(shop.cashier.addByQrCode(QStringLiteral("A2")));
    QCOMPARE(shop.cashier.cart().last().serialCodes, QStringList {"A2"});
    // A2 is already in the cart, so of the two serial codes only A1 remains on offer.
    QCOMPARE(shop.cashier.serialCodesOfPicked(shop.pickerRow(QStringLiteral("手机"))), QStringList {"A1"});
    // A specification goods starts on its first specification in stock.
    shop.add(QStringLiteral("衬衫"));
    QCOMPARE(shop.cashier.cart().last().specColor, QStringLiteral("红"));
    QCOMPARE(shop.cashier.cart().last().stock, 2.0);
    const int shirt = int(shop.cashier.cart().size()) - 1;
    // chooseSpec takes the line and the specification's index. An empty answer means accepted, and
    // the stock limit moves with the choice, from 2 to 3.
    QCOMPARE(shop.cashier.chooseSpec(shirt, 1), QString());
    QCOMPARE(shop.cashier.cart().last().specSize, QStringLiteral("M"));
    QCOMPARE(shop.cashier.cart().last().stock, 3.0);
    // The footer: whole until a weighed line makes the total fractional.
    QCOMPARE(shop.cashier.totalCountText(), QStringLiteral("8"));
    // The 8 above is 5 + 1 + 1 + 1 over four lines. Half a unit of the weighed goods makes it
    // 8.50, now shown with two decimals.
    shop.add(QStringLiteral("大米"));
    QCOMPARE(shop.cashier.updateCount(int(shop.cashier.cart().size()) - 1, QStringLiteral("0.5")), QString());
    QCOMPARE(shop.cashier.totalCountText(), QStringLiteral("8.50"));
    // An index past the end is ignored, so of five lines just the first goes and four stay.
    shop.cashier.removeAt(99);
    shop.cashier.removeAt(0);
    QCOMPARE(shop.cashier.cart().size(), 4);
    shop.cashier.clearCart();
    QVERIFY(shop.cashier.isEmpty());
}

// Pins the exact text written to the tables, because other code reads these forms back. A value
// that is numerically right but formatted differently counts as a failure here.
void TestCashier::orderRowsAsStored()
{
    Shop shop;
    // The repository takes its clock as a function; the fixed one lets the id and times be
    // compared exactly.
    CheckoutRepository repository(shop.database, [] { return kNow; });
    // Any record will do to start with; the loop then finds the goods by name, so the test does
    // not depend on the inventory's order.
    CashierItem cola = CashierItem::fromRecord(shop.cashier.inventory().at(0));
    for (const WarehouseRecord& record : shop.cashier.inventory()) {
        if (record.goodsName == QStringLiteral("可乐"))
            cola = CashierItem::fromRecord(record);
    }
    cola.count = 2;
    CheckoutOrder order;
    order.discountRate = 95.5;
    order.preferential = 0.35;
    order.actualAmount = 6.65;
    order.salesman = QStringLiteral("小王");
    order.store = QStringLiteral("一号店");
    order.remark = QStringLiteral("备注");
    order.customerName = QStringLiteral("张三");
    // settle also fills in the order passed to it: the id and time are checked on the caller's own
    // object afterwards.
    QCOMPARE(repository.settle({cola}, order, 1), std::nullopt);
    // The id is the prefix plus the clock's milliseconds since the epoch, which ties it to the
    // time of sale.
    QCOMPARE(order.id, QStringLiteral("HZT") + QString::number(kNow.toMSecsSinceEpoch()));
    QCOMPARE(order.timeIso, QStringLiteral("2024-05-01T09:05:07.123"));

    SQLite::Statement row(shop.database.open(), "select * from checkoutlist_1");
    QVERIFY(row.executeStep());
    // The tables separate date and time with a space, while timeIso above has a T.
    const QString time = QStringLiteral("2024-05-01 09:05:07.123");
    // Stored as text except for the cancel flag. The total is 2 × 3.5 written as 7.00, the count
    // drops its decimals, and the rate of 95.5 is rounded to 96.
    const QList<std::pair<const char*, QVariant>> expected {
        {"BG_bg_createTime", time},           {"BG_bg_updateTime", time},
        {"BG_isCancelCheckList", 0},          {"BG_checkGoodsTotalMoney", "7.00"},
        {"BG_checkoutGoodsCount", "2"},       {"BG_listDiscountRate", "96"},
        {"BG_preferential", "0.35"},          {"BG_checkoutMan", "小王"},
        {"BG_actualAmount", "6.65"},          {"BG_checkoutMark", "备注"},
        {"BG_checkoutListId", order.id},      {"BG_checkoutListTime", time},
        {"BG_checkoutStore", "一号店"},       {"BG_salemanName", "小王"},
    };
    for (const auto& [name, value] : expected) {
        const SQLite::Column column = row.getColumn(name);
        // An int in the list means the column must really hold an integer. The check is needed
        // because SQLite would also convert a stored text when asked for an int.
        if (value.typeId() == QMetaType::Int) {
            QVERIFY2(column.isInteger(), name);
            QCOMPARE(column.getInt(), value.toInt());
        } else {
            QCOMPARE(QString::fromStdString(column.getString()), value.toString());
        }
    }
    SQLite::Statement lines(shop.database.open(), "select BG_param, BG_index, BG_hzt from checkoutgoods_1");
    QVERIFY(lines.executeStep());
    // The line is a JSON object kept as a string inside another JSON array, hence the doubled
    // escaping, followed by a type marker after the array. Numbers carry at least one decimal
    // here, and goodsPrice is the amount of the line, 7.0, not the unit price.
    const QString expectedParam = QStringLiteral(
        "[\n  {\n    \"BGModel*Model4CheckstandGoodsInfo\": \"{\\n  \\\"goodsKind\\\": \\\"饮料\\\",\\n  "
        "\\\"goodsName\\\": \\\"可乐\\\",\\n  \\\"goodsCount\\\": \\\"2.0\\\",\\n  \\\"goodsQRCode\\\": "
        "\\\"690001\\\",\\n  \\\"goodsPrice\\\": \\\"7.0\\\",\\n  \\\"goodsSellSinglePrice\\\": \\\"3.5\\\",\\n  "
        "\\\"goodsDiscountRate\\\": \\\"100.0\\\",\\n  \\\"goodsDiscountPrice\\\": \\\"3.5\\\",\\n  \\\"HZT\\\": \\\"%1\\\"\\n}\"\n  }\n]"
        "$$$@\"Model4CheckstandGoodsInfo\"").arg(order.id);
    const QString param = QString::fromStdString(lines.getColumn(0).getString());
    // The line model, whatever the array's spacing: its values in their stored text forms.
    const std::vector<ModelRecord> models = BgfmdbCodec::decodeModelArray(param.toStdString());
    // The marker after the array must not stop it from decoding.
    QCOMPARE(models.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(models.front()["goodsCount"].get<std::string>()), QStringLiteral("2.0"));
    QCOMPARE(QString::fromStdString(models.front()["goodsSellSinglePrice"].get<std::string>()), QStringLiteral("3.5"));
    QCOMPARE(QString::fromStdString(models.front()["goodsDiscountRate"].get<std::string>()), QStringLiteral("100.0"));
    QCOMPARE(QString::fromStdString(models.front()["goodsPrice"].get<std::string>()), QStringLiteral("7.0"));
    QCOMPARE(param, expectedParam);
    // Index 0 is the first line of the order; the id compared next is what links the line to its
    // order.
    QCOMPARE(lines.getColumn(1).getInt(), 0);
    QCOMPARE(QString::fromStdString(lines.getColumn(2).getString()), order.id);
    // The stock out carries the customer and the line amount.
    SQLite::Statement out(shop.database.open(), "select BG_customerName, BG_goodsPrice, BG_goodsCount from exwarehouse_1");
    QVERIFY(out.executeStep());
    QCOMPARE(QString::fromStdString(out.getColumn(0).getString()), QStringLiteral("张三"));
    // The same amount has three text forms: 7 in the stock out, 7.0 in the order line and 7.00 in
    // the order.
    QCOMPARE(QString::fromStdString(out.getColumn(1).getString()), QStringLiteral("7"));
    QCOMPARE(QString::fromStdString(out.getColumn(2).getString()), QStringLiteral("2"));
}

// Saves orders directly, without stock or a cart, then adds rows by hand to see how the reader
// copes with values that saveOrder did not write.
void TestCashier::historyReadsStoredForms()
{
    Shop shop;
    CheckoutRepository repository(shop.database, [] { return kNow; });
    CheckoutOrder first;
    first.id = QStringLiteral("HZT1");
    // Differs on purpose from the twelve lines below, so reading 2.5 back shows that the count
    // comes from the order row and is not summed from the lines.
    first.count = 2.5;
    // The customer and the debt flag are set here but must read back empty, as the order tables
    // have no place for them.
    first.customerName = QStringLiteral("张三");
    first.debt = true;
    // Twelve lines reach two-digit indices, where sorting by text would put 10 before 2.
    for (int i = 0; i < 12; ++i) {
        CashierItem item = line(1);
        item.goodsName = QStringLiteral("N%1").arg(i);
        item.unit = QStringLiteral("瓶");
        first.items.append(item.toJson());
    }
    repository.saveOrder(first, 1);
    // Saved without lines; the one it has later is the row inserted by hand.
    CheckoutOrder second;
    second.id = QStringLiteral("HZT2");
    repository.saveOrder(second, 1);
    // A stored line without a unit price takes the discounted one.
    SQLite::Statement raw(shop.database.open(), "insert into checkoutgoods_1 (BG_param, BG_index, BG_hzt) values (?, 0, 'HZT2')");
    // Carries just a name and a discounted price, so the reader has to supply the unit price
    // itself.
    ModelRecord model = ModelRecord::object();
    model["goodsName"] = "旧";
    model["goodsDiscountPrice"] = "4.5";
    raw.bind(1, BgfmdbCodec::encodeModelArray({model}));
    raw.exec();
    // The cancel flag is the text '1' instead of an integer, and the total is no number. The order
    // must still load, as cancelled and with a total of 0.
    SQLite::Statement cancelled(shop.database.open(),
                                "insert into checkoutlist_1 (BG_isCancelCheckList, BG_checkoutListId, BG_bg_createTime, "
                                "BG_checkGoodsTotalMoney) values ('1', 'HZT3', '2024-01-01 08:00:00.000', 'x')");
    cancelled.exec();

    const QList<CheckoutOrder> history = repository.fetchHistory(1);
    QCOMPARE(history.size(), 3);
    // The order stored last comes first.
    QCOMPARE(history.at(0).id, QStringLiteral("HZT3"));
    QVERIFY(history.at(0).isCancelled);
    // A stored time that already has a space is returned as it is, not rewritten with a T.
    QCOMPARE(history.at(0).timeIso, QStringLiteral("2024-01-01 08:00:00.000"));
    QCOMPARE(history.at(0).totalMoney, 0.0);
    QCOMPARE(history.at(1).items.size(), 1);
    QCOMPARE(history.at(1).items.first().value("sellUnitPrice").toString(), QStringLiteral("4.5"));
    const CheckoutOrder& back = history.at(2);
    QVERIFY(!back.isCancelled);
    QCOMPARE(back.count, 2.5);
    QVERIFY(back.customerName.isEmpty());
    QVERIFY(!back.debt);
    QCOMPARE(back.items.size(), 12);
    // Lines in their order, past the tenth; read back without a unit.
    for (int i = 0; i < 12; ++i)
        QCOMPARE(back.items.at(i).value("goodsName").toString(), QStringLiteral("N%1").arg(i));
    QVERIFY(!back.items.first().contains("unit"));
    // A time that parses is shortened to the minute; the next check shows that any text that does
    // not parse is returned unchanged.
    QCOMPARE(CheckoutHistoryModel::shortTime(QStringLiteral("2024-05-01T09:05:07.123")), QStringLiteral("2024.05.01 09:05"));
    QCOMPARE(CheckoutHistoryModel::shortTime(QStringLiteral("昨天")), QStringLiteral("昨天"));
}

void TestCashier::settleIsAllOrNothing_data()
{
    QTest::addColumn<QString>("change"); // what happens elsewhere after the cart was filled
    QTest::addColumn<QString>("refusal");
    // 2.5 in stock less the 2 sold elsewhere leaves 0.50. A fractional remainder shows two
    // decimals, whole ones, as in the rows below, show none.
    QTest::newRow("stock sold elsewhere") << "sell" << "大米 库存不足（剩余 0.50）";
    QTest::newRow("goods without stock") << "none" << "雪碧 库存不足（剩余 0）";
    QTest::newRow("serial code sold elsewhere") << "serial" << "手机 库存不足（剩余 1）";
}

// Puts a goods that could be sold in front of one that cannot, so booking line by line without a
// rollback would leave a trace in the first goods' stock.
void TestCashier::settleIsAllOrNothing()
{
    QFETCH(QString, change);
    Shop shop;
    shop.add(QStringLiteral("可乐"));
    if (change == "sell") {
        shop.add(QStringLiteral("大米"));
        QCOMPARE(shop.cashier.updateCount(1, QStringLiteral("2")), QString());
        // Books through the repository, behind the controller's back. The cart still goes by the
        // old stock, so settling itself must check against the database.
        shop.repo.addStockOut({}, QStringLiteral("粮油"), QStringLiteral("大米"), 1, 2, 12);
    } else if (change == "none") {
        shop.add(QStringLiteral("雪碧"));
    } else {
        // Both codes share one cart line, which is why the cart holds two lines in this case as
        // well.
        QVERIFY(shop.cashier.addByQrCode(QStringLiteral("A1")));
        QVERIFY(shop.cashier.addByQrCode(QStringLiteral("A2")));
        shop.repo.addStockOutDetailed({}, {}, QStringLiteral("数码"), QStringLiteral("手机"), {}, 1, 1200,
                                      {QStringLiteral("A1")}, {}, 1);
    }
    // Counted after the sale elsewhere, because that sale may have left stock-out rows of its own.
    const int recordsBefore = shop.rows("exwarehouse_1");
    QTEST(shop.settle().value_or(QString()), "refusal");
    // Nothing booked, nothing stored, the cart kept.
    QCOMPARE(shop.detail(QStringLiteral("饮料"), QStringLiteral("可乐"))->count, 5.0);
    QCOMPARE(shop.rows("exwarehouse_1"), recordsBefore);
    QCOMPARE(shop.rows("checkoutlist_1"), 0);
    QCOMPARE(shop.rows("checkoutgoods_1"), 0);
    // The refused cart stays complete, so the assistant can correct it and try again.
    QCOMPARE(shop.cashier.cart().size(), 2);
    // A refusal must also end the busy state, or the next attempt would be ignored.
    QVERIFY(!shop.cashier.settling());
}

void TestCashier::settleOnce()
{
    Shop shop;
    shop.add(QStringLiteral("可乐"));
    QSignalSpy finished(&shop.cashier, &CashierController::settleFinished);
    int announced = 0;
    // Set after the Shop has booked its goods, so the counter starts with the sale and does not
    // include the stock-ins.
    shop.database.setOnMarkedDirty([&announced] { ++announced; });
    const QVariantMap settlement {{"actualAmount", 3.5}, {"store", "店"}, {"salesman", "我"}};
    // A double press and a scanner's repeated Enter.
    shop.cashier.settleFrom(settlement);
    // No events are processed between these calls, so they arrive while the first settlement is
    // still under way.
    shop.cashier.settleFrom(settlement);
    shop.cashier.settleFrom(settlement);
    // Waits for at least one answer, not exactly one; that there was a single sale is shown by the
    // row counts below.
    QTRY_VERIFY(finished.size() >= 1);
    TestSupport::settle(100);
    QCOMPARE(finished.first().first().toString(), QString());
    QCOMPARE(shop.rows("checkoutlist_1"), 1);
    QCOMPARE(shop.rows("exwarehouse_1"), 1);
    QVERIFY(shop.cashier.isEmpty());
    // The history is read again in the background after a sale, hence the wait.
    QTRY_COMPARE(shop.cashier.historyCount(), 1);
    // One change to upload, marked once for the whole sale.
    QVERIFY(shop.database.isDirty());
    QCOMPARE(announced, 1);
    // The cards read no lines; the detail reads its order's.
    QCOMPARE(shop.cashier.orderAt(0).value("items").toList().size(), 1);
    // An empty cart refuses.
    QCOMPARE(shop.settle(), std::optional<QString>(QStringLiteral("请先添加商品")));
}

void TestCashier::soldBreakdownStaysSold()
{
    Shop shop;
    shop.add(QStringLiteral("衬衫"));
    // Index 1 is the specification with 3 in stock. Selling 2 of it must leave 1 there and the
    // other one at 2.
    QCOMPARE(shop.cashier.chooseSpec(0, 1), QString());
    QCOMPARE(shop.cashier.updateCount(0, QStringLiteral("2")), QString());
    shop.add(QStringLiteral("牛奶"));
    // The line starts on the batch that expires first, although that one was booked second.
    QCOMPARE(shop.cashier.cart().last().expiry, QStringLiteral("2031.01.01 00:00"));
    // Three of the four in stock, so the sale spans two batches: both of 2031 and one of 2032.
    QCOMPARE(shop.cashier.updateCount(1, QStringLiteral("3")), QString());
    QVERIFY(shop.cashier.addByQrCode(QStringLiteral("A2")));
    QCOMPARE(shop.settle(), std::nullopt);
    // A product edit recounts each goods from its breakdown: the sold stock must not come back.
    for (const QString& name : {QStringLiteral("衬衫"), QStringLiteral("牛奶"), QStringLiteral("手机")}) {
        // The detail is looked up by kind and name together, so each name needs its kind.
        const QString kind = name == QStringLiteral("衬衫") ? QStringLiteral("服装")
            : name == QStringLiteral("牛奶")                 ? QStringLiteral("乳品")
                                                              : QStringLiteral("数码");
        ProductDetail edited = *shop.detail(kind, name);
        edited.mark = QStringLiteral("改了备注");
        // Only the remark differs, but the whole detail is written back with its specifications,
        // batches or serial codes, and the total count follows from those.
        QCOMPARE(shop.repo.updateProduct(edited), std::nullopt);
    }

    const auto shirt = shop.detail(QStringLiteral("服装"), QStringLiteral("衬衫"));
    QCOMPARE(shirt->specs.size(), 2);
    // The specification that was not sold keeps its 2, so the sale was not simply taken from the
    // first one.
    QCOMPARE(shirt->specs.at(0).count, 2.0);
    QCOMPARE(shirt->specs.at(1).count, 1.0);
    QCOMPARE(shirt->count, 3.0);
    // Earliest expiry first: the 2031 batch is gone, one of the 2032 batch left.
    const auto milk = shop.detail(QStringLiteral("乳品"), QStringLiteral("牛奶"));
    QCOMPARE(milk->count, 1.0);
    double batches = 0;
    // A batch that is used up may still be listed with a count of 0, so only those with stock are
    // checked for their date; the sum then shows that exactly one unit is left.
    for (const FreshBatch& batch : milk->freshBatches) {
        batches += batch.count;
        if (batch.count > 0)
            QCOMPARE(batch.expirationTime, QStringLiteral("2032.01.01 00:00"));
    }
    QCOMPARE(batches, 1.0);
    const auto phone = shop.detail(QStringLiteral("数码"), QStringLiteral("手机"));
    QCOMPARE(phone->snCodes(), QStringList {"A1"});
    QCOMPARE(phone->count, 1.0);
}

void TestCashier::creditSaleIsAReceivable()
{
    Shop shop;
    shop.add(QStringLiteral("可乐"));
    QCOMPARE(shop.cashier.updateCount(0, QStringLiteral("2")), QString()); // 7.00
    shop.add(QStringLiteral("衬衫"));                                        // 30.00
    CashierSettlement settlement;
    settlement.actualAmount = 33.3; // a whole-order discount of 3.70
    settlement.customerName = QStringLiteral("李四");
    settlement.debt = true;
    QCOMPARE(shop.settle(settlement), std::nullopt);

    ExtensionRepository extension(shop.database);
    const CreditManagementData open = extension.fetchCredits();
    // Two cart lines make two credits. Their sum is the 33.30 agreed, not the 37.00 of the
    // undiscounted lines.
    QCOMPARE(open.items.size(), 2);
    QCOMPARE(open.total, 33.3);
    for (const CreditItem& item : open.items)
        QCOMPARE(item.party, QStringLiteral("李四"));
    // Different ids let one credit be settled without touching the other.
    QVERIFY(open.items.at(0).recallGoodsId != open.items.at(1).recallGoodsId);
    // The history shows the credit the order tables cannot keep.
    QTRY_COMPARE(shop.cashier.historyCount(), 1);
    QVERIFY(shop.cashier.history().first().debt);

    // Settling one line leaves the other open.
    const CreditItem first = open.items.first();
    // Paid in full, so it moves from the open list to the settled one.
    extension.settleCredit(first, CreditSide::receivable, first.amount);
    QCOMPARE(extension.fetchCredits().items.size(), 1);
    QCOMPARE(extension.fetchSettledCredits(CreditSide::receivable).items.size(), 1);
}

void TestCashier::settlementFields()
{
    SettlementForm form;
    form.start(100, QStringLiteral("一号店"), {});
    // An amount off leaves the rate alone: 100 - 30 = 70.
    form.editPreferential(QStringLiteral("30"));
    QCOMPARE(form.rateText(), QStringLiteral("100"));
    QCOMPARE(form.actualText(), QStringLiteral("70.00"));
    // A rate replaces the amount off typed before and is not added to it: 80% of 100 leaves 80.00,
    // and the 30 becomes 20.00.
    form.editRate(QStringLiteral("80"));
    QCOMPARE(form.actualText(), QStringLiteral("80.00"));
    QCOMPARE(form.preferentialText(), QStringLiteral("20.00"));
    // An amount above the total leaves the others as they were.
    form.editActual(QStringLiteral("150"));
    QCOMPARE(form.preferentialText(), QStringLiteral("20.00"));
    QCOMPARE(form.rateText(), QStringLiteral("80"));
    // The flag selects the language of the refusal: false gives Chinese, true English.
    QCOMPARE(form.check(false), QStringLiteral("请填写销售人员"));
    // The spaces around the name are there to be trimmed from the settlement.
    form.setProperty("salesman", QStringLiteral(" 小王 "));
    QCOMPARE(form.check(true), QString());
    // With the rate cleared, the amount received falls to 0 while the rate handed on goes back to
    // 100, so no empty or zero rate reaches the order.
    form.editRate(QString());
    const QVariantMap settlement = form.settlement();
    QCOMPARE(settlement.value("discountRate").toDouble(), 100.0);
    QCOMPARE(settlement.value("actualAmount").toDouble(), 0.0);
    QCOMPARE(settlement.value("salesman").toString(), QStringLiteral("小王"));
}

void TestCashier::cashTenderedAndChange_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("field"); // a field edited before the cash is typed: "" none
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<bool>("debt");
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shortBy");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("settledTendered");
    // With no cash typed the customer is taken to pay exactly, so the amount due, 12.5, is handed
    // on as tendered.
    QTest::newRow("nothing typed: exact") << 12.5 << "" << "" << false << "" << "¥0.00" << "" << "" << 12.5;
    QTest::newRow("a note above") << 12.5 << "" << "" << false << "20" << "¥7.50" << "" << "" << 20.0;
    // 0.1 + 0.2 is a hair above 0.3 in binary: cents compare equal.
    QTest::newRow("no binary drift") << 0.1 + 0.2 << "" << "" << false << "0.3" << "¥0.00" << "" << "" << 0.3;
    // Change is reckoned from the amount after the discount: 100 - (100 - 30) = 30.
    QTest::newRow("after a discount amount") << 100.0 << "preferential" << "30" << false << "100" << "¥30.00" << ""
                                             << "" << 100.0;
    // 95% of 99.99 is 94.9905, rounded to 94.99 before the change is taken, which leaves 0.01.
    QTest::newRow("after a percentage") << 99.99 << "rate" << "95" << false << "95" << "¥0.01" << "" << "" << 95.0;
    // When the cash falls short the change stays at zero and the gap has its own text.
    QTest::newRow("a cent short") << 100.0 << "" << "" << false << "99.99" << "¥0.00" << "¥0.01"
                                  << "实收现金不足，还差 ¥0.01" << 99.99;
    // The amount received may lie above the total, and the cash is then measured against it: 150 -
    // 120 = 30.
    QTest::newRow("actual raised above the total") << 100.0 << "actual" << "150" << false << "120" << "¥0.00"
                                                   << "¥30.00" << "实收现金不足，还差 ¥30.00" << 120.0;
    // An unreadable amount received settles as the total, so the cash must cover that.
    QTest::newRow("actual cleared: the total") << 10.0 << "actual" << "" << false << "5" << "¥0.00" << "¥5.00"
                                               << "实收现金不足，还差 ¥5.00" << 5.0;
    // A lone point is no number: confirming is refused, no shortage is shown and the tendered
    // value falls back to the amount due.
    QTest::newRow("not a number") << 10.0 << "" << "" << false << "." << "¥0.00" << "" << "请输入有效的实收现金"
                                  << 10.0;
    // On credit no cash changes hands: what was typed before the switch counts for nothing.
    QTest::newRow("on credit") << 10.0 << "" << "" << true << "5" << "¥0.00" << "" << "" << -1.0;
}

// Follows the form as a cashier fills it in: start, perhaps a discount, then the cash, then the
// switch to credit. The texts shown and the values handed on must agree in all rows.
void TestCashier::cashTenderedAndChange()
{
    QFETCH(double, total);
    QFETCH(QString, field);
    QFETCH(QString, fieldText);
    QFETCH(bool, debt);
    QFETCH(QString, tendered);
    QFETCH(double, settledTendered);
    SettlementForm form;
    QSignalSpy changed(&form, &SettlementForm::changed);
    form.start(total, QStringLiteral("一号店"), QStringLiteral("小王"));
    QVERIFY(form.cash());
    QCOMPARE(form.tenderedText(), QString());
    if (field == "preferential")
        form.editPreferential(fieldText);
    else if (field == "rate")
        form.editRate(fieldText);
    else if (field == "actual")
        form.editActual(fieldText);
    // The cash is typed before the debt switch, because the credit row tests that earlier input no
    // longer counts.
    form.editTendered(tendered);
    form.setProperty("debt", debt);
    QCOMPARE(form.cash(), !debt);
    QTEST(form.changeText(), "change");
    QTEST(form.shortText(), "shortBy");
    QTEST(form.check(false), "refusal");
    QCOMPARE(form.settlement().value("tendered").toDouble(), settledTendered);
    // A lower limit only: how many signals an edit sends is left open, as long as the form reports
    // its changes.
    QVERIFY(changed.size() >= 2);

    // The settings' currency, in both languages' refusals.
    form.setProperty("currency", QStringLiteral("$"));
    QFETCH(QString, change);
    QFETCH(QString, shortBy);
    // mid(1) drops the leading ¥, so the number must stay the same and just the symbol in front
    // may change.
    QCOMPARE(form.changeText(), QStringLiteral("$") + change.mid(1));
    if (!shortBy.isEmpty())
        QCOMPARE(form.check(true), QStringLiteral("Cash tendered is $%1 short").arg(shortBy.mid(1)));

    // A new dialog starts empty again, and on credit when the shop says so.
    form.start(total, QStringLiteral("一号店"), QStringLiteral("小王"), true);
    // start must clear the tendered cash of the previous dialog, otherwise the next customer would
    // begin with it.
    QCOMPARE(form.tenderedText(), QString());
    QVERIFY(!form.cash());
    QVERIFY(form.settlement().value("debt").toBool());
    // Credit is not remembered: a start without the last argument is a cash sale again.
    form.start(total, QStringLiteral("一号店"), QStringLiteral("小王"));
    QVERIFY(form.cash());
}

void TestCashier::saleAnnouncesItsPayment_data()
{
    QTest::addColumn<QVariantMap>("settlement");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<double>("tendered");
    // The maps below are copies of this one, so inserting into them leaves it without a tendered
    // value for the row that needs it so. 7.0 is two pieces at 3.5.
    const QVariantMap base {{"actualAmount", 7.0}, {"store", "店"}, {"salesman", "我"}};
    QVariantMap note = base;
    note.insert("tendered", 10.0);
    QVariantMap exact = base;
    exact.insert("tendered", 7.0);
    QVariantMap credit = base;
    credit.insert("debt", true);
    // -1 says that no cash was involved, the same value SettlementForm hands on for a credit sale.
    credit.insert("tendered", -1.0);
    QTest::newRow("cash, a note") << note << true << 10.0;
    QTest::newRow("cash, exact") << exact << true << 7.0;
    QTest::newRow("cash, nothing said: the amount") << base << true << 7.0;
    QTest::newRow("on credit") << credit << false << -1.0;
}

// Tries one cart twice, first with a line that has no stock and then without it, to show that the
// payment is announced for the completed sale alone.
void TestCashier::saleAnnouncesItsPayment()
{
    QFETCH(QVariantMap, settlement);
    Shop shop;
    shop.add(QStringLiteral("可乐"));
    QCOMPARE(shop.cashier.updateCount(0, QStringLiteral("2")), QString());
    // settleFinished comes for refusals as well as sales, so it marks the end of both attempts,
    // while saleCompleted must stay silent after the first.
    QSignalSpy sold(&shop.cashier, &CashierController::saleCompleted);
    QSignalSpy finished(&shop.cashier, &CashierController::settleFinished);

    // A refused sale says nothing.
    QVERIFY(shop.cashier.addByQrCode(QStringLiteral("690002"))); // no stock
    shop.cashier.settleFrom(settlement);
    // Waiting here gives the zero below its meaning; checked earlier, it would hold simply because
    // nothing had run yet.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), QStringLiteral("雪碧 库存不足（剩余 0）"));
    QCOMPARE(sold.size(), 0);
    shop.cashier.removeAt(1);

    shop.cashier.settleFrom(settlement);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.last().first().toString(), QString());
    // Compared without waiting: the sale must have been announced by the time its settleFinished
    // has arrived.
    QCOMPARE(sold.size(), 1);
    SQLite::Statement stored(shop.database.open(), "select BG_checkoutListId from checkoutlist_1");
    QVERIFY(stored.executeStep());
    // The first argument is the id of the stored order, so a listener can look the sale up.
    QCOMPARE(sold.first().at(0).toString(), QString::fromStdString(stored.getColumn(0).getString()));
    QVERIFY(sold.first().at(0).toString().startsWith(QLatin1String("HZT")));
    QTEST(sold.first().at(1).toBool(), "cash");
    QTEST(sold.first().at(2).toDouble(), "tendered");
}

// Runs without a GUI application, but still with an event loop for the asynchronous reads and
// signals. As the class is declared in a .cpp file, its moc output has to be included below.
QTEST_GUILESS_MAIN(TestCashier)
#include "tst_cashier.moc"
