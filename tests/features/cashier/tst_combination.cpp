/*
 * Checks selling combinations and booking in pre-stock orders against a real SQLite database in a
 * temporary directory. Tests that touch the database build a fresh Shop, whose stock levels are
 * the starting point for the expected numbers. Repository calls return no value on success and a
 * message on refusal, and the refusal tests compare Shop::state() before and after to show that
 * nothing was booked. The last two tests go through ComboListController and ComboEditForm, whose
 * work finishes later, so they wait with await or the QTRY macros before looking at the stock. The
 * clock is fixed, so generated order ids can be predicted.
 */
#include "features/cashier/controllers/combo_list_controller.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/cashier/data/combination_repository.h"
#include "features/cashier/data/pre_stock_repository.h"
#include "features/cashier/models/combo_models.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"

#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using TestSupport::await;

namespace {

// Order ids are built from this moment in milliseconds. The tests compute the expected id from the
// same value, so the local time zone does not matter.
const QDateTime kNow(QDate(2024, 5, 1), QTime(9, 5, 7, 123));

// Warehouse 1 of a small shop: plain, specification, dated and serial goods.
struct Shop {
    // Declaration order matters: the directory must exist before the databases open in it, and it
    // is removed only after they are destroyed, because members are destroyed in reverse order.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    WarehouseRepository repo {database};
    // Both repositories get a clock that returns kNow, which is why two orders made in one Shop
    // would get the same time in their ids.
    CombinationRepository combos {database, [] { return kNow; }};
    PreStockRepository preStock {database, [] { return kNow; }};

    Shop()
    {
        // Ten colas bought at 2 and sold at 3.5. The last argument is the code that editForm()
        // later searches for.
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 10, 2, 3.5, false, {},
                        QStringLiteral("690001"));
        repo.addStockIn(QStringLiteral("零食"), QStringLiteral("薯片"), {}, 1, 5, 3, 4);
        // Two red and three blue shirts, 5 in all; the order of the two specifications decides
        // which one a sale empties first.
        repo.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {},
                            {{QStringLiteral("红"), QStringLiteral("L"), 2, QStringLiteral("10"), {}},
                             {QStringLiteral("蓝"), QStringLiteral("M"), 3, QStringLiteral("10"), {}}},
                            {}, 30, 1);
        // The batch that expires later is put in first, so taking the earliest expiry first gives
        // a different result from taking batches in the order they came. The two batches of 2 add
        // up to 4.
        repo.addFreshStockIn(QStringLiteral("2032.01.01 00:00"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {},
                             {}, 2, 3, 5, 1);
        repo.addFreshStockIn(QStringLiteral("2031.01.01 00:00"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {},
                             {}, 2, 3, 5, 1);
        repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {},
                          {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}, QStringLiteral("900"),
                          1200, {}, 1);
    }
    // This body runs before any member is destroyed, so reads still running in the pool end while
    // the database and its directory exist.
    ~Shop() { readPool.waitForDone(); }

    QString one(const std::string& sql)
    {
        SQLite::Statement query(database.open(), sql);
        return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QStringLiteral("<none>");
    }
    int rows(const std::string& table) { return one("select count(*) from " + table).toInt(); }
    // Reads the count from the repository's inventory, not from a table, and takes the first goods
    // of that name. Goods that are not listed give -1, so they cannot be mistaken for goods sold
    // down to 0.
    double stock(const QString& name)
    {
        for (const WarehouseRecord& goods : repo.fetchInventory(1)) {
            if (goods.goodsName == name)
                return goods.count;
        }
        return -1;
    }
    // Everything a refused booking must leave as it was.
    QString state()
    {
        // One string holds the count, specifications and codes of each goods, the counts of the
        // dated batches, and the number of rows in the four booking tables. A failed comparison
        // then shows directly which part moved.
        QStringList parts;
        for (const WarehouseRecord& goods : repo.fetchInventory(1))
            parts << goods.goodsName + QLatin1Char('=') + QString::number(goods.count) + QLatin1Char('/')
                    + goods.goodsParamsArr + QLatin1Char('/') + goods.qrCode;
        parts << one("select group_concat(BG_goodsCount) from freshGoodsStorageList_1");
        parts << QString::number(rows("exwarehouse_1")) << QString::number(rows("statisticsStorage_1"))
              << QString::number(rows("combinationOutlist_1")) << QString::number(rows("combinationOutGoodslist_1"));
        return parts.join(QLatin1Char(';'));
    }
};

