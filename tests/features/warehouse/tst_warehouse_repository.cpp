/*
 * Exercises the warehouse repository against a real SQLite file and compares the stored text and
 * raw rows with expected literals. Tests that need a database build their own Shop, usually fill
 * it through seedShop, run repository calls and then read the tables back with plain SQL, so a
 * wrong write isn't hidden by a matching wrong read. The recurring rule is that a goods' count
 * equals the sum of its batches, specifications or serial codes. The other is that a refused or
 * failed operation leaves the tables and the dirty flag as they were, checked by a snapshot taken
 * before and after. Because the expected values are exact texts, a change of number format, key
 * order or separator shows up here as a failure.
 */
#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/test_support.h"
#include "utils/number_text.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

namespace {

// A shop database in a temporary directory, with a clock that moves on by a
// second at every reading so each booking has its own time stamps.
struct Shop {
    // Member order matters: the database is built from the path of this directory, and the
    // repositories from the database. Destruction runs in reverse, so the database goes before the
    // directory and its files are removed.
    QTemporaryDir dir;
    LocalDatabase database{dir.path()};
    // Each reading adds a second before it returns, so the first booking in a fresh shop is
    // stamped 09:07:03.045, not 09:07:02.045. Expected time stamps and batch ids below rest on
    // this start value.
    QDateTime clock{QDate(2026, 3, 5), QTime(9, 7, 2, 45)};
    // The lambda holds the address of this Shop, so a Shop must stay where it was built: a copy or
    // move would leave the repository reading the clock of the old object.
    WarehouseRepository repo{database, [this] { return clock = clock.addSecs(1); }};
    // Shares the database and the clock with repo, so stock taking and transfers get times later
    // than the bookings made before them.
    ExtensionRepository extension{database, [this] { return clock = clock.addSecs(1); }};

    SQLite::Database& db() { return database.open(); }

    // Runs SQL behind the repository's back. Tests use it to create states that stock operations
    // would not produce, such as a count that disagrees with its batches.
    void exec(const std::string& sql) { db().exec(sql); }

    // One column of the first row a query returns ("<null>" for null, "<none>" without a row).
    QString value(const std::string& sql, const QStringList& params = {})
    {
        // Only the first row is read, so a query that wants the latest record has to sort by
        // BG_bg_id desc itself.
        SQLite::Statement query(db(), sql);
        // SQLite numbers its parameters from 1, the list from 0. All parameters are bound as text.
        for (int i = 0; i < params.size(); ++i)
            query.bind(i + 1, params[i].toStdString());
        if (!query.executeStep())
            return QStringLiteral("<none>");
        // Null is told apart from empty text, because several tests check which of the two a
        // column holds: a specification goods has a null average cost, while an ordinary goods has
        // an empty unit price.
        if (query.getColumn(0).isNull())
            return QStringLiteral("<null>");
        return QString::fromStdString(query.getColumn(0).getString());
    }

    // Looks in warehouse 1 by name alone. When two kinds hold a goods of the same name, the row
    // returned is not determined by this query, so such tests select by kind themselves. The
    // column name is pasted into the SQL because an identifier can't be bound as a parameter.
    QString goods(const char* column, const QString& name)
    {
        return value(std::string("select ") + column + " from storage_1 where BG_goodsName = ?", {name});
    }

    int count(const std::string& sql) { return value(sql).toInt(); }

    // Every row of the tables stock operations touch, to prove nothing changed.
    QString snapshot()
    {
        // Two snapshots are compared as whole strings, so any changed column, added row or deleted
        // row makes them differ. Time stamps are part of the text as well, which means that
        // rewriting a row with equal values but a new update time also counts as a change.
        QString all;
        for (const char* table : {"storage_1", "statisticsStorage_1", "exwarehouse_1", "freshGoodsStorageList_1",
                                  "snGoodsInfo_1", "goodsImage_1", "userInfo_1"}) {
            // The fixed order by id keeps the text the same for the same content; without it
            // SQLite may return rows in whatever order suits its plan.
            SQLite::Statement query(db(), std::string("select * from ") + table + " order by BG_bg_id");
            while (query.executeStep()) {
                for (int i = 0; i < query.getColumnCount(); ++i)
                    all += QString::fromStdString(query.getColumn(i).getString()) + QLatin1Char('|');
                all += QLatin1Char('\n');
            }
        }
        return all;
    }

    // Bookings set the dirty flag, so a test that expects a refusal to leave it unset has to clear
    // it after its own preparations.
    void clearDirty() { database.clearDirty(); }
};

// Builds entries from plain literals in the order colour, size, count, purchase price. The last
// field of each entry stays empty, which makes a newly added specification fall back to the price
// of the goods.
QList<StockInSpecEntry> specEntries(std::initializer_list<std::tuple<const char*, const char*, double, const char*>> list)
{
    QList<StockInSpecEntry> entries;
    for (const auto& [color, size, count, price] : list)
        entries.append({QString::fromUtf8(color), QString::fromUtf8(size), count, QString::fromUtf8(price), {}});
    return entries;
}

// Flattens a list to "label=count" parts, such as "红 · L=3,蓝 · M=2", in stored order, so one
// comparison covers labels, counts and order. An empty list gives an empty string, which is also
// how an unreadable specification text shows up in the tests.
QString specSummary(const QList<SpecItem>& specs)
{
    QStringList parts;
    for (const SpecItem& spec : specs)
        parts << spec.label() + QLatin1Char('=') + NumberText::plainNumber(spec.count);
    return parts.join(QLatin1Char(','));
}

// The stored count of a goods and the sum of its breakdown (specification
// counts, batches, serial codes; the count itself for an ordinary goods),
// with the breakdown spelled out: "红 · L=3,…", batch counts in the order a
// quantity takes them, or the codes.
struct Breakdown {
    // All three keep these defaults when the goods has no row, so a missing goods reads as a count
    // of 0 with an empty breakdown.
    double count = 0;
    double sum = 0;
    QString text;
};

// Reads the tables directly instead of asking fetchProductDetail, so that the count and its parts
// are judged as stored. The order of the type checks is a rule in itself: serial first, then
// dated, then specification, and ordinary for what is left.
Breakdown breakdownOf(Shop& shop, const QString& kind, const QString& name, int warehouse = 1)
{
    Breakdown result;
    const std::string storage = "storage_" + std::to_string(warehouse);
    SQLite::Statement row(shop.db(), "select BG_goodsCount, BG_goodsSinglePrice, BG_isFreshGoodsModel, "
                                     "BG_goodsParamsArr, BG_goodsQRCode from " + storage
                                         + " where BG_goodsKind = ? and BG_goodsName = ?");
    // Kind and name together identify a goods, unlike in Shop::goods, so equal names under
    // different kinds stay apart.
    row.bind(1, kind.toStdString());
    row.bind(2, name.toStdString());
    if (!row.executeStep())
        return result;
    result.count = NumberText::parseStoredDouble(row.getColumn(0).getText());
    const QList<SpecItem> specs = SpecParams::parse(QString::fromStdString(row.getColumn(3).getString()));
    // A unit price that isn't blank marks a serial goods. Even "0" counts, which is why a serial
    // stock in without a price has to store "0" and not an empty text.
    if (!QString::fromStdString(row.getColumn(1).getString()).trimmed().isEmpty()) {
        // A serial goods keeps its codes in the barcode column, joined by ¥. Each code stands for
        // one piece, so the sum is the number of codes.
        const QStringList codes = WarehouseRepository::splitSerialCodes(QString::fromStdString(row.getColumn(4).getString()));
        result.sum = codes.size();
        result.text = codes.join(QLatin1Char(','));
    } else if (isYesFlag(QString::fromStdString(row.getColumn(2).getString()))) {
        // The comparison with '' yields 0 for a batch with an expiry and 1 for one without, so
        // undated batches sort last. Expiry texts run from year to minute with fixed widths, so
        // sorting them as text sorts them by time. The row id settles equal expiries.
        SQLite::Statement batches(shop.db(), "select BG_goodsCount from freshGoodsStorageList_" + std::to_string(warehouse)
                                                 + " where BG_goodsKind = ? and BG_goodsName = ? order by "
                                                   "BG_expirationTime = '', BG_expirationTime, BG_bg_id");
        batches.bind(1, kind.toStdString());
        batches.bind(2, name.toStdString());
        QStringList counts;
        while (batches.executeStep()) {
            result.sum += NumberText::parseStoredDouble(batches.getColumn(0).getText());
            // The stored text is listed, not the parsed number, so the number format of a batch
            // count is compared too.
            counts << QString::fromStdString(batches.getColumn(0).getString());
        }
        result.text = counts.join(QLatin1Char(','));
    } else if (!specs.isEmpty()) {
        for (const SpecItem& spec : specs)
            result.sum += spec.count;
        result.text = specSummary(specs);
    } else {
        // An ordinary goods has no parts to add up, so the sum is set to the count and the
        // comparison of the two can't fail for it. Its text stays empty.
        result.sum = result.count;
    }
    return result;
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared here. A slot whose name
// ends in _data isn't a test itself: it fills the table for the slot of the same name without the
// suffix, which then runs once per row and fetches the columns by name. No state passes from one
// test to the next, since the shops are local variables.
class TestWarehouseRepository : public QObject {
    Q_OBJECT

private slots:
    // Has a special name to Qt Test: it runs once before the tests, and when it fails none of them
    // is run.
    void initTestCase();
    // Specification text
    void specTextReadsWrappedAndPlainElements_data();
    void specTextReadsWrappedAndPlainElements();
    void specTextIsWrittenDoubleEncoded();
    void hasSpecsNeedsAWellFormedNonEmptyArray_data();
    void hasSpecsNeedsAWellFormedNonEmptyArray();

    // Stock in
    void movingAverageCost_data();
    void movingAverageCost();
    void ordinaryStockInCreatesThenUpdatesGoods();
    void arithmeticNoiseNeverReachesStoredText();
    void specStockInAndRestockMergeSpecifications();
    void serialStockInSkipsKnownCodesAndBlankCodes();
    void datedStockInAddsOneBatchPerBooking();

    // Goods and kinds
    void inventoryCostVisibilityBatchesAndImages();
    void inventoryOrderFollowsTheTimeIndex();
    void inventoryOfAnOlderGoodsTable();
    void kindListReadSaveAndSync();
    void updateProductRefusals_data();
    void updateProductRefusals();
    void updateProductRenamesAndRewritesDependents();
    void productDetailPerGoodsType();
    void imagesAddListAndRemove();

    // Stock out
    void stockOutRefusalsWriteNothing_data();
    void stockOutRefusalsWriteNothing();
    void plainStockOut();
    void detailedStockOutBySerialSpecificationAndBatch();
    void stockOutUsesTheLowestSortNumberRow();

    // Counts and their breakdown
    void everyOperationKeepsTheCountTheSumOfItsBreakdown_data();
    void everyOperationKeepsTheCountTheSumOfItsBreakdown();
    void specificationMovesWithATransfer();
    void foreignCountIsShownAndKeptUntilTheBreakdownIsEdited();
    void serialEditLeavesTheSameNameOfAnotherKindAlone();
    void serialStockInWithoutPriceStaysSerial();
    void decimalChoiceIsKeptForEveryGoodsType();
    void textsSurviveTheRoundTrip();

    // All or nothing
    void failureHalfWayLeavesDatabaseAsBefore_data();
    void failureHalfWayLeavesDatabaseAsBefore();
    void warehouseNumberOutsideRangeIsRefused();

private:
    // Not a slot, so Qt Test doesn't take it for a test.
    void seedShop(Shop& shop);
};

// Goods of every type in warehouse 1:
//   饮料/可乐 ordinary 5 @ average 10; 服装/T恤 spec 红·L 3, 蓝·M 2; 食品/牛奶 dated batches 4 and 2;
//   数码/耳机 serial A, B, C.
void TestWarehouseRepository::initTestCase()
{
    // Stored numbers use a decimal point, as in "9.50". Under a locale that writes a decimal
    // comma, formatting or parsing that follows the locale would break the expected texts, so the
    // run stops here if that locale was asked for and can't be had.
    QVERIFY2(TestSupport::commaLocaleAsRequested(), "the comma-decimal locale is not installed (scripts/install-deps)");
}

// Leaves counts of 5, 5, 6 and 3 for the ordinary, specification, dated and serial goods. Many
// expected values are worked out from these figures, so a change here reaches the tables of
// refusals and breakdowns as well.
void TestWarehouseRepository::seedShop(Shop& shop)
{
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("供货商"), 1, 5, 10, 15);
    // The purchase prices 20 and 30 give a mean of (3 × 20 + 2 × 30) / 5 = 24, which the inventory
    // cost of 120 relies on.
    shop.repo.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("T恤"), {},
                             specEntries({{"红", "L", 3, "20"}, {"蓝", "M", 2, "30"}}), {}, 59, 1);
    // The batch that expires first is booked first and is the larger one. Tests address it as
    // index 0 and the May batch as index 1.
    shop.repo.addFreshStockIn(QStringLiteral("2026.04.01 00:00"), QStringLiteral("食品"), QStringLiteral("牛奶"), {}, {},
                              4, 3, 5, 1);
    shop.repo.addFreshStockIn(QStringLiteral("2026.05.01 00:00"), QStringLiteral("食品"), QStringLiteral("牛奶"), {}, {},
                              2, 3, 5, 1);
    shop.repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("耳机"), {}, {"A", "B", "C"}, QStringLiteral("100"), 199,
                           {}, 1);
    // The bookings above have marked the database dirty. Clearing the flag lets a test tell
    // whether its own operation changed anything.
    shop.clearDirty();
}

void TestWarehouseRepository::specTextReadsWrappedAndPlainElements_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("summary");
    // The backslashes are meant literally: this piece of JSON is placed inside a JSON string, so
    // its quotes have to arrive escaped.
    const QString inner = QString::fromUtf8(R"({\"colorParams\":\"红\",\"sizeParams\":\"L\",\"count\":\"3\"})");
    // The common stored form: an array element is an object with one key, whose value is the
    // specification written as JSON text.
    QTest::newRow("wrapped") << QString::fromUtf8(R"([{"BGModel*Model4ChooseGoodsParams":"%1"}])").arg(inner) << "红 · L=3";
    QTest::newRow("plain object") << QString::fromUtf8(R"([{"colorParams":"红","sizeParams":"L","count":3}])") << "红 · L=3";
    // The value under the key may also be an object instead of text. With a colour but no size,
    // the label is the colour alone, without the separator.
    QTest::newRow("wrapped object") << QString::fromUtf8(R"([{"BGModel*Model4ChooseGoodsParams":{"colorParams":"红","count":"2.5"}}])")
                                    << "红=2.5";
    // An unreadable count is taken as 0 and the element stays in the list. Without colour and size
    // the label becomes 默认规格.
    QTest::newRow("no colour or size") << QString::fromUtf8(R"([{"count":"x"}])") << "默认规格=0";
    QTest::newRow("non-objects skipped") << QString::fromUtf8(R"([1, "a", {"sizeParams":"M","count":"1"}])") << "M=1";
    // One unreadable inner text discards the whole list, including the valid element before it.
    // This differs from elements that are no objects, which are skipped one by one.
    QTest::newRow("one bad inner string") << QString::fromUtf8(R"([{"BGModel*Model4ChooseGoodsParams":"%1"},{"BGModel*Model4ChooseGoodsParams":"{bad"}])").arg(inner)
                                          << "";
    QTest::newRow("not an array") << QString::fromUtf8(R"({"count":"1"})") << "";
    QTest::newRow("blank") << QStringLiteral("  ") << "";
    QTest::newRow("malformed") << QStringLiteral("[{") << "";
}

void TestWarehouseRepository::specTextReadsWrappedAndPlainElements()
{
    QFETCH(QString, text);
    QFETCH(QString, summary);
    QCOMPARE(specSummary(SpecParams::parse(text)), summary);
}

// Pins the written form character by character: the key order, the count as text, and empty
// strings for fields that have no value. Reading is more lenient than writing, so the round trip
// alone wouldn't notice a change of this form.
void TestWarehouseRepository::specTextIsWrittenDoubleEncoded()
{
    // The fields are given by position: colour, size, count and purchase price, then four that
    // stay empty.
    const QList<SpecItem> specs{{QStringLiteral("红"), QStringLiteral("L"), 2.5, QStringLiteral("20"), {}, {}, {}, {}}};
    const QString text = SpecParams::encode(specs);
    const QString expected = QString::fromUtf8(
        R"([{"BGModel*Model4ChooseGoodsParams":"{\"salePrice\":\"\",\"colorParams\":\"红\",)"
        R"(\"sizeParams\":\"L\",\"count\":\"2.5\",\"purchasePrice\":\"20\",\"goodsQRCode\":\"\",)"
        R"(\"minGoodsCount\":\"\",\"maxGoodsCount\":\"\"}"}])");
    QCOMPARE(text, expected);
    QCOMPARE(specSummary(SpecParams::parse(text)), QStringLiteral("红 · L=2.5"));
    // An empty list still gives a valid array, which hasSpecs reports as having no specifications.
    QCOMPARE(SpecParams::encode({}), QStringLiteral("[]"));
}

// The check answers whether the text is one complete, valid JSON array with at least one element.
// It doesn't look at what the elements mean, so it can say yes to a text from which parse yields
// no specification.
void TestWarehouseRepository::hasSpecsNeedsAWellFormedNonEmptyArray_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasSpecs");
    QTest::newRow("empty array") << "[]" << false;
    QTest::newRow("spaced empty array") << " [ \n ] " << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("one object") << "[{}]" << true;
    QTest::newRow("wrapped text") << QString::fromUtf8(R"([{"BGModel*Model4ChooseGoodsParams":"{\"colorParams\":\"红\"}"}])") << true;
    // Numbers, literals and strings count as elements although none of them describes a
    // specification.
    QTest::newRow("numbers and literals") << "[1, -0.5e+3, true, null, \"\\u00e9\"]" << true;
    QTest::newRow("not an array") << "{\"a\":1}" << false;
    QTest::newRow("cut off") << "[{\"a\":" << false;
    QTest::newRow("trailing comma") << "[1,]" << false;
    QTest::newRow("leading zero") << "[01]" << false;
    QTest::newRow("bad escape") << "[\"\\x\"]" << false;
    QTest::newRow("short unicode escape") << "[\"\\u12\"]" << false;
    // The text ends right behind a backslash, so a scanner that skips the escaped character
    // without testing for the end would read past the view.
    QTest::newRow("string cut after a backslash") << "[\"a\\" << false;
    // C++ turns \t into a real tab here. JSON doesn't allow a raw control character inside a
    // string, so the array is malformed.
    QTest::newRow("raw control character") << "[\"a\tb\"]" << false;
    QTest::newRow("text after the array") << "[1] x" << false;
}

void TestWarehouseRepository::hasSpecsNeedsAWellFormedNonEmptyArray()
{
    QFETCH(QString, text);
    QFETCH(bool, hasSpecs);
    // Kept in a named variable because the string_view below doesn't own its bytes. A temporary
    // would be gone while the view still pointed at it.
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(SpecParams::hasSpecs(std::string_view(utf8.constData(), std::size_t(utf8.size()))), hasSpecs);
}

// The result is (old count × old cost + incoming count × incoming price) / total count, written
// with three decimals. The rows after the first cover the cases where that formula is replaced by
// another rule.
void TestWarehouseRepository::movingAverageCost_data()
{
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("purchase");
    QTest::addColumn<double>("inCount");
    QTest::addColumn<double>("inPrice");
    QTest::addColumn<double>("oldCount");
    QTest::addColumn<QString>("expected");
    // (5 × 10 + 5 × 12) / 10 = 11.
    QTest::newRow("5 @ 10 + 5 @ 12") << "10" << "10" << 5.0 << 12.0 << 5.0 << "11.000";
    // A blank average is replaced by the purchase price: (2 × 8 + 2 × 10) / 4 = 9.
    QTest::newRow("blank average uses purchase") << "" << "8" << 2.0 << 10.0 << 2.0 << "9.000";
    QTest::newRow("empty stock takes the new price") << "10.000" << "10" << 3.0 << 12.5 << 0.0 << "12.500";
    // An incoming price of 0 doesn't dilute the cost. Averaging it in would give 5.000, but the
    // old cost of 10 is kept.
    QTest::newRow("free goods keep the cost") << "10" << "10" << 5.0 << 0.0 << 5.0 << "10.000";
    // With neither an old cost nor a price there is nothing to carry on, so the result is an empty
    // text and not "0.000".
    QTest::newRow("free goods into empty stock") << "" << "" << 3.0 << 0.0 << 0.0 << "";
    // The total would be 2 - 5 = -3. A total below zero gives an empty text instead of a cost
    // computed by a negative division.
    QTest::newRow("negative total") << "10" << "10" << -5.0 << 12.0 << 2.0 << "";
    // Text that can't be read doesn't fall back to the purchase price, which would give (3 × 9 + 1
    // × 4) / 4 = 7.750. An old cost of 0 isn't averaged in either, as that would give 1.000: the
    // incoming price is taken whole.
    QTest::newRow("unreadable cost counts 0") << "abc" << "9" << 1.0 << 4.0 << 3.0 << "4.000";
    // (1 × 1 + 2 × 2) / 3 = 1.666…, rounded up in the third decimal.
    QTest::newRow("three decimals") << "1" << "1" << 2.0 << 2.0 << 1.0 << "1.667";
}

void TestWarehouseRepository::movingAverageCost()
{
    QFETCH(QString, average);
    QFETCH(QString, purchase);
    QFETCH(double, inCount);
    QFETCH(double, inPrice);
    QFETCH(double, oldCount);
    QFETCH(QString, expected);
    QCOMPARE(WarehouseRepository::nextAverageCostPrice(average, purchase, inCount, inPrice, oldCount), expected);
}