// The purchase price and unit are the same for each line built here; a test that needs another
// value changes the returned line, as preStockBookedOnce() does.
CombinationGoodsItem item(const QString& kind, const QString& name, double count, double price)
{
    CombinationGoodsItem line;
    line.goodsKind = kind;
    line.goodsName = name;
    line.count = count;
    line.unitPrice = price;
    line.goodsOldPurchasePrice = QStringLiteral("2.0");
    line.firstUnit = QStringLiteral("瓶");
    return line;
}

CombinationGoodsItem cola(double count) { return item(QStringLiteral("饮料"), QStringLiteral("可乐"), count, 3.5); }
CombinationGoodsItem chips(double count) { return item(QStringLiteral("零食"), QStringLiteral("薯片"), count, 4); }

CombinationModel bundle(QList<CombinationGoodsItem> goods)
{
    // The total is read from goods before goods is moved from. That holds because a braced list is
    // evaluated from left to right; in a parenthesised call the order would not be fixed.
    return {QStringLiteral("CBN1"), QStringLiteral("午餐套装"), CombinationModel::sumMoney(goods), std::move(goods)};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The order carries no meaning here, since no
// state is kept between tests.
class TestCombination : public QObject {
    Q_OBJECT

private slots:
    void storedForms_data();
    void storedForms();
    void savingAgainReplacesLines();
    void lineFromModelMap_data();
    void lineFromModelMap();
    void saleBooksAndStoresOrder();
    void saleRefusalsBookNothing_data();
    void saleRefusalsBookNothing();
    void saleKeepsBreakdownsSold();
    void serialCodesChosenAtSale_data();
    void serialCodesChosenAtSale();
    void preStockBookedOnce();
    void preStockFailureBooksNothing_data();
    void preStockFailureBooksNothing();
    void controllerIgnoresRepeats();
    void editForm();
};

void TestCombination::storedForms_data()
{
    QTest::addColumn<QList<CombinationGoodsItem>>("goods");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("count");
    // 2 × 3.5 + 1.5 × 4 = 13.00. The quantities add up to 3.5, and a total that is not whole is
    // stored with three decimals.
    QTest::newRow("decimal quantity") << QList {item("K", "A", 2, 3.5), item("K", "B", 1.5, 4)} << "13.00" << "3.500";
    // 2 × 3.5 + 1 × 4 = 11.00, and the whole quantity 3 is stored without decimals.
    QTest::newRow("whole quantities") << QList {item("K", "A", 2, 3.5), item("K", "B", 1, 4)} << "11.00" << "3";
}

void TestCombination::storedForms()
{
    QFETCH(QList<CombinationGoodsItem>, goods);
    QFETCH(QString, total);
    QFETCH(QString, count);
    Shop shop;
    shop.combos.saveCombination(QStringLiteral("CBN7"), goods, QStringLiteral("套装"), 1);
    QCOMPARE(shop.one("select BG_combinationGoodsTotalMoney from combinationInfo_1"), total);
    QCOMPARE(shop.one("select BG_combinationGoodsCount from combinationInfo_1"), count);
    QCOMPARE(shop.one("select BG_combinationMark from combinationInfo_1"), QString());
    // The null test is done in SQL because one() returns text, where a NULL and an empty string
    // would look the same.
    QCOMPARE(shop.one("select BG_combinationStatus is null from combinationInfo_1"), QStringLiteral("1"));
    // The first line's model, key by key in the stored order.
    const std::vector<ModelRecord> models = BgfmdbCodec::decodeModelArray(
        shop.one("select BG_param from combinationGoodsInfo_1 where BG_index = 0").toStdString());
    QCOMPARE(models.size(), std::size_t(1));
    QStringList keys;
    for (auto it = models[0].begin(); it != models[0].end(); ++it)
        keys << QString::fromStdString(it.key());
    // Comparing the lists checks the order too: a missing, added or moved key fails, not only a
    // renamed one.
    QCOMPARE(keys, QStringList({"goodsPrice", "goodsKind", "goodsDiscountPrice", "goodsCount", "creditMark",
                                "paymentMark", "goodsQRCode", "goodsDiscountRate", "goodsName",
                                "goodsOldPurchasePrice", "goodsStorageTime", "goodsSellSinglePrice", "isSelected",
                                "goodsTotalCount", "HZT", "recallGoodsId", "isWeightSalesModel", "isFreshGoodsModel",
                                "firstUnit"}));
    // The line price is for the whole line, 2 × 3.5 = 7.00, beside the single price 3.50. Amounts
    // are stored as text, while isSelected is a real boolean.
    QCOMPARE(models[0]["goodsPrice"], "7.00");
    QCOMPARE(models[0]["goodsCount"], "2");
    QCOMPARE(models[0]["goodsSellSinglePrice"], "3.50");
    QCOMPARE(models[0]["isSelected"], false);
    // Each stored line carries the id of its combination.
    QCOMPARE(models[0]["HZT"], "CBN7");
    const QList<CombinationModel> read = shop.combos.fetchCombinations(1);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].goods.size(), goods.size());
    // The second line is the one whose quantity differs between the rows, so 1.5 has to survive
    // being written and read back.
    QCOMPARE(read[0].goods[1].count, goods[1].count);
    QCOMPARE(read[0].totalMoney, total.toDouble());
}

void TestCombination::savingAgainReplacesLines()
{
    Shop shop;
    // Three lines, with cola on two of them, so lines left over from this first save would show
    // after the save with a single line.
    shop.combos.saveCombination(QStringLiteral("CBN1"), {cola(1), chips(1), cola(2)}, QStringLiteral("甲"), 1);
    shop.combos.saveCombination(QStringLiteral("CBN2"), {chips(3)}, QStringLiteral("乙"), 1);
    shop.combos.saveCombination(QStringLiteral("CBN1"), {chips(2)}, QStringLiteral("甲二"), 1);
    QCOMPARE(shop.rows("combinationInfo_1"), 2);
    QCOMPARE(shop.one("select count(*) from combinationGoodsInfo_1 where BG_hzt = 'CBN1'"), QStringLiteral("1"));
    const QList<CombinationModel> read = shop.combos.fetchCombinations(1);
    // CBN1 was saved last but still comes second: saving a combination again does not move it to
    // the top.
    QCOMPARE(read[0].id, QStringLiteral("CBN2")); // newest first
    QCOMPARE(read[1].name, QStringLiteral("甲二"));
    QCOMPARE(read[1].goods.size(), 1);
    QCOMPARE(read[1].goods[0].count, 2.0);
    shop.combos.deleteCombination(QStringLiteral("CBN1"), 1);
    QCOMPARE(shop.rows("combinationInfo_1"), 1);
    // Deleting CBN1 takes its line along; the row that remains is the single line of CBN2.
    QCOMPARE(shop.rows("combinationGoodsInfo_1"), 1);
}

void TestCombination::lineFromModelMap_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<bool>("weighed");
    // Without a single price the unit price is derived from the line: 10 / 4 = 2.5.
    QTest::newRow("price from the line total") << R"({"goodsPrice":"10","goodsCount":"4"})" << 4.0 << 2.5 << false;
    // A stored single price wins over the derived one: 3, not 10 / 4 = 2.5.
    QTest::newRow("single price first") << R"({"goodsPrice":"10","goodsCount":"4","goodsSellSinglePrice":"3"})"
                                        << 4.0 << 3.0 << false;
    QTest::newRow("only yes is weighed") << R"({"goodsCount":"1","isWeightSalesModel":"1"})" << 1.0 << 0.0 << false;
    QTest::newRow("weighed") << R"({"goodsCount":"0.5","isWeightSalesModel":"yes"})" << 0.5 << 0.0 << true;
    // Text that is no number reads as 0, and a count of 0 gives a unit price of 0 instead of a
    // division by zero.
    QTest::newRow("unreadable numbers") << R"({"goodsCount":"x","goodsPrice":"y"})" << 0.0 << 0.0 << false;
}

void TestCombination::lineFromModelMap()
{
    QFETCH(QString, json);
    QFETCH(double, count);
    QFETCH(double, unitPrice);
    QFETCH(bool, weighed);
    const CombinationGoodsItem line = CombinationGoodsItem::fromModelMap(ModelRecord::parse(json.toStdString()));
    QCOMPARE(line.count, count);
    QCOMPARE(line.unitPrice, unitPrice);
    QCOMPARE(line.weighed, weighed);
}