// Books the same goods twice and checks which columns the second booking replaces and which keep
// their first value. The arguments are kind, name, supplier, warehouse, count, purchase price,
// sale price, decimal flag, remark and barcode.
void TestWarehouseRepository::ordinaryStockInCreatesThenUpdatesGoods()
{
    Shop shop;
    const QString cola = QStringLiteral("可乐");
    shop.repo.addStockIn(QStringLiteral("饮料"), cola, QStringLiteral("甲"), 1, 5, 7, 9.5, true,
                         QStringLiteral("首批"), QStringLiteral("690123"));
    QVERIFY(shop.database.isDirty());
    QCOMPARE(shop.goods("BG_goodsCount", cola), QStringLiteral("5"));
    QCOMPARE(shop.goods("BG_averageCostPrice", cola), QStringLiteral("7")); // first stock in: formatted, not three decimals
    // A fractional amount is stored with two decimals, while a whole one such as the count "5" has
    // none.
    QCOMPARE(shop.goods("BG_salePrice", cola), QStringLiteral("9.50"));
    QCOMPARE(shop.goods("BG_isWeightSalesModel", cola), QStringLiteral("yes"));
    // The empty unit price is what makes this an ordinary goods, since a value here would mark it
    // as serial.
    QCOMPARE(shop.goods("BG_goodsSinglePrice", cola), QStringLiteral(""));
    QCOMPARE(shop.goods("BG_sortNum", cola), QStringLiteral("0"));
    QCOMPARE(shop.goods("BG_goodsStorageTime", cola), QStringLiteral("2026.03.05 09:07"));
    // The storage time above and this creation time come from the first reading of the clock, one
    // in minutes and one in milliseconds with a different date separator.
    QCOMPARE(shop.goods("BG_bg_createTime", cola), QStringLiteral("2026-03-05 09:07:03.045"));

    shop.repo.addStockIn(QStringLiteral("饮料"), cola, QStringLiteral("乙"), 1, 5, 9, 0, false, QStringLiteral("二批"),
                         QStringLiteral("other"));
    QCOMPARE(shop.goods("BG_goodsCount", cola), QStringLiteral("10"));
    // (5 × 7 + 5 × 9) / 10 = 8. From the second booking on, the three-decimal form of the average
    // is used.
    QCOMPARE(shop.goods("BG_averageCostPrice", cola), QStringLiteral("8.000"));
    QCOMPARE(shop.goods("BG_purchasePrice", cola), QStringLiteral("9"));
    // An ordinary stock in writes the given sale price even when it is 0. A specification restock
    // treats 0 as no price and keeps the old one.
    QCOMPARE(shop.goods("BG_salePrice", cola), QStringLiteral("0"));
    QCOMPARE(shop.goods("BG_supplierName", cola), QStringLiteral("乙"));
    // Barcode, remark and decimal flag stay those of the first booking.
    QCOMPARE(shop.goods("BG_goodsQRCode", cola), QStringLiteral("690123"));
    QCOMPARE(shop.goods("BG_goodsMark", cola), QStringLiteral("首批"));
    QCOMPARE(shop.goods("BG_isWeightSalesModel", cola), QStringLiteral("yes"));

    QCOMPARE(shop.count("select count(*) from statisticsStorage_1"), 2);
    // The amount in the record is 5 × 9 = 45. The barcode passed with the second booking isn't
    // recorded; coalesce makes the null visible, because joining a null with || would turn the
    // whole result into null.
    QCOMPARE(shop.value("select BG_goodsCount || '|' || BG_goodsPrice || '|' || BG_goodsMark || '|' || BG_suppliersName "
                        "|| '|' || coalesce(BG_goodsQRCode, 'null') from statisticsStorage_1 order by BG_bg_id desc"),
             QStringLiteral("5|45|二批|乙|null"));
}

// Doubles can't hold most decimal fractions exactly, so sums and products are rounded before they
// are stored as text. Otherwise a later sale of the visible quantity could be refused over a tiny
// difference.
void TestWarehouseRepository::arithmeticNoiseNeverReachesStoredText()
{
    Shop shop;
    const QString rice = QStringLiteral("散米");
    shop.repo.addStockIn(QStringLiteral("粮油"), rice, {}, 1, 0.1, 3, 5, true);
    shop.repo.addStockIn(QStringLiteral("粮油"), rice, {}, 1, 0.2, 3, 5, true);
    // 0.1 + 0.2 gives 0.30000000000000004 as a double; the stored text must be the rounded "0.30".
    QCOMPARE(shop.goods("BG_goodsCount", rice), QStringLiteral("0.30"));
    // The amount of the second booking, 0.2 × 3, carries the same kind of noise.
    QCOMPARE(shop.value("select BG_goodsPrice from statisticsStorage_1 order by BG_bg_id desc"), QStringLiteral("0.60"));

    // A weighed quantity with a third decimal is kept, so selling all of it is possible.
    const QString tea = QStringLiteral("散茶");
    shop.repo.addStockIn(QStringLiteral("茶叶"), tea, {}, 1, 1.234, 100, 150, true);
    QCOMPARE(shop.goods("BG_goodsCount", tea), QStringLiteral("1.234"));
    shop.repo.addStockOut({}, QStringLiteral("茶叶"), tea, 1, 1.234, 185.1);
    QCOMPARE(shop.goods("BG_goodsCount", tea), QStringLiteral("0"));
    QCOMPARE(shop.value("select BG_goodsCount from exwarehouse_1"), QStringLiteral("1.234"));
    // The sale price is taken from the sale itself: 185.1 / 1.234 = 150.
    QCOMPARE(shop.goods("BG_salePrice", tea), QStringLiteral("150"));
}

void TestWarehouseRepository::specStockInAndRestockMergeSpecifications()
{
    Shop shop;
    const QString shirt = QStringLiteral("T恤");
    const QString kind = QStringLiteral("服装");
    shop.repo.addSpecStockIn(kind, shirt, {}, specEntries({{"A", "", 2, "10"}, {"B", "", 3, "20"}}), {}, 50, 1);
    QCOMPARE(shop.goods("BG_goodsCount", shirt), QStringLiteral("5"));
    // The purchase price of a specification goods is the mean over its pieces: (2 × 10 + 3 × 20) /
    // 5 = 16.
    QCOMPARE(shop.goods("BG_purchasePrice", shirt), QStringLiteral("16")); // 80 / 5
    // The moving average isn't kept for a specification goods. The column stays null, not empty.
    QCOMPARE(shop.goods("BG_averageCostPrice", shirt), QStringLiteral("<null>"));
    QCOMPARE(shop.value("select BG_goodsCount || '|' || BG_goodsPrice from statisticsStorage_1"), QStringLiteral("5|80"));

    // A new stock in keeps the earlier specifications, which are still in the count.
    shop.repo.addSpecStockIn(kind, shirt, {}, specEntries({{"C", "", 1, "30"}}), {}, 50, 1);
    // The new booking names C alone, yet A and B remain. Replacing the list would leave a count of
    // 6 backed by a single piece.
    QCOMPARE(specSummary(SpecParams::parse(shop.goods("BG_goodsParamsArr", shirt))), QStringLiteral("A=2,B=3,C=1"));
    QCOMPARE(shop.goods("BG_goodsCount", shirt), QStringLiteral("6"));

    // A restock adds to a known specification and appends a new one.
    shop.repo.addSpecRestock(specEntries({{"C", "", 2, "99"}, {"D", "XL", 1, "40"}, {"E", "", 0, "1"}}), kind, shirt, {},
                             {}, 0, 1);
    const QList<SpecItem> specs = SpecParams::parse(shop.goods("BG_goodsParamsArr", shirt));
    // C grows from 1 to 3, D is appended, and E with a count of 0 is left out instead of being
    // added as an empty specification.
    QCOMPARE(specSummary(specs), QStringLiteral("A=2,B=3,C=3,D · XL=1"));
    QCOMPARE(specs[2].purchasePrice, QStringLiteral("30")); // the entry's price is ignored for a known one
    QCOMPARE(specs[3].salePrice, QStringLiteral("0"));      // no entry price: the goods price as plain number
    QCOMPARE(shop.goods("BG_goodsCount", shirt), QStringLiteral("9"));
    QCOMPARE(shop.goods("BG_salePrice", shirt), QStringLiteral("50")); // a 0 price is not written
    // The record uses the prices of the entries, 2 × 99 + 1 × 40 = 238, although the goods keeps
    // 30 as the purchase price of C.
    QCOMPARE(shop.value("select BG_goodsCount || '|' || BG_goodsPrice from statisticsStorage_1 order by BG_bg_id desc"),
             QStringLiteral("3|238"));

    // Restock of an unknown goods books it as a new specification goods; all-zero entries book nothing.
    shop.repo.addSpecRestock(specEntries({{"F", "", 0, "1"}}), kind, QStringLiteral("新"), {}, {}, 0, 1);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("新")), QStringLiteral("<none>"));
    shop.repo.addSpecRestock(specEntries({{"F", "", 2, "1"}}), kind, QStringLiteral("新"), {}, {}, 0, 1);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("新")), QStringLiteral("2"));
}

// Follows one serial goods through five bookings. Three places have to agree: the code list in the
// barcode column, the count, and one row per code in snGoodsInfo_1. The statistics record is
// counted separately and may show more pieces than the goods gained.
void TestWarehouseRepository::serialStockInSkipsKnownCodesAndBlankCodes()
{
    Shop shop;
    const QString phone = QStringLiteral("耳机");
    const QString kind = QStringLiteral("数码");
    // Codes can be passed as a plain list that shares one purchase price, as here, or as entries
    // with a price of their own in the last argument, as in the bookings below.
    shop.repo.addSnStockIn(kind, phone, QStringLiteral("备注"), {"A", "B"}, QStringLiteral("100"), 199, {}, 1);
    QCOMPARE(shop.goods("BG_goodsQRCode", phone), QStringLiteral("A¥B"));
    QCOMPARE(shop.goods("BG_goodsSinglePrice", phone), QStringLiteral("100"));
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1"), 2);
    QCOMPARE(shop.value("select BG_goodsTag || '|' || BG_count || '|' || BG_purchasePrice || '|' || BG_salePrice "
                        "from snGoodsInfo_1 where BG_snCode = 'A'"),
             QStringLiteral("备注|1|100|199"));

    // A code already held: counted by the record, nothing else changes.
    shop.repo.addSnStockIn(kind, phone, {}, {}, QStringLiteral("100"), 199, {}, 1,
                           {{QStringLiteral("B"), QStringLiteral("120"), {}}});
    QCOMPARE(shop.goods("BG_goodsQRCode", phone), QStringLiteral("A¥B"));
    QCOMPARE(shop.goods("BG_goodsCount", phone), QStringLiteral("2"));
    // The unit price of the goods does follow the entry, from 100 to 120, while the row of code B
    // keeps the price it was first booked with.
    QCOMPARE(shop.goods("BG_goodsSinglePrice", phone), QStringLiteral("120"));
    QCOMPARE(shop.value("select BG_goodsCount || '|' || BG_goodsPrice from statisticsStorage_1 order by BG_bg_id desc"),
             QStringLiteral("1|120"));
    QCOMPARE(shop.value("select BG_purchasePrice from snGoodsInfo_1 where BG_snCode = 'B'"), QStringLiteral("100"));

    // One entry with a code and one blank: the record counts 2, the goods gains one code.
    shop.repo.addSnStockIn(kind, phone, {}, {}, QStringLiteral("100"), 199, {}, 1,
                           {{QStringLiteral("C"), QStringLiteral("90"), {}}, {QStringLiteral(" "), QStringLiteral("90"), {}}});
    // The blank entry leaves no empty piece in the list. The count below is 3, the number of
    // codes, whereas the record of this booking says 2.
    QCOMPARE(shop.goods("BG_goodsQRCode", phone), QStringLiteral("A¥B¥C"));
    QCOMPARE(shop.goods("BG_goodsCount", phone), QStringLiteral("3"));
    QCOMPARE(shop.value("select BG_goodsCount from statisticsStorage_1 order by BG_bg_id desc"), QStringLiteral("2"));
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1"), 3);
    QCOMPARE(shop.goods("BG_averageCostPrice", phone), QStringLiteral("<null>"));

    // Codes are kept trimmed, so the stock out that names them finds their rows.
    shop.repo.addSnStockIn(kind, phone, {}, {QStringLiteral(" D ")}, QStringLiteral("100"), 199, {}, 1);
    QCOMPARE(shop.goods("BG_goodsQRCode", phone), QStringLiteral("A¥B¥C¥D"));
    shop.repo.addStockOutDetailed({}, {}, kind, phone, {}, 0, 0, {QStringLiteral("D")}, {}, 1);
    // Booking D made four rows, so three show that the sale found and deleted the row of D. With
    // the spaces kept, the lookup by "D" would have missed it.
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1"), 3);
}

// Each booking adds a batch row of its own, while the goods row carries the total. The batch id
// has to be unique, since a stock out names the batch by it.
void TestWarehouseRepository::datedStockInAddsOneBatchPerBooking()
{
    Shop shop;
    const QString milk = QStringLiteral("牛奶");
    shop.repo.addFreshStockIn(QStringLiteral("2026.04.01 00:00"), QStringLiteral("食品"), milk, {}, {}, 4, 3, 5, 1,
                              QStringLiteral("111"));
    shop.repo.addFreshStockIn(QStringLiteral("2026.05.01 00:00"), QStringLiteral("食品"), milk, {}, {}, 2, 4, 5, 1,
                              QStringLiteral("222"));
    QCOMPARE(shop.goods("BG_goodsCount", milk), QStringLiteral("6"));
    // The barcode of the first booking stays; the one passed with the second doesn't replace it.
    QCOMPARE(shop.goods("BG_goodsQRCode", milk), QStringLiteral("111"));
    QCOMPARE(shop.goods("BG_isFreshGoodsModel", milk), QStringLiteral("yes"));
    // (4 × 3 + 2 × 4) / 6 = 3.333. A dated goods keeps a moving average across its batches, unlike
    // a specification or serial goods.
    QCOMPARE(shop.goods("BG_averageCostPrice", milk), QStringLiteral("3.333"));
    QCOMPARE(shop.count("select count(distinct BG_freshGoodsId) from freshGoodsStorageList_1"), 2);
    // The id is built from kind, name and the booking time down to the millisecond, with all
    // separators removed from the time.
    QCOMPARE(shop.value("select BG_freshGoodsId from freshGoodsStorageList_1 order by BG_bg_id"),
             QStringLiteral("食品_牛奶_20260305090703045"));

    // Two bookings in the same millisecond, even through two repository objects, get distinct batch ids.
    Shop frozen;
    // This clock stands still, so the time part of both ids is equal. As each repository object
    // makes one booking, a counter kept inside the object would not be enough to keep the ids
    // apart.
    const auto eight = [] { return QDateTime(QDate(2026, 1, 1), QTime(8, 0)); };
    WarehouseRepository first(frozen.database, eight);
    WarehouseRepository second(frozen.database, eight);
    first.addFreshStockIn({}, QStringLiteral("食品"), milk, {}, {}, 1, 1, 1, 1);
    second.addFreshStockIn({}, QStringLiteral("食品"), milk, {}, {}, 1, 1, 1, 1);
    QCOMPARE(frozen.count("select count(distinct BG_freshGoodsId) from freshGoodsStorageList_1"), 2);
}

// Bends the seeded data into awkward shapes and checks what the inventory list derives from it:
// cost, image, visibility in the statistics and batches. Changes made by plain SQL don't touch the
// update time, so the order still follows the bookings.
void TestWarehouseRepository::inventoryCostVisibilityBatchesAndImages()
{
    Shop shop;
    seedShop(shop);
    // The list leaves out 其他 on purpose. A goods of a kind that isn't listed is kept out of the
    // statistics.
    shop.repo.saveGoodsKinds({QStringLiteral("饮料"), QStringLiteral("服装"), QStringLiteral("食品"), QStringLiteral("数码")}, 1);
    // Serial codes with a blank piece, one code without its own row, and a price per code.
    shop.exec("update storage_1 set BG_goodsQRCode = 'A¥ ¥B¥Z', BG_goodsCount = '99' where BG_goodsName = '耳机'");
    shop.exec("update snGoodsInfo_1 set BG_purchasePrice = '80' where BG_snCode = 'B'");
    shop.exec("update storage_1 set BG_averageCostPrice = '' , BG_purchasePrice = '8' where BG_goodsName = '可乐'");
    shop.repo.addStockIn(QStringLiteral("其他"), QStringLiteral("无类"), {}, 1, 2, 1, 1);
    // A stock in of 0 pieces still creates the goods row, which gives a sold-out goods for the
    // visibility check.
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("售罄"), {}, 1, 0, 1, 1);
    shop.exec("insert into freshGoodsStorageList_1 (BG_goodsKind, BG_goodsName, BG_goodsCount, BG_freshGoodsId, BG_expirationTime) "
              "values ('食品', '牛奶', '0', 'empty', '2026.01.01 00:00'), ('食品', '牛奶', '1', 'undated', ''), "
              "('饮料', '牛奶', '7', 'other kind', '2026.02.01 00:00'), ('食品|牛', '奶', '7', 'joined key', '')");
    shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/old.png"), 1);
    shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/new.png"), 1);
    // A blank address is the latest one added, yet the list must show /new.png.
    shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral(" "), 1);

    QHash<QString, WarehouseRecord> byName;
    const QList<WarehouseRecord> records = shop.repo.fetchInventory(1);
    for (const WarehouseRecord& record : records)
        byName.insert(record.goodsName, record);
    QCOMPARE(records.size(), 6);
    QCOMPARE(records.first().goodsName, QStringLiteral("售罄")); // most recently changed first

    // A costs the unit price of 100, B its own 80, and Z, which has no row, falls back to 100. The
    // blank piece is dropped and the stored count of 99 isn't used, so the cost is 280.
    QCOMPARE(byName[QStringLiteral("耳机")].costAmount.value_or(-1), 100 + 80 + 100.0);
    QVERIFY(byName[QStringLiteral("耳机")].isSN);
    // The blank average makes the purchase price of 8 count: 8 × 5 = 40.
    QCOMPARE(byName[QStringLiteral("可乐")].costAmount.value_or(-1), 40.0); // purchase price × count
    QCOMPARE(byName[QStringLiteral("可乐")].imageUrl, QStringLiteral("/new.png"));
    QCOMPARE(byName[QStringLiteral("T恤")].costAmount.value_or(-1), 120.0); // mean purchase price 24 × 5
    QVERIFY(byName[QStringLiteral("T恤")].hasSpecs);
    QCOMPARE(byName[QStringLiteral("售罄")].costAmount.value_or(-1), 0.0);
    // Hidden because its count is 0, although its kind is listed.
    QVERIFY(!byName[QStringLiteral("售罄")].statsVisible);
    // Hidden because its kind isn't listed, although it has stock.
    QVERIFY(!byName[QStringLiteral("无类")].statsVisible);
    QVERIFY(byName[QStringLiteral("可乐")].statsVisible);

    const QList<RecordFreshBatch> batches = byName[QStringLiteral("牛奶")].freshBatches;
    QCOMPARE(batches.size(), 3); // the empty batch is left out, the undated one comes last; same name in
                                 // another kind, or a kind and name that join alike, are other goods
    QVERIFY(byName[QStringLiteral("可乐")].freshBatches.isEmpty());
    QCOMPARE(batches[0].expirationTime, QStringLiteral("2026.04.01 00:00"));
    QCOMPARE(batches[2].expirationTime, QString());
    // From 30 March to 1 April are two days. The -99 stands in for a missing result, so that a
    // batch without an answer can't pass as a match.
    QCOMPARE(batches[0].daysLeft(QDate(2026, 3, 30)).value_or(-99), 2);
    QVERIFY(batches[0].isExpired(QDate(2026, 4, 2)));
    // Without an expiry there is no number of days at all; the result is empty, not 0, which would
    // read as expiring today.
    QVERIFY(!batches[2].daysLeft(QDate(2026, 3, 30)));
}

void TestWarehouseRepository::inventoryOrderFollowsTheTimeIndex()
{
    Shop shop;
    // Equal, empty and null times; a goods without a kind has no image (kind || '_' || name is null).
    shop.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_bg_updateTime) values "
              "('a', 'n1', '2026-03-05 10:00:00.000'), ('a', 'n2', null), ('a', 'n3', '2026-03-05 10:00:00.000'), "
              "(null, 'n4', '2026-03-06 08:00:00.000'), ('a', 'n5', ''), ('a', 'n6', '2026-03-05 10:00:00.000'), "
              "('b', 'n7', '2026-03-04 08:00:00.000')");
    // The first image is a trap: '_n4' is what a null kind would give if it were treated as empty
    // text. In SQL, null joined with text is null, so n4 must not get this image.
    shop.exec("insert into goodsImage_1 (BG_imageName, BG_imageUrl) values ('_n4', '/n4.png'), ('b_n7', '/n7.png')");

    QStringList listed;
    QString images;
    for (const WarehouseRecord& record : shop.repo.fetchInventory(1)) {
        listed << record.goodsName;
        images += record.imageUrl + QLatin1Char('|');
    }
    // Newest first, equal times in row order, then the empty time, then null: what a sort of the table gives.
    QCOMPARE(listed, (QStringList{"n4", "n1", "n3", "n6", "n7", "n5", "n2"}));
    QCOMPARE(images, QStringLiteral("||||/n7.png|||"));

    // The order comes from the index alone: no sort, no goods row read.
    SQLite::Statement plan(shop.db(), "explain query plan " + WarehouseRepository::_inventoryOrderStatement(1));
    QString steps;
    while (plan.executeStep())
        steps += QString::fromStdString(plan.getColumn(3).getString()) + QLatin1Char('\n');
    QVERIFY2(steps.contains(QStringLiteral("USING COVERING INDEX storage_1_update_time"))
                 && !steps.contains(QStringLiteral("TEMP B-TREE")),
             qPrintable(steps));
}

void TestWarehouseRepository::inventoryOfAnOlderGoodsTable()
{
    // A goods table from an older file, without most of today's columns: they read as empty.
    Shop shop;
    {
        // This connection writes the table before the repository is first used, and the inner
        // block closes it again, so the repository meets a finished file that nobody else holds
        // open.
        SQLite::Database file(shop.database.databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        file.exec("CREATE TABLE storage_1 (BG_bg_id integer PRIMARY KEY AUTOINCREMENT, BG_bg_updateTime text, "
                  "BG_goodsKind text, BG_goodsName text, BG_goodsCount text)");
        file.exec("INSERT INTO storage_1 (BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount) "
                  "VALUES ('2026-03-05', '饮料', '可乐', '12')");
    }
    const QList<WarehouseRecord> records = shop.repo.fetchInventory(1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].goodsName, QStringLiteral("可乐"));
    QCOMPARE(records[0].count, 12.0);
    QCOMPARE(records[0].time, QStringLiteral("2026-03-05"));
    // A column the table doesn't have gives a null string.
    QVERIFY(records[0].qrCode.isNull());
    // Neither an average nor a purchase price can be read, so the cost is 0 in spite of a count of
    // 12.
    QCOMPARE(records[0].costAmount.value_or(-1), 0.0);
}