void TestCombination::saleBooksAndStoresOrder()
{
    Shop shop;
    // The chips are sold at 4.5 although the shop has them at 4, so the change of the sale price
    // below can be seen.
    QCOMPARE(shop.combos.sellCombination(bundle({cola(2), item(QStringLiteral("零食"), QStringLiteral("薯片"), 1, 4.5)}), 3, 1),
             std::nullopt);
    // Three sets of 2 colas take 6 from 10, and three sets of 1 bag take 3 from 5.
    QCOMPARE(shop.stock(QStringLiteral("可乐")), 4.0);
    QCOMPARE(shop.stock(QStringLiteral("薯片")), 2.0);
    QCOMPARE(shop.one("select BG_goodsCount || '|' || BG_goodsPrice from exwarehouse_1 where BG_goodsName = '可乐'"),
             QStringLiteral("6|21"));
    // The stock out sets the goods' sale price to the line's.
    QCOMPARE(shop.one("select BG_salePrice from storage_1 where BG_goodsName = '薯片'").toDouble(), 4.5);

    QCOMPARE(shop.rows("combinationOutlist_1"), 1);
    // Colas 6 × 3.5 = 21 and chips 3 × 4.5 = 13.5 make 34.50 for 6 + 3 = 9 goods. The order's mark
    // is the name of the combination.
    QCOMPARE(shop.one("select BG_checkoutListId || '|' || BG_checkoutMark || '|' || BG_checkGoodsTotalMoney || '|' || "
                      "BG_checkoutGoodsCount || '|' || BG_listDiscountRate || '|' || BG_actualAmount "
                      "from combinationOutlist_1"),
             QStringLiteral("HZT%1|午餐套装|34.50|9|100|34.50").arg(kNow.toMSecsSinceEpoch()));
    const std::vector<ModelRecord> line = BgfmdbCodec::decodeModelArray(
        shop.one("select BG_param from combinationOutGoodslist_1 where BG_index = 0").toStdString());
    // A sold line holds the quantity of the whole sale, 2 × 3 sets, and its price is 6 × 3.5; only
    // the single price stays per piece.
    QCOMPARE(line[0]["goodsCount"], "6.0");
    QCOMPARE(line[0]["goodsDiscountRate"], "100");
    QCOMPARE(line[0]["goodsPrice"], "21.0");
    QCOMPARE(line[0]["goodsSellSinglePrice"], "3.5");

    const QList<CheckoutOrder> history = shop.combos.fetchSalesHistory(1);
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].remark, QStringLiteral("午餐套装"));
    QCOMPARE(history[0].items.size(), 2);
    // A combination sale is kept in its own order tables and adds nothing to the ordinary checkout
    // list.
    QCOMPARE(shop.rows("checkoutlist_1"), 0);
}

void TestCombination::saleRefusalsBookNothing_data()
{
    QTest::addColumn<QList<CombinationGoodsItem>>("goods");
    QTest::addColumn<int>("sets");
    QTest::addColumn<QString>("duplicateRow"); // a second goods row of that name, with stock
    QTest::addColumn<QString>("message");
    QTest::newRow("no sets") << QList {cola(1)} << 0 << "" << "请输入有效套数";
    QTest::newRow("no goods") << QList<CombinationGoodsItem> {} << 1 << "" << "该组合没有商品";
    QTest::newRow("short") << QList {cola(3)} << 4 << "" << "库存不足：可乐（需 12，剩 10）";
    // The colas on the first line would fit (3 of 10), so this row shows that a refusal on a later
    // line undoes the earlier ones. Whole numbers appear without decimals in the message, others
    // with two.
    QTest::newRow("second line short") << QList {cola(1), chips(2.5)} << 3 << "" << "库存不足：薯片（需 7.50，剩 5）";
    // Each line alone fits, but they draw on the same stock: the first takes 8 of 10, and the
    // second then needs 8 and finds 2.
    QTest::newRow("same goods twice") << QList {cola(4), cola(4)} << 2 << "" << "库存不足：可乐（需 8，剩 2）";
    QTest::newRow("unknown goods") << QList {item("K", "无此商品", 1, 1)} << 1 << "" << "库存不足：无此商品（需 1，剩 0）";
    // The added row holds 50 bags, yet only the 5 on the first row count: stock is not summed over
    // rows of the same name.
    QTest::newRow("stock on another row") << QList {chips(6)} << 1 << "薯片" << "库存不足：薯片（需 6，剩 5）";
    // The count is checked over all specifications, 2 + 3 = 5, against 3 × 2 = 6.
    QTest::newRow("specifications") << QList {item("服装", "衬衫", 3, 30)} << 2 << "" << "库存不足：衬衫（需 6，剩 5）";
    QTest::newRow("serial codes") << QList {item("数码", "手机", 2, 1200)} << 2 << "" << "库存不足：手机（需 4，剩 3）";
    // Both batches count together, 2 + 2 = 4, so a line may span batches but not exceed their sum.
    QTest::newRow("dated") << QList {item("乳品", "牛奶", 5, 5)} << 1 << "" << "库存不足：牛奶（需 5，剩 4）";
}