// The kind list is one comma-separated text in the user table. Reading trims and drops blanks,
// saving also drops repeats, and the sync adds kinds that occur on goods but are missing from the
// list.
void TestWarehouseRepository::kindListReadSaveAndSync()
{
    Shop shop;
    shop.exec("insert into userInfo_1 (BG_userInfoKey, BG_goodsKindStr) values ('1005', ' a,,b , a')");
    // The repeated a is still there after reading; only the save below reduces the list to "a,b".
    QCOMPARE(shop.repo.fetchGoodsKindList(1), (QStringList{"a", "b", "a"}));
    shop.repo.saveGoodsKinds(shop.repo.fetchGoodsKindList(1), 1);
    QCOMPARE(shop.value("select BG_goodsKindStr from userInfo_1 where BG_userInfoKey = '1005'"), QStringLiteral("a,b"));
    QVERIFY(shop.database.isDirty());

    shop.repo.addStockIn(QStringLiteral("c"), QStringLiteral("g1"), {}, 1, 1, 1, 1);
    shop.repo.addStockIn(QStringLiteral("a"), QStringLiteral("g2"), {}, 1, 1, 1, 1);
    shop.repo.addStockIn(QStringLiteral(" d "), QStringLiteral("g3"), {}, 1, 1, 1, 1);
    QVERIFY(shop.repo.syncGoodsKindsFromRecords(1));
    // The missing kinds c and d go in front of the saved ones, and " d " is trimmed on the way. b
    // stays although no goods has it.
    QCOMPARE(shop.repo.fetchGoodsKindList(1), (QStringList{"c", "d", "a", "b"}));
    // The result tells whether the list changed. The second run finds nothing to add, which also
    // shows that " d " on the goods is matched with the trimmed d in the list.
    QVERIFY(!shop.repo.syncGoodsKindsFromRecords(1));
    // Unlike the saved list, this one shows the kinds as the goods hold them: untrimmed, without
    // repeats, and without b.
    QCOMPARE(shop.repo.fetchGoodsKinds(), (QStringList{" d ", "a", "c"}));

    // Without the "1005" row, the first non-blank kind text is read, and a save inserts the row.
    Shop other;
    // Warehouse 2 has tables of its own, so the list is read from userInfo_2 and not from the rows
    // of warehouse 1.
    other.exec("insert into userInfo_2 (BG_userInfoKey, BG_goodsKindStr) values ('9', 'x,y')");
    QCOMPARE(other.repo.fetchGoodsKindList(2), (QStringList{"x", "y"}));
    other.repo.saveGoodsKinds({QStringLiteral("z")}, 2);
    QCOMPARE(other.value("select BG_goodsKindStr from userInfo_2 where BG_userInfoKey = '1005'"), QStringLiteral("z"));
}

// The message is what updateProduct returns; an empty result would mean that the edit was saved.
// Each row breaks a single rule, so the message shows which check answered.
void TestWarehouseRepository::updateProductRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no kind") << " " << "可乐" << "" << "请选择商品种类";
    QTest::newRow("no name") << "饮料" << "  " << "" << "请输入商品名称";
    QTest::newRow("slash") << "饮料" << "可/乐" << "" << "商品名称不能包含 /";
    // T恤 belongs to 服装, so a new name is refused even when the pair of kind and name would be
    // free.
    QTest::newRow("name of another kind's goods") << "饮料" << "T恤" << "" << "库中已存在该商品名";
    QTest::newRow("barcode in use") << "饮料" << "可乐" << "690" << "条码已被商品「雪碧」使用";
    // The name stays the same here and just the kind changes, which gets past the check for names
    // in use but meets the goods 零食 / 可乐.
    QTest::newRow("kind change onto an existing key") << "零食" << "可乐" << "" << "该种类下已存在同名商品";
}

void TestWarehouseRepository::updateProductRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, barcode);
    QFETCH(QString, message);
    Shop shop;
    seedShop(shop);
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, 1, 1, 1, 1, false, {}, QStringLiteral("690"));
    // A stock in may create a name that another kind already uses; the edit is stricter than that.
    // This row is the target for the change of kind.
    shop.repo.addStockIn(QStringLiteral("零食"), QStringLiteral("可乐"), {}, 1, 1, 1, 1);
    shop.clearDirty();
    const QString before = shop.snapshot();

    // Starting from the fetched detail keeps everything but the three edited fields as stored, so
    // no other difference can cause the refusal.
    ProductDetail detail = *shop.repo.fetchProductDetail(QStringLiteral("饮料"), QStringLiteral("可乐"), 1);
    detail.goodsKind = kind;
    detail.goodsName = name;
    detail.qrCode = barcode;
    QCOMPARE(shop.repo.updateProduct(detail).value_or(QString()), message);
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
}

// The name and kind of a goods are copied into its batch rows and its image key, so an edit has to
// rewrite those in step. Statistics records are history and are left alone.
void TestWarehouseRepository::updateProductRenamesAndRewritesDependents()
{
    Shop shop;
    seedShop(shop);
    shop.repo.addGoodsImage(QStringLiteral("食品"), QStringLiteral("牛奶"), QStringLiteral("/milk.png"), 1);

    // Changing only the kind is allowed although the name exists (it is this goods).
    ProductDetail milk = *shop.repo.fetchProductDetail(QStringLiteral("食品"), QStringLiteral("牛奶"), 1);
    milk.goodsKind = QStringLiteral("乳品");
    milk.goodsName = QStringLiteral(" 鲜牛奶 ");
    // The count of the goods isn't edited here. It follows from the batches: 3.5 + 2 = 5.5.
    milk.freshBatches[0].count = 3.5;
    milk.tags = {QStringLiteral("冷藏"), QStringLiteral(" ")};
    QVERIFY(!shop.repo.updateProduct(milk));
    QCOMPARE(shop.goods("BG_goodsKind", QStringLiteral("鲜牛奶")), QStringLiteral("乳品"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("鲜牛奶")), QStringLiteral("5.5"));
    // The blank tag is dropped, so no trailing separator is stored.
    QCOMPARE(shop.goods("BG_goodsTag", QStringLiteral("鲜牛奶")), QStringLiteral("冷藏"));
    // A flag or a list the edit left alone keeps its stored form, null included.
    QCOMPARE(shop.goods("BG_isWeightSalesModel", QStringLiteral("鲜牛奶")), QString());
    QCOMPARE(shop.goods("BG_goodsParamsArr", QStringLiteral("鲜牛奶")), QStringLiteral("<null>"));
    QCOMPARE(shop.count("select count(*) from freshGoodsStorageList_1 where BG_goodsName = '鲜牛奶' and BG_goodsKind = '乳品'"), 2);
    QCOMPARE(shop.value("select BG_goodsCount from freshGoodsStorageList_1 order by BG_bg_id"), QStringLiteral("3.5"));
    // Images are found by the key kind_name. Had it kept the old key, the goods would have lost
    // its picture through the rename.
    QCOMPARE(shop.value("select BG_imageName from goodsImage_1"), QStringLiteral("乳品_鲜牛奶"));
    // Records keep the old names.
    QCOMPARE(shop.count("select count(*) from statisticsStorage_1 where BG_goodsName = '牛奶'"), 2);

    // A serial goods loses the serial rows of codes it no longer lists.
    ProductDetail phone = *shop.repo.fetchProductDetail(QStringLiteral("数码"), QStringLiteral("耳机"), 1);
    // Index 1 is code B. Removing it has to shorten the code list, lower the count to 2 and delete
    // the row of B.
    phone.snItems.removeAt(1);
    QVERIFY(!shop.repo.updateProduct(phone));
    QCOMPARE(shop.goods("BG_goodsQRCode", QStringLiteral("耳机")), QStringLiteral("A¥C"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("耳机")), QStringLiteral("2"));
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1"), 2);
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1 where BG_snCode = 'B'"), 0);
}

void TestWarehouseRepository::productDetailPerGoodsType()
{
    Shop shop;
    seedShop(shop);
    shop.exec("update snGoodsInfo_1 set BG_goodsTag = '样机', BG_purchasePrice = '' where BG_snCode = 'B'");
    shop.exec("update snGoodsInfo_1 set BG_purchasePrice = '95' where BG_snCode = 'C'");

    // An unknown goods gives an empty optional. The tests below dereference the result without
    // asking, which holds because seedShop has created these goods.
    QVERIFY(!shop.repo.fetchProductDetail(QStringLiteral("饮料"), QStringLiteral("没有"), 1));
    const ProductDetail cola = *shop.repo.fetchProductDetail(QStringLiteral("饮料"), QStringLiteral("可乐"), 1);
    QCOMPARE(cola.count, 5.0);
    QCOMPARE(cola.averageCostPrice, 10.0);
    QVERIFY(!cola.isSN() && !cola.isSpec() && !cola.isFresh);

    const ProductDetail shirt = *shop.repo.fetchProductDetail(QStringLiteral("服装"), QStringLiteral("T恤"), 1);
    QCOMPARE(specSummary(shirt.specs), QStringLiteral("红 · L=3,蓝 · M=2"));

    const ProductDetail milk = *shop.repo.fetchProductDetail(QStringLiteral("食品"), QStringLiteral("牛奶"), 1);
    QCOMPARE(milk.freshBatches.size(), 2);
    QCOMPARE(milk.count, 6.0);

    const ProductDetail phone = *shop.repo.fetchProductDetail(QStringLiteral("数码"), QStringLiteral("耳机"), 1);
    QCOMPARE(phone.snCodes(), (QStringList{"A", "B", "C"}));
    QCOMPARE(phone.snItems[1].goodsTag, QStringLiteral("样机"));
    QCOMPARE(phone.snItems[1].purchasePrice, QStringLiteral("100")); // blank row price: the goods' unit price
    QCOMPARE(phone.snItems[2].purchasePrice, QStringLiteral("95"));
    QCOMPARE(phone.count, 3.0);
    // The column that holds an ordinary goods' barcode holds the codes of a serial goods, so the
    // detail shows them as snItems and leaves the barcode empty instead of offering "A¥B¥C" for
    // editing.
    QVERIFY(phone.qrCode.isEmpty());
}

void TestWarehouseRepository::imagesAddListAndRemove()
{
    Shop shop;
    for (int i = 0; i < 14; ++i)
        shop.repo.addGoodsImage(QStringLiteral("k"), QStringLiteral("n"), QStringLiteral("/%1.png").arg(i), 1);
    const QList<GoodsImageItem> images = shop.repo.fetchGoodsImages(QStringLiteral("k"), QStringLiteral("n"));
    // Fourteen images were added and twelve are listed. The newest come first, so it is the oldest
    // two that drop out.
    QCOMPARE(images.size(), 12);
    QCOMPARE(images.first().imageUrl, QStringLiteral("/13.png"));
    shop.repo.removeGoodsImage(QStringLiteral("k"), QStringLiteral("n"), QStringLiteral("/13.png"));
    QCOMPARE(shop.repo.fetchGoodsImages(QStringLiteral("k"), QStringLiteral("n")).first().imageUrl, QStringLiteral("/12.png"));
    // The column is an empty text; a null would have been returned as "<null>".
    QCOMPARE(shop.value("select BG_imageData from goodsImage_1"), QString());
}