void TestCombination::saleRefusalsBookNothing()
{
    QFETCH(QList<CombinationGoodsItem>, goods);
    QFETCH(int, sets);
    QFETCH(QString, duplicateRow);
    QFETCH(QString, message);
    Shop shop;
    if (!duplicateRow.isEmpty()) {
        // Another edition may leave two rows of one goods: the stock out takes from the first.
        SQLite::Statement copy(shop.database.open(),
                               "insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount, BG_sortNum) "
                               "select BG_goodsKind, BG_goodsName, '50', '999' from storage_1 where BG_goodsName = ?");
        copy.bind(1, duplicateRow.toStdString());
        copy.exec();
    }
    // Taken after the extra row went in, so the row is part of the state that must not change.
    const QString before = shop.state();
    QCOMPARE(shop.combos.sellCombination(bundle(goods), sets, 1), std::optional<QString>(message));
    QCOMPARE(shop.state(), before);
}

void TestCombination::saleKeepsBreakdownsSold()
{
    Shop shop;
    // Two sets take 4 shirts, 2 milks and 2 phones. No codes are passed for the phones, so the
    // sale picks them itself.
    QCOMPARE(shop.combos.sellCombination(bundle({item("服装", "衬衫", 2, 30), item("乳品", "牛奶", 1, 5),
                                                 item("数码", "手机", 1, 1200)}),
                                         2, 1),
             std::nullopt);
    // Specifications give in their order, batches earliest expiry first, codes in their order.
    QCOMPARE(shop.stock(QStringLiteral("衬衫")), 1.0);
    const QList<SpecItem> specs =
        SpecParams::parse(shop.one("select BG_goodsParamsArr from storage_1 where BG_goodsName = '衬衫'"));
    QCOMPARE(specs.size(), 2);
    // Four shirts empty the 2 red ones and take 2 of the 3 blue ones. An emptied specification
    // stays in the list with a count of 0.
    QCOMPARE(specs[0].count, 0.0);
    QCOMPARE(specs[1].count, 1.0);
    // Adding 0 makes SQLite compare the count as a number, whatever text form it is stored in. The
    // 2031 batch went completely, although it was put in second.
    QCOMPARE(shop.one("select group_concat(BG_expirationTime || '=' || BG_goodsCount, ',') "
                      "from freshGoodsStorageList_1 where BG_goodsCount + 0 > 0"),
             QStringLiteral("2032.01.01 00:00=2"));
    // A1 and A2 went first, which leaves the last code.
    QCOMPARE(shop.one("select BG_goodsQRCode from storage_1 where BG_goodsName = '手机'"), QStringLiteral("A3"));
    QCOMPARE(shop.stock(QStringLiteral("手机")), 1.0);
}

void TestCombination::serialCodesChosenAtSale_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("message"); // empty: sold
    QTest::addColumn<QString>("left");
    // A3 and A1 differ from the codes a sale would take unasked, A1 and A2, so the remaining A2
    // proves that the choice was followed.
    QTest::newRow("chosen codes leave") << QStringList {"A3", "A1"} << "" << "A2";
    QTest::newRow("too few") << QStringList {"A3"} << "手机 需选择 2 个序列号" << "A1,A2,A3";
    QTest::newRow("not held") << QStringList {"A3", "B9"} << "序列号不在库存中：B9" << "A1,A2,A3";
    // One held code cannot cover two phones; the repeated A3 is refused as not in stock.
    QTest::newRow("the same code twice") << QStringList {"A3", "A3"} << "序列号不在库存中：A3" << "A1,A2,A3";
}

void TestCombination::serialCodesChosenAtSale()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, message);
    QFETCH(QString, left);
    Shop shop;
    const CombinationModel phones = bundle({cola(1), item(QStringLiteral("数码"), QStringLiteral("手机"), 1, 1200)});
    const QList<CombinationRepository::SerialNeed> needs = shop.combos.serialNeeds(phones, 2, 1);
    // Cola has no codes, so only the phones are reported. Their line is counted from 0, and the
    // need is 1 per set × 2 sets.
    QCOMPARE(needs.size(), 1);
    QCOMPARE(needs[0].line, 1);
    QCOMPARE(needs[0].need, 2);
    QCOMPARE(needs[0].codes, QStringList({"A1", "A2", "A3"}));
    // The chosen codes are keyed by the same line number that serialNeeds() reported.
    const std::optional<QString> refusal = shop.combos.sellCombination(phones, 2, 1, {{1, chosen}});
    QCOMPARE(refusal.value_or(QString()), message);
    const QStringList held = WarehouseRepository::splitSerialCodes(shop.one("select BG_goodsQRCode from storage_1 where BG_goodsName = '手机'"));
    QCOMPARE(held.join(QLatin1Char(',')), left);
    // Cola is the line before the phones: it drops by 2 on a sale and is back at 10 when the codes
    // are refused.
    QCOMPARE(shop.stock(QStringLiteral("可乐")), message.isEmpty() ? 8.0 : 10.0);
}

void TestCombination::preStockBookedOnce()
{
    Shop shop;
    CombinationGoodsItem free = chips(4);
    // Goods without a purchase price are still booked in; their price in the statistics is then 0.
    free.goodsOldPurchasePrice.clear();
    const QString id = shop.preStock.newOrderId();
    QCOMPARE(id, QStringLiteral("PRE%1").arg(kNow.toMSecsSinceEpoch()));
    shop.preStock.saveOrder({cola(5), free}, QStringLiteral("周一到货"), id, 1);
    // Saving under an id that exists replaces the order, so a repeated save leaves one order, not
    // two.
    shop.preStock.saveOrder({cola(5), free}, QStringLiteral("周一到货"), id, 1);
    auto orders = shop.preStock.fetchOrders(1);
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].first, false);
    QCOMPARE(shop.one("select BG_combinationStatus from preStockInfo_1"), QString());

    QCOMPARE(shop.preStock.confirmInbound(orders[0].second, 1), std::nullopt);
    QCOMPARE(shop.stock(QStringLiteral("可乐")), 15.0);
    QCOMPARE(shop.stock(QStringLiteral("薯片")), 9.0);
    QCOMPARE(shop.one("select BG_goodsPrice from statisticsStorage_1 where BG_goodsName = '薯片' "
                      "order by BG_bg_id desc limit 1").toDouble(),
             0.0);
    QCOMPARE(shop.preStock.fetchOrders(1)[0].first, true);
    // A second press, or the same order synced from another device, books nothing.
    const QString after = shop.state();
    // The model passed here was read before the booking and still says pending, so the refusal has
    // to come from the state stored in the database.
    QCOMPARE(shop.preStock.confirmInbound(orders[0].second, 1), std::optional<QString>(QStringLiteral("该预入库单已入库")));
    QCOMPARE(shop.state(), after);
    // Re-saving a done order leaves it done.
    shop.preStock.saveOrder({cola(1)}, QStringLiteral("周一到货"), id, 1);
    QCOMPARE(shop.preStock.fetchOrders(1)[0].first, true);
    shop.preStock.deleteOrder(id, 1);
    QCOMPARE(shop.rows("preStockInfo_1"), 0);
    QCOMPARE(shop.rows("preStockGoodsInfo_1"), 0);
    // A model without goods is refused with its own message instead of being booked as an empty
    // order.
    QCOMPARE(shop.preStock.confirmInbound(CombinationModel {}, 1), std::optional<QString>(QStringLiteral("该预入库单暂无商品")));
}