// Each row asks for something the seeded stock can't give. The quantity stays 0 in the rows with
// picks, because there the picks decide how much is taken; without picks a detailed stock out of 0
// is itself refused.
void TestWarehouseRepository::stockOutRefusalsWriteNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("specPicks"); // "colour|size|count"
    QTest::addColumn<QStringList>("batchPicks"); // "index|count" (index into the goods' batches, -1 unknown id)
    QTest::addColumn<QString>("message");

    const QStringList none;
    QTest::newRow("unknown goods") << "饮料" << "雪碧" << false << 1.0 << none << none << none << "未找到库存商品：饮料 / 雪碧";
    QTest::newRow("unknown goods, detailed") << "饮料" << "雪碧" << true << 1.0 << none << none << none << "未找到库存商品：饮料 / 雪碧";
    QTest::newRow("more than in stock") << "饮料" << "可乐" << false << 5.5 << none << none << none << "库存不足：当前 5，需要 5.50";
    QTest::newRow("detailed zero") << "饮料" << "可乐" << true << 0.0 << none << none << none << "出库数量必须大于 0";
    QTest::newRow("detailed more than stock") << "饮料" << "可乐" << true << 6.0 << none << none << none << "库存不足：当前 5，需要 6";
    QTest::newRow("spec unknown") << "服装" << "T恤" << true << 0.0 << none << QStringList{"绿|S|1"} << none << "规格库存不足：绿 · S";
    QTest::newRow("spec default label") << "服装" << "T恤" << true << 0.0 << none << QStringList{"||1"} << none << "规格库存不足：默认规格";
    QTest::newRow("spec too little") << "服装" << "T恤" << true << 0.0 << none << QStringList{"红|L|4"} << none << "规格库存不足：红 · L";
    // Each pick alone fits the stock of 2, but together they ask for 3. The check has to add up
    // repeated picks before it compares.
    QTest::newRow("spec repeated beyond stock") << "服装" << "T恤" << true << 0.0 << none << QStringList{"蓝|M|2", "蓝|M|1"} << none
                                                << "规格库存不足：蓝 · M";
    // The picks add up to 2, which is positive and in stock, so checking the total alone would let
    // the negative one through.
    QTest::newRow("spec negative pick") << "服装" << "T恤" << true << 0.0 << none << QStringList{"红|L|3", "蓝|M|-1"} << none
                                        << "出库数量必须大于 0";
    QTest::newRow("batch too small") << "食品" << "牛奶" << true << 0.0 << none << none << QStringList{"1|3"} << "批次库存不足";
    // 3 + 2 = 5 is less than the 6 in stock but more than the 4 of this batch, so the limit is the
    // batch and not the goods.
    QTest::newRow("batch picked twice beyond it") << "食品" << "牛奶" << true << 0.0 << none << none << QStringList{"0|3", "0|2"}
                                                  << "批次库存不足";
    QTest::newRow("batch unknown") << "食品" << "牛奶" << true << 0.0 << none << none << QStringList{"-1|1"} << "批次不存在：nope";
    QTest::newRow("serial not held") << "数码" << "耳机" << true << 0.0 << QStringList{"A", "X"} << none << none << "序列号不在库存中：X";
    QTest::newRow("serial twice") << "数码" << "耳机" << true << 0.0 << QStringList{"A", "A"} << none << none << "序列号重复：A";
    // D isn't held either, yet the message is about the count: the number of codes is compared
    // with the stock before the codes are looked up.
    QTest::newRow("serial more than count") << "数码" << "耳机" << true << 0.0 << QStringList{"A", "B", "C", "D"} << none << none
                                            << "库存不足：当前 3，需要 4";
}

void TestWarehouseRepository::stockOutRefusalsWriteNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, detailed);
    QFETCH(double, quantity);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, specPicks);
    QFETCH(QStringList, batchPicks);
    QFETCH(QString, message);

    Shop shop;
    seedShop(shop);
    // Batch ids contain the booking time, so they are fetched here and the rows name a batch by
    // its index.
    const ProductDetail milk = *shop.repo.fetchProductDetail(QStringLiteral("食品"), QStringLiteral("牛奶"), 1);
    QList<SpecItem> specs;
    for (const QString& pick : specPicks) {
        // split keeps empty parts, so "||1" yields three of them: no colour, no size and a count
        // of 1.
        const QStringList p = pick.split(QLatin1Char('|'));
        specs.append({p[0], p[1], p[2].toDouble(), {}, {}, {}, {}, {}});
    }
    QList<FreshBatch> batches;
    for (const QString& pick : batchPicks) {
        const QStringList p = pick.split(QLatin1Char('|'));
        const int index = p[0].toInt();
        batches.append({index < 0 ? QStringLiteral("nope") : milk.freshBatches[index].freshGoodsId, p[1].toDouble(), {}, {}});
    }
    // Taken after all preparations and just before the attempt, so any difference later comes from
    // the refused operation.
    const QString before = shop.snapshot();
    try {
        if (detailed)
            shop.repo.addStockOutDetailed({}, batches, kind, name, {}, quantity, 10, codes, specs, 1);
        else
            shop.repo.addStockOut({}, kind, name, 1, quantity, 10);
        // Reached when nothing was thrown, which would mean that a stock out beyond the stock had
        // gone through.
        QFAIL("the stock out was booked");
    } catch (const WarehouseStateError& error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(shop.snapshot(), before);
    // Rolling the rows back isn't enough; a dirty flag set by a refused booking would announce a
    // change that never took place.
    QVERIFY(!shop.database.isDirty());
}

void TestWarehouseRepository::plainStockOut()
{
    Shop shop;
    seedShop(shop);
    const QString cola = QStringLiteral("可乐");
    shop.repo.addStockOut(QStringLiteral("张三"), QStringLiteral("饮料"), cola, 1, 2, 18, QStringLiteral("零售"));
    QCOMPARE(shop.goods("BG_goodsCount", cola), QStringLiteral("3"));
    // The amount covers the whole sale, so the unit price is 18 / 2 = 9 and replaces the 15 of the
    // stock in.
    QCOMPARE(shop.goods("BG_salePrice", cola), QStringLiteral("9"));
    QVERIFY(shop.database.isDirty());
    // The old purchase price in the record is the average cost of 10 at the time of sale. The two
    // empty fields are empty texts, while the earnings are null.
    QCOMPARE(shop.value("select BG_goodsCount || '|' || BG_goodsOldPurchasePrice || '|' || BG_goodsPrice || '|' || "
                        "BG_customerName || '|' || BG_goodsMark || '|' || BG_isAllot || '|' || BG_goodsQRCode || '|' || "
                        "coalesce(BG_goodsEarnings, 'null') from exwarehouse_1"),
             QStringLiteral("2|10|18|张三|零售|||null"));

    // Amount 0 keeps the sale price; quantity 0 is booked and changes nothing else.
    shop.repo.addStockOut({}, QStringLiteral("饮料"), cola, 1, 3, 0);
    QCOMPARE(shop.goods("BG_goodsCount", cola), QStringLiteral("0"));
    QCOMPARE(shop.goods("BG_salePrice", cola), QStringLiteral("9"));
    // The plain stock out accepts a quantity of 0 and still writes a record, unlike the detailed
    // one. Since there is no unit price for 0 pieces, the amount of 5 has nothing to be divided
    // by.
    shop.repo.addStockOut({}, QStringLiteral("饮料"), cola, 1, 0, 5);
    QCOMPARE(shop.goods("BG_goodsCount", cola), QStringLiteral("0"));
    QCOMPARE(shop.count("select count(*) from exwarehouse_1"), 3);

    // A goods without any cost text records "0".
    shop.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount, BG_sortNum) values ('k', '无价', '2', '0')");
    shop.repo.addStockOut({}, QStringLiteral("k"), QStringLiteral("无价"), 1, 1, 0);
    QCOMPARE(shop.value("select BG_goodsOldPurchasePrice from exwarehouse_1 order by BG_bg_id desc"), QStringLiteral("0"));

    // The quantity is rounded before it is compared: 0.1 × 3 takes a stock of 0.3.
    shop.repo.addStockIn(QStringLiteral("k"), QStringLiteral("散装"), {}, 1, 0.3, 1, 2, true);
    // As doubles, 0.1 * 3 is slightly more than 0.3. Compared without rounding, this sale would be
    // refused for lack of stock.
    shop.repo.addStockOut({}, QStringLiteral("k"), QStringLiteral("散装"), 1, 0.1 * 3, 0);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("散装")), QStringLiteral("0"));
    QCOMPARE(shop.value("select BG_goodsCount from exwarehouse_1 order by BG_bg_id desc"), QStringLiteral("0.30"));
}

void TestWarehouseRepository::detailedStockOutBySerialSpecificationAndBatch()
{
    Shop shop;
    seedShop(shop);
    // Serial: A and B of A, B, C.
    shop.repo.addStockOutDetailed({}, {}, QStringLiteral("数码"), QStringLiteral("耳机"), {}, 0, 398, {"A", " B"}, {}, 1);
    QCOMPARE(shop.goods("BG_goodsQRCode", QStringLiteral("耳机")), QStringLiteral("C"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("耳机")), QStringLiteral("1"));
    QCOMPARE(shop.goods("BG_salePrice", QStringLiteral("耳机")), QStringLiteral("199"));
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1"), 1);
    // The record lists the codes that were sold, in the same ¥ form the goods uses.
    QCOMPARE(shop.value("select BG_goodsCount || '|' || BG_goodsQRCode || '|' || BG_goodsOldPurchasePrice from exwarehouse_1"),
             QStringLiteral("2|A¥B|100"));

    // Specification: a pick down to 0 keeps the specification.
    shop.repo.addStockOutDetailed({}, {}, QStringLiteral("服装"), QStringLiteral("T恤"), {}, 0, 0, {},
                                  {{QStringLiteral("蓝"), QStringLiteral("M"), 2, {}, {}, {}, {}, {}},
                                   {QStringLiteral("红"), QStringLiteral("L"), 1.5, {}, {}, {}, {}, {}}},
                                  1);
    // 蓝 comes first in the picks, but the list keeps its stored order. Keeping the entry at 0
    // leaves it there for a later restock to add to.
    QCOMPARE(specSummary(SpecParams::parse(shop.goods("BG_goodsParamsArr", QStringLiteral("T恤")))),
             QStringLiteral("红 · L=1.5,蓝 · M=0"));
    // 5 - 1.5 - 2 = 1.5. The goods count uses two decimals, whereas the specification text writes
    // the same number as 1.5.
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("T恤")), QStringLiteral("1.50"));

    // Batches: 1.5 of 4 leaves 2.50; the whole second batch goes.
    const ProductDetail milk = *shop.repo.fetchProductDetail(QStringLiteral("食品"), QStringLiteral("牛奶"), 1);
    shop.repo.addStockOutDetailed(QStringLiteral("李四"), {{milk.freshBatches[0].freshGoodsId, 1.5, {}, {}},
                                                          {milk.freshBatches[1].freshGoodsId, 2, {}, {}}},
                                  QStringLiteral("食品"), QStringLiteral("牛奶"), QStringLiteral("临期"), 0, 17.5, {}, {}, 1);
    // The batch that was taken whole loses its row, in contrast to a specification, which stays at
    // 0.
    QCOMPARE(shop.count("select count(*) from freshGoodsStorageList_1"), 1);
    QCOMPARE(shop.value("select BG_goodsCount from freshGoodsStorageList_1"), QStringLiteral("2.50"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("牛奶")), QStringLiteral("2.50"));
    // 17.5 / (1.5 + 2) = 5, the same price as before.
    QCOMPARE(shop.goods("BG_salePrice", QStringLiteral("牛奶")), QStringLiteral("5"));
    QCOMPARE(shop.value("select BG_goodsCount || '|' || BG_goodsPrice || '|' || BG_customerName || '|' || BG_goodsMark "
                        "from exwarehouse_1 order by BG_bg_id desc"),
             QStringLiteral("3.50|17.50|李四|临期"));

    // No list: the given quantity.
    shop.repo.addStockOutDetailed({}, {}, QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 4, 0, {}, {}, 1);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("可乐")), QStringLiteral("1"));
}

void TestWarehouseRepository::stockOutUsesTheLowestSortNumberRow()
{
    Shop shop;
    // Three rows with the same kind and name don't arise from the bookings in these tests, so
    // plain SQL creates them.
    shop.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount, BG_sortNum) values "
              "('k', 'n', '5', '2'), ('k', 'n', '5', '10'), ('k', 'n', '5', '3')");
    shop.repo.addStockOut({}, QStringLiteral("k"), QStringLiteral("n"), 1, 1, 0);
    // Sort numbers compare as text: "10" comes first.
    QCOMPARE(shop.value("select group_concat(BG_goodsCount, ',') from (select BG_goodsCount from storage_1 order by BG_bg_id)"),
             QStringLiteral("5,4,5"));
}

// The count and breakdown columns give the state of warehouse 1 after the operation. In rows with
// a refusal they repeat the seeded state, since nothing may have changed. An operation that names
// no batch, specification or code is booked only if the parts to change can be worked out without
// guessing.
void TestWarehouseRepository::everyOperationKeepsTheCountTheSumOfItsBreakdown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("breakdown");
    QTest::addColumn<QString>("refusal");

    const QString shirt = QStringLiteral("红 · L=3,蓝 · M=2");
    // Stock out by quantity alone (cashier, bundles, the dialog without picks).
    QTest::newRow("ordinary, out") << "饮料" << "可乐" << "out" << 1.0 << "4" << "" << "";
    // The April batch gives its 4 and disappears, then the May batch gives 1 of its 2.
    QTest::newRow("dated, out: earliest expiry first") << "食品" << "牛奶" << "out" << 5.0 << "1" << "1" << "";
    QTest::newRow("dated, out without picks") << "食品" << "牛奶" << "detailedOut" << 1.0 << "5" << "3,2" << "";
    // With a single specification there is no doubt which one is meant, so the quantity is taken
    // from it.
    QTest::newRow("one specification, out") << "服装" << "袜子" << "out" << 1.0 << "3" << "白 · 均码=3" << "";
    // 红 or 蓝 could both give the piece, so the operation asks for a choice instead of picking one.
    QTest::newRow("several specifications, out") << "服装" << "T恤" << "out" << 1.0 << "5" << shirt
                                                 << "请选择出库的规格：服装 / T恤";
    QTest::newRow("serial, out") << "数码" << "耳机" << "out" << 1.0 << "3" << "A,B,C" << "请选择出库的序列号：数码 / 耳机";
    // Ordinary stock in of goods of another type (a pre-stock order books this way).
    QTest::newRow("dated, in: a batch without expiry") << "食品" << "牛奶" << "in" << 2.0 << "8" << "4,2,2" << "";
    QTest::newRow("one specification, in") << "服装" << "袜子" << "in" << 1.0 << "5" << "白 · 均码=5" << "";
    QTest::newRow("several specifications, in") << "服装" << "T恤" << "in" << 1.0 << "5" << shirt
                                                << "请选择入库的规格：服装 / T恤";
    QTest::newRow("serial, in") << "数码" << "耳机" << "in" << 1.0 << "3" << "A,B,C" << "请录入入库的序列号：数码 / 耳机";
    // Stock taking: the quantity is the one counted.
    QTest::newRow("dated, counted less") << "食品" << "牛奶" << "counted" << 3.0 << "3" << "1,2" << "";
    // The surplus of 2 has no known expiry and becomes a batch without one.
    QTest::newRow("dated, counted more") << "食品" << "牛奶" << "counted" << 8.0 << "8" << "4,2,2" << "";
    QTest::newRow("one specification, counted") << "服装" << "袜子" << "counted" << 6.0 << "6" << "白 · 均码=6" << "";
    QTest::newRow("several specifications, counted") << "服装" << "T恤" << "counted" << 4.0 << "5" << shirt
                                                     << "规格商品请在商品编辑中按规格盘点：服装 / T恤";
    QTest::newRow("serial, counted") << "数码" << "耳机" << "counted" << 2.0 << "3" << "A,B,C"
                                     << "序列号商品请在商品编辑中按序列号盘点：数码 / 耳机";
    // Transfer to warehouse 2.
    QTest::newRow("one specification, transfer") << "服装" << "袜子" << "transfer" << 1.0 << "3" << "白 · 均码=3" << "";
    QTest::newRow("several specifications, transfer") << "服装" << "T恤" << "transfer" << 1.0 << "5" << shirt
                                                      << "请选择调拨的规格：服装 / T恤";
    // A goods booked as another type than it has.
    QTest::newRow("ordinary becomes dated") << "饮料" << "可乐" << "freshIn" << 2.0 << "7" << "2,5" << "";
    // The existing 5 pieces are kept as 默认规格, so that the list adds up to 6.
    QTest::newRow("ordinary becomes specification") << "饮料" << "可乐" << "specIn" << 1.0 << "6" << "默认规格=5,C=1" << "";
    // The 5 pieces in stock have no codes and none can be made up for them, so this change of type
    // is refused where the two above go through.
    QTest::newRow("ordinary with stock, serial in") << "饮料" << "可乐" << "snIn" << 1.0 << "5" << ""
                                                    << "已有库存的普通商品不能按序列号入库：饮料 / 可乐";
    QTest::newRow("dated, specification in") << "食品" << "牛奶" << "specIn" << 1.0 << "6" << "4,2"
                                             << "批次商品不能按规格入库：食品 / 牛奶";
    QTest::newRow("specification, batch in") << "服装" << "T恤" << "freshIn" << 1.0 << "5" << shirt
                                             << "规格商品不能按批次入库：服装 / T恤";
    QTest::newRow("serial, batch in") << "数码" << "耳机" << "freshIn" << 1.0 << "3" << "A,B,C"
                                      << "序列号商品不能按批次入库：数码 / 耳机";
}

void TestWarehouseRepository::everyOperationKeepsTheCountTheSumOfItsBreakdown()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, operation);
    QFETCH(double, quantity);
    QFETCH(QString, count);
    QFETCH(QString, breakdown);
    QFETCH(QString, refusal);

    Shop shop;
    seedShop(shop);
    // Adds a goods with exactly one specification, which seedShop lacks. Its 4 pieces are the base
    // of the 袜子 rows.
    shop.repo.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("袜子"), {}, specEntries({{"白", "均码", 4, "5"}}), {},
                             9, 1);
    shop.clearDirty();
    const QString before = shop.snapshot();

    QString refused;
    try {
        if (operation == u"out") {
            shop.repo.addStockOut({}, kind, name, 1, quantity, quantity * 10);
        } else if (operation == u"detailedOut") {
            shop.repo.addStockOutDetailed({}, {}, kind, name, {}, quantity, quantity * 10, {}, {}, 1);
        } else if (operation == u"in") {
            shop.repo.addStockIn(kind, name, {}, 1, quantity, 3, 5);
        } else if (operation == u"counted") {
            // The whole list is submitted again with one changed item, as a stock taking covers
            // all goods at once. The untouched items must not alter anything.
            QList<StockTakingItem> items = shop.extension.fetchStockTakingItems().items;
            for (StockTakingItem& item : items) {
                if (item.goodsKind == kind && item.goodsName == name)
                    item.countedQuantity = quantity;
            }
            shop.extension.submitStockTaking(items);
        } else if (operation == u"transfer") {
            // transferStock returns its refusal as a message, while the other operations throw.
            // Both end up in the same variable.
            refused = shop.extension.transferStock(kind, name, quantity, 1, 2).value_or(QString());
        } else if (operation == u"freshIn") {
            // This expiry lies before both seeded ones, so a batch accepted here would be listed
            // first.
            shop.repo.addFreshStockIn(QStringLiteral("2026.03.20 00:00"), kind, name, {}, {}, quantity, 3, 5, 1);
        } else if (operation == u"specIn") {
            shop.repo.addSpecStockIn(kind, name, {}, specEntries({{"C", "", quantity, "3"}}), {}, 5, 1);
        } else if (operation == u"snIn") {
            shop.repo.addSnStockIn(kind, name, {}, {QStringLiteral("Z")}, QStringLiteral("3"), 5, {}, 1);
        }
    } catch (const WarehouseStateError& error) {
        refused = error.message();
    }
    QCOMPARE(refused, refusal);
    // Runs for refused operations before the common checks below, which then confirm that count
    // and parts still agree.
    if (!refusal.isEmpty()) {
        QCOMPARE(shop.snapshot(), before);
        QVERIFY(!shop.database.isDirty());
    }

    // The QVERIFY2 and QCOMPARE macros leave the lambda when they fail, not the test around it.
    // That is why currentTestFailed is asked after the first call.
    const auto check = [&](const char* when) {
        const Breakdown held = breakdownOf(shop, kind, name);
        // Counts have at most three decimals in these tests, so half a thousandth lets through the
        // noise of the addition but no real difference.
        QVERIFY2(qAbs(held.count - held.sum) < 0.0005,
                 qPrintable(QStringLiteral("%1: count %2, breakdown %3").arg(QLatin1String(when)).arg(held.count).arg(held.sum)));
        QCOMPARE(held.count, count.toDouble()); // a transfer writes its own number form
        QCOMPARE(held.text, breakdown);
    };
    check("after the operation");
    if (QTest::currentTestFailed())
        return;

    // An edit of the remark alone moves no stock.
    ProductDetail detail = *shop.repo.fetchProductDetail(kind, name, 1);
    QCOMPARE(detail.count, count.toDouble());
    detail.mark = QStringLiteral("只改备注");
    QCOMPARE(shop.repo.updateProduct(detail), std::nullopt);
    check("after the edit");
}

void TestWarehouseRepository::specificationMovesWithATransfer()
{
    Shop shop;
    seedShop(shop);
    const QString kind = QStringLiteral("服装");
    const QString socks = QStringLiteral("袜子");
    shop.repo.addSpecStockIn(kind, socks, {}, specEntries({{"白", "均码", 4, "5"}}), {}, 9, 1);
    shop.repo.addSpecStockIn(kind, socks, {}, specEntries({{"黑", "均码", 2, "5"}}), {}, 9, 1);
    // Sells out 黑 but leaves it in the list with a count of 0. The goods then has two
    // specifications, of which one has stock, and that is enough to decide what a transfer moves.
    shop.repo.addStockOutDetailed({}, {}, kind, socks, {}, 0, 0, {}, {{QStringLiteral("黑"), QStringLiteral("均码"), 2, {}, {}, {}, {}, {}}}, 1);

    // Only 白 holds stock: it moves, and the target gets that specification alone.
    QCOMPARE(shop.extension.transferStock(kind, socks, 1, 1, 2), std::nullopt);
    QCOMPARE(breakdownOf(shop, kind, socks, 1).text, QStringLiteral("白 · 均码=3,黑 · 均码=0"));
    const Breakdown target = breakdownOf(shop, kind, socks, 2);
    QCOMPARE(target.text, QStringLiteral("白 · 均码=1"));
    QCOMPARE(target.count, 1.0);

    // A second transfer adds to the target's specification.
    QCOMPARE(shop.extension.transferStock(kind, socks, 2, 1, 2), std::nullopt);
    QCOMPARE(breakdownOf(shop, kind, socks, 2).text, QStringLiteral("白 · 均码=3"));
    QCOMPARE(breakdownOf(shop, kind, socks, 2).count, 3.0);
    // 4 pieces less the transfers of 1 and 2 leave 1 here, and 3 have arrived in the other
    // warehouse.
    QCOMPARE(breakdownOf(shop, kind, socks, 1).count, 1.0);
}