void TestCombination::preStockFailureBooksNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // Neither names where its stock goes: codes, or one of several specifications.
    QTest::newRow("serial goods") << "数码" << "手机";
    QTest::newRow("several specifications") << "服装" << "衬衫";
}

void TestCombination::preStockFailureBooksNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    Shop shop;
    // A later line refused: the lines before it are not booked and the order stays pending.
    shop.preStock.saveOrder({cola(5), item(kind, name, 1, 1200)}, QStringLiteral("混合"), QStringLiteral("PRE1"), 1);
    const QString before = shop.state();
    const std::optional<QString> refusal = shop.preStock.confirmInbound(shop.preStock.fetchOrders(1)[0].second, 1);
    QVERIFY(refusal);
    // Only the name of the goods is required in the message, not its exact wording.
    QVERIFY2(refusal->contains(name), qPrintable(*refusal));
    QCOMPARE(shop.state(), before);
    QCOMPARE(shop.preStock.fetchOrders(1)[0].first, false);
}

void TestCombination::controllerIgnoresRepeats()
{
    Shop shop;
    shop.combos.saveCombination(QStringLiteral("CBN1"), {cola(1)}, QStringLiteral("单瓶"), 1);
    // Declared after shop, so the controller is destroyed before the database handle it points to.
    ComboListController list;
    list.setProperty("database", QVariant::fromValue(&shop.handle));
    await(list.read(1));
    QCOMPARE(list.tiles()->rowCount(), 1);
    QCOMPARE(list.tiles()->index(0).data(ComboTileModel::SummaryRole).toString(), QStringLiteral("1 种商品  ¥3.50"));
    QCOMPARE(list.tiles()->index(0).data(ComboTileModel::LinesRole).toString(), QStringLiteral("可乐×1"));
    QSignalSpy finished(&list, &ComboListController::finished);
    QSignalSpy sold(&list, &ComboListController::saleCompleted);
    // A double click: the second press finds the first still running.
    list.sell(0, QStringLiteral("2"));
    list.sell(0, QStringLiteral("2"));
    QTRY_COMPARE(finished.size(), 1);
    // The second argument of finished is the message; empty means the work succeeded.
    QCOMPARE(finished[0][1].toString(), QString());
    // The controller must be idle again before the next sale, since a call made while it is busy
    // is ignored.
    QTRY_VERIFY(!list.busy());
    QCOMPARE(shop.stock(QStringLiteral("可乐")), 8.0);
    // The receipt hook hears of the one sale: the stored order, paid in cash in full.
    QCOMPARE(sold.size(), 1);
    QCOMPARE(sold[0][0].toString(), shop.one("select BG_checkoutListId from combinationOutlist_1"));
    QVERIFY(sold[0][1].toBool());
    // Two sets of one cola: 2 × 3.50 = 7.0.
    QCOMPARE(sold[0][2].toDouble(), 7.0);
    // A refused sale (more sets than the stock holds) is not announced.
    list.sell(0, QStringLiteral("9"));
    QTRY_COMPARE(finished.size(), 2);
    QVERIFY(!finished[1][1].toString().isEmpty());
    QCOMPARE(sold.size(), 1);
    // Sets that are not a whole number above 0 do nothing.
    for (const char* text : {"", "0", "1.5", "-1", "x"})
        QVERIFY2(!ComboListController::setsFrom(QString::fromLatin1(text)), text);

    // Pre-stock: a double press books once, and the order moves to the done list.
    shop.preStock.saveOrder({cola(2)}, QStringLiteral("到货"), QStringLiteral("PRE1"), 1);
    ComboListController orders;
    orders.setProperty("database", QVariant::fromValue(&shop.handle));
    // Set before the read, so that the tiles are filled with pre-stock orders instead of
    // combinations.
    orders.setPreStock(true);
    await(orders.read(1));
    QCOMPARE(orders.tiles()->rowCount(), 1);
    QSignalSpy booked(&orders, &ComboListController::finished);
    QSignalSpy preStockSold(&orders, &ComboListController::saleCompleted);
    // No such tile: nothing happens, and nothing is reported as done.
    orders.book(5);
    QCOMPARE(booked.size(), 0);
    orders.book(0);
    orders.book(0);
    QTRY_VERIFY(!orders.busy());
    QCOMPARE(booked.size(), 1);
    QCOMPARE(preStockSold.size(), 0); // a booking in is no sale
    // The sale above left 8 colas and the order adds 2, once.
    QCOMPARE(shop.stock(QStringLiteral("可乐")), 10.0);
    QCOMPARE(orders.tiles()->rowCount(), 0);
    orders.setShowDone(true);
    // Checked straight after the switch, with no read awaited in between.
    QCOMPARE(orders.tiles()->rowCount(), 1);
    QVERIFY(orders.tiles()->index(0).data(ComboTileModel::DoneRole).toBool());
}

void TestCombination::editForm()
{
    Shop shop;
    ComboListController list;
    list.setProperty("database", QVariant::fromValue(&shop.handle));
    await(list.read(1));
    ComboEditForm form;
    // An index of -1 starts a new combination; a tile's index opens that one for editing.
    form.begin(&list, -1);
    QCOMPARE(form.title(), QStringLiteral("新建组合"));
    // check() returns the first problem only, the name before the goods, and an empty text once
    // the form can be saved.
    QCOMPARE(form.check(), QStringLiteral("请输入组合名称"));
    form.setProperty("name", QStringLiteral("  早餐  "));
    QCOMPARE(form.check(), QStringLiteral("请至少添加一个商品"));
    await(form.readPicker());
    form.setSearch(QStringLiteral("690001"));
    QCOMPARE(form.picker()->rowCount(), 1);
    QVERIFY(!form.addPicked(0, QStringLiteral("0")));
    QVERIFY(!form.addPicked(0, QStringLiteral("abc")));
    // A full-width digit, as a Chinese input method types it, counts as a number.
    QVERIFY(form.addPicked(0, QStringLiteral("２")));
    QVERIFY(form.addPicked(0, QStringLiteral("1.5")));
    // Picking the same goods twice adds a second line and does not merge the quantities.
    QCOMPARE(form.lineCount(), 2);
    QCOMPARE(form.lines()->index(0).data(ComboLineModel::TitleRole).toString(), QStringLiteral("饮料-可乐"));
    QCOMPARE(form.lines()->index(1).data(ComboLineModel::SubtitleRole).toString(), QStringLiteral("每套 1.50  × ¥3.50"));
    QCOMPARE(form.goods()[0].goodsOldPurchasePrice, QStringLiteral("2.0"));
    QCOMPARE(form.goods()[0].qrCode, QStringLiteral("690001"));
    // 2 × 3.5 + 1.5 × 3.5 = 7 + 5.25.
    QCOMPARE(form.totalText(), QStringLiteral("12.25"));
    QCOMPARE(form.check(), QString());
    list.save(&form);
    QTRY_COMPARE(list.tiles()->rowCount(), 1);
    // The spaces typed around the name are gone after saving.
    QCOMPARE(list.nameAt(0), QStringLiteral("早餐"));
    // Another combination arrives while the form edits the first: the edit still lands on the first.
    form.begin(&list, 0);
    shop.combos.saveCombination(QStringLiteral("CBN9"), {chips(1)}, QStringLiteral("后来的"), 1);
    // The new combination takes row 0 and pushes the edited one to row 1, so a form that
    // remembered only the row would overwrite the wrong one.
    await(list.read(1));
    form.setProperty("name", QStringLiteral("早餐二"));
    list.save(&form);
    QTRY_COMPARE(list.nameAt(1), QStringLiteral("早餐二"));
    QCOMPARE(list.nameAt(0), QStringLiteral("后来的"));

    // Editing works on a copy: removing every line cannot be saved, and the stored lines stay.
    form.begin(&list, 1);
    QCOMPARE(form.title(), QStringLiteral("编辑组合"));
    form.removeLine(0);
    // The remaining line moved up to index 0 after the first removal.
    form.removeLine(0);
    QCOMPARE(form.check(), QStringLiteral("请至少添加一个商品"));
    list.save(&form);
    QCOMPARE(shop.combos.fetchCombinations(1)[1].goods.size(), 2);
}

// No window is opened here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCombination)
#include "tst_combination.moc"