void TestWarehouseRepository::foreignCountIsShownAndKeptUntilTheBreakdownIsEdited()
{
    // Another edition sold by plain count: the counts no longer match the breakdowns.
    Shop shop;
    seedShop(shop);
    const QString milk = QStringLiteral("牛奶");
    const QString phone = QStringLiteral("耳机");
    // The batches still add up to 6, so 4 pieces of the count have no batch behind them.
    shop.exec("update storage_1 set BG_goodsCount = '10' where BG_goodsName = '牛奶'");
    // The opposite case: three codes are listed but the count says 1.
    shop.exec("update storage_1 set BG_goodsCount = '1' where BG_goodsName = '耳机'");
    const QString before = shop.snapshot();

    ProductDetail milkDetail = *shop.repo.fetchProductDetail(QStringLiteral("食品"), milk, 1);
    ProductDetail phoneDetail = *shop.repo.fetchProductDetail(QStringLiteral("数码"), phone, 1);
    QCOMPARE(milkDetail.count, 10.0);
    QCOMPARE(phoneDetail.count, 1.0);
    QCOMPARE(shop.snapshot(), before); // reading rewrites nothing

    milkDetail.mark = QStringLiteral("备注");
    phoneDetail.mark = QStringLiteral("备注");
    // The remark is the only change, so the stored counts must survive. Recomputing them on each
    // save would silently replace 10 by 6 and 1 by 3.
    QCOMPARE(shop.repo.updateProduct(milkDetail), std::nullopt);
    QCOMPARE(shop.repo.updateProduct(phoneDetail), std::nullopt);
    QCOMPARE(shop.goods("BG_goodsCount", milk), QStringLiteral("10"));
    QCOMPARE(shop.goods("BG_goodsCount", phone), QStringLiteral("1"));

    // Stock the batches do not account for goes first.
    shop.repo.addStockOut({}, QStringLiteral("食品"), milk, 1, 7, 0);
    QCOMPARE(shop.goods("BG_goodsCount", milk), QStringLiteral("3"));
    QCOMPARE(breakdownOf(shop, QStringLiteral("食品"), milk).text, QStringLiteral("1,2"));

    // Editing the breakdown sets the count from it.
    phoneDetail.snItems.removeLast();
    QCOMPARE(shop.repo.updateProduct(phoneDetail), std::nullopt);
    QCOMPARE(shop.goods("BG_goodsCount", phone), QStringLiteral("2"));
    shop.exec("update storage_1 set BG_goodsCount = '10' where BG_goodsName = '牛奶'");
    milkDetail = *shop.repo.fetchProductDetail(QStringLiteral("食品"), milk, 1);
    // The batches were 1 and 2 after the sale. With the first set to 4 they add up to 6, which
    // replaces the count of 10.
    milkDetail.freshBatches[0].count = 4;
    QCOMPARE(shop.repo.updateProduct(milkDetail), std::nullopt);
    QCOMPARE(shop.goods("BG_goodsCount", milk), QStringLiteral("6"));
}

void TestWarehouseRepository::serialEditLeavesTheSameNameOfAnotherKindAlone()
{
    Shop shop;
    seedShop(shop);
    // The codes are given twice, as a list and as entries that carry price and note. They are
    // booked once each, as the two rows counted at the end show.
    shop.repo.addSnStockIn(QStringLiteral("配件"), QStringLiteral("耳机"), {}, {QStringLiteral("X1"), QStringLiteral("X2")},
                           QStringLiteral("50"), 80, {}, 1, {{QStringLiteral("X1"), QStringLiteral("50"), QStringLiteral("蓝色")},
                                                             {QStringLiteral("X2"), QStringLiteral("55"), {}}});
    ProductDetail phone = *shop.repo.fetchProductDetail(QStringLiteral("数码"), QStringLiteral("耳机"), 1);
    phone.snItems.removeFirst();
    QCOMPARE(shop.repo.updateProduct(phone), std::nullopt);
    // Deleting rows by name alone would also remove the codes of 配件, since none of them is in the
    // edited list. The kind has to be part of the condition.
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1 where BG_goodsKind = '数码'"), 2);
    QCOMPARE(shop.value("select BG_goodsTag || '|' || BG_purchasePrice from snGoodsInfo_1 where BG_snCode = 'X1'"),
             QStringLiteral("蓝色|50"));
    QCOMPARE(shop.count("select count(*) from snGoodsInfo_1 where BG_goodsKind = '配件'"), 2);
}

void TestWarehouseRepository::serialStockInWithoutPriceStaysSerial()
{
    Shop shop;
    seedShop(shop);
    // A blank unit price would read back as an ordinary goods.
    shop.repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手表"), {}, {QStringLiteral("W1")}, QString(), 300, {}, 1);
    QCOMPARE(shop.goods("BG_goodsSinglePrice", QStringLiteral("手表")), QStringLiteral("0"));
    QVERIFY(shop.repo.fetchProductDetail(QStringLiteral("数码"), QStringLiteral("手表"), 1)->isSN());
    // An existing serial goods keeps its unit price.
    shop.repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("耳机"), {}, {QStringLiteral("D")}, QStringLiteral(" "), 199,
                           {}, 1);
    // For a goods that already has a unit price, a missing one means no change; writing "0" would
    // lose the 100.
    QCOMPARE(shop.goods("BG_goodsSinglePrice", QStringLiteral("耳机")), QStringLiteral("100"));
    QCOMPARE(shop.goods("BG_goodsQRCode", QStringLiteral("耳机")), QStringLiteral("A¥B¥C¥D"));
}

void TestWarehouseRepository::decimalChoiceIsKeptForEveryGoodsType()
{
    Shop shop;
    // One input is reused for three bookings and changed in between, so fields set for an earlier
    // one, such as the expiry time, are still filled in for the later ones.
    StockInInput input;
    input.goodsKind = QStringLiteral("散货");
    input.allowDecimal = true;
    input.count = 2.5;
    input.purchasePrice = 4;
    input.goodsType = GoodsType::date;
    input.goodsName = QStringLiteral("樱桃");
    input.expirationTime = QStringLiteral("2026.03.20 00:00");
    shop.repo.addStockInFull(input, 1);
    input.goodsType = GoodsType::spec;
    input.goodsName = QStringLiteral("布料");
    input.specEntries = specEntries({{"红", "", 1.25, "8"}});
    shop.repo.addStockInFull(input, 1);
    input.allowDecimal = false;
    input.goodsName = QStringLiteral("纽扣");
    shop.repo.addStockInFull(input, 1);
    QCOMPARE(shop.goods("BG_isWeightSalesModel", QStringLiteral("樱桃")), QStringLiteral("yes"));
    QCOMPARE(shop.goods("BG_isWeightSalesModel", QStringLiteral("布料")), QStringLiteral("yes"));
    // Without the choice the flag is an empty text and not null. The fractional count of 1.25 is
    // booked all the same.
    QCOMPARE(shop.goods("BG_isWeightSalesModel", QStringLiteral("纽扣")), QString());
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("樱桃")), QStringLiteral("2.50"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("布料")), QStringLiteral("1.25"));
}

void TestWarehouseRepository::textsSurviveTheRoundTrip()
{
    Shop shop;
    // A lone surrogate in a specification is written as \u escape, not as "?".
    const QString colour = QStringLiteral("红") + QChar(0xD83D) + QStringLiteral("X");
    const QString text = SpecParams::encode({{colour, QStringLiteral("L"), 1, {}, {}, {}, {}, {}}});
    // The literal stands for two backslashes, because the inner JSON text is itself escaped once
    // more inside the outer string.
    QVERIFY2(text.contains(QStringLiteral("\\\\ud83d")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1Char('?')));
    QCOMPARE(SpecParams::parse(text).value(0).color, colour);
    // The same text now goes through the database and back, not just through the encoder and the
    // parser.
    shop.repo.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {}, {{colour, QStringLiteral("L"), 2, {}, {}}},
                             {}, 5, 1);
    QCOMPARE(shop.repo.fetchProductDetail(QStringLiteral("服装"), QStringLiteral("衬衫"), 1)->specs.value(0).color, colour);

    // A name pasted with a byte order mark keeps it, so the listed name finds its row.
    const QString pasted = QChar(0xFEFF) + QStringLiteral("可乐");
    shop.repo.addStockIn(QStringLiteral("饮料"), pasted, {}, 1, 3, 2, 4);
    const QList<WarehouseRecord> listed = shop.repo.fetchInventory(1);
    // Searches by kind, as comparing the name is the very point of the test. 饮料 occurs once in
    // this shop.
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [](const WarehouseRecord& record) { return record.goodsKind == u"饮料"; });
    QVERIFY(found != listed.end());
    QCOMPARE(found->goodsName, pasted);
    // Uses the name exactly as listed. If the mark were lost on reading, no row would match and
    // the stock out would be refused.
    shop.repo.addStockOut({}, found->goodsKind, found->goodsName, 1, 1, 4);
    QCOMPARE(shop.goods("BG_goodsCount", pasted), QStringLiteral("2"));
}

// The trigger column is pasted into a create trigger statement, and the number selects the
// operation in the switch of the test. The table of each trigger is chosen so that other tables
// have already been written when it fires.
void TestWarehouseRepository::failureHalfWayLeavesDatabaseAsBefore_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("operation");
    // A trigger makes a late statement of each operation fail after earlier ones ran.
    QTest::newRow("stock out: record insert fails") << "before insert on exwarehouse_1" << 0;
    QTest::newRow("stock in: goods update fails after the record") << "before update on storage_1" << 1;
    QTest::newRow("detailed batch stock out: goods update fails after batch writes") << "before update on storage_1" << 2;
    QTest::newRow("serial stock in: serial row insert fails") << "before insert on snGoodsInfo_1" << 3;
    QTest::newRow("product update: image rename fails") << "before update on goodsImage_1" << 4;
}

void TestWarehouseRepository::failureHalfWayLeavesDatabaseAsBefore()
{
    QFETCH(QString, trigger);
    QFETCH(int, operation);
    Shop shop;
    seedShop(shop);
    // The trigger fires per affected row, so the rename of 可乐 fails on the image table only if
    // there is an image to rename.
    shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/c.png"), 1);
    shop.clearDirty();
    // raise(abort) undoes the statement that failed but keeps earlier changes of an open
    // transaction. The snapshot therefore matches only if the repository itself rolls the rest
    // back.
    shop.exec(("create trigger fail_half_way " + trigger + " begin select raise(abort, 'disk full'); end").toStdString());
    const ProductDetail milk = *shop.repo.fetchProductDetail(QStringLiteral("食品"), QStringLiteral("牛奶"), 1);
    const QString before = shop.snapshot();

    try {
        switch (operation) {
        case 0: shop.repo.addStockOut({}, QStringLiteral("饮料"), QStringLiteral("可乐"), 1, 1, 9); break;
        case 1: shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 1, 9, 9); break;
        case 2:
            // Takes the whole batch of 4, so the batch row has already been dealt with when the
            // update of the goods row fails.
            shop.repo.addStockOutDetailed({}, {{milk.freshBatches[0].freshGoodsId, 4, {}, {}}}, QStringLiteral("食品"),
                                          QStringLiteral("牛奶"), {}, 0, 0, {}, {}, 1);
            break;
        case 3: shop.repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("耳机"), {}, {"Q"}, QStringLiteral("1"), 1, {}, 1); break;
        case 4: {
            ProductDetail cola = *shop.repo.fetchProductDetail(QStringLiteral("饮料"), QStringLiteral("可乐"), 1);
            cola.goodsName = QStringLiteral("可口可乐");
            shop.repo.updateProduct(cola);
            break;
        }
        }
        QFAIL("the failing statement did not stop the operation");
    } catch (const SQLite::Exception& error) {
        QVERIFY2(QByteArray(error.what()).contains("disk full"), error.what());
    }
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
    // The connection is usable afterwards, outside any transaction.
    shop.exec("drop trigger fail_half_way");
    // A transaction left open by the failure would get in the way of this booking. It also shows
    // that the failed attempt took nothing: 5 - 1 = 4.
    shop.repo.addStockOut({}, QStringLiteral("饮料"), QStringLiteral("可乐"), 1, 1, 9);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("可乐")), QStringLiteral("4"));
}

void TestWarehouseRepository::warehouseNumberOutsideRangeIsRefused()
{
    Shop shop;
    // 11 lies above the accepted range and 0, in the stock in below, under it. The number becomes
    // part of the table names, so it has to be checked before any SQL is built from it, for
    // reading as well as for writing.
    QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, shop.repo.fetchInventory(11));
    QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, shop.repo.addStockIn(QStringLiteral("k"), QStringLiteral("n"), {}, 0, 1, 1, 1));
    QVERIFY(!shop.database.isDirty());
}

// Provides a main function with a core application, so the tests run without a display. The moc
// file has to be included here because the class with Q_OBJECT is defined in a .cpp file and not
// in a header.
QTEST_GUILESS_MAIN(TestWarehouseRepository)
#include "tst_warehouse_repository.moc"
