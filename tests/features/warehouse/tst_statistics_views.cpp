/*
 * Checks the logic behind the statistics views without any QML: the record, inventory and picker
 * models, the donut geometry, and the panel controller over a temporary database. The model and
 * geometry tests feed hand-made records or numbers straight in and compare texts, rows and
 * signals. The controller tests go through a Shop, which books stock at chosen times, loads the
 * dashboard, hands it to the panel and then reads back which records are shown. Bookings must come
 * before the dashboard load, and the dashboard must be set on the panel before its filters are
 * used. Reloads are asynchronous, so results are read after the loading flag drops or through a
 * retrying compare.
 */
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/dashboard/models/donut_geometry.h"
#include "features/warehouse/controllers/operation_panel_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/inventory_group_model.h"
#include "features/warehouse/models/item_picker_model.h"
#include "features/warehouse/models/statistics_record_model.h"
#include "support/api_test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <numbers>

using TestSupport::await;

namespace {

// The kind is fixed and the time has a default, so a test spells out just the fields it is about.
// The id is left at its default; tests that depend on identity set it themselves.
WarehouseRecord record(const QString& name, double count, double price, const QString& party = {},
                       const QString& mark = {}, const QString& time = QStringLiteral("2026.03.05 10:00"))
{
    WarehouseRecord r;
    r.goodsKind = QStringLiteral("饮料");
    r.goodsName = name;
    r.count = count;
    r.price = price;
    r.party = party;
    r.mark = mark;
    r.time = time;
    return r;
}

// The label/value rows of a detail as "label=value" (Chinese), in order.
QStringList rowsOf(const QVariantMap& detail)
{
    QStringList rows;
    for (const QVariant& row : detail.value(QStringLiteral("rows")).toList()) {
        const QVariantMap map = row.toMap();
        rows << map.value(QStringLiteral("zh")).toString() + QLatin1Char('=') + map.value(QStringLiteral("value")).toString();
    }
    return rows;
}

// A shop's database with its read pool, as the application hands them to the dashboard.
struct Shop {
    // Members are destroyed in reverse order, so this order matters: the panel and dashboard go
    // first, then the handle built from the database and pool, then those two, and the directory
    // holding their files last.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    DashboardController dashboard;
    OperationPanelController panel;

    Shop()
    {
        dashboard.setProperty("database", QVariant::fromValue(&handle));
        // A short typing pause keeps the keyword test quick while still going through the delayed
        // reload.
        panel.setSearchDelay(20);
    }
    // The body runs before the members are destroyed, so reads still in progress finish while the
    // objects they use exist.
    ~Shop() { readPool.waitForDone(); }

    // A stock in or stock out stored at a given time.
    void book(bool out, const QString& kind, const QString& name, const QString& party, const QString& when,
              double count = 1, double amount = 10)
    {
        // The repository takes its time from this callable, so the record is stamped with the
        // given minute instead of the present.
        WarehouseRepository repository(database, [when] {
            return QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm"));
        });
        // The amount covers the whole booking. A stock out takes it as it is, whereas a stock in
        // wants unit figures: 10 pieces for 30 are booked at 3 each. The count must therefore not
        // be 0 for a stock in.
        if (out)
            repository.addStockOut(party, kind, name, 1, count, amount);
        else
            repository.addStockIn(kind, name, party, 1, count, amount / count, amount / count);
    }
    // The list keeps the order of the rows, so comparing it checks the sorting as well as the
    // filter.
    QStringList shownParties()
    {
        QStringList parties;
        for (const WarehouseRecord& r : panel.records()->records())
            parties << r.party;
        return parties;
    }
};

} // namespace

class TestStatisticsViews : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a method with the one of the same name ending in _data and runs it once for
    // each row added there.
    void recordRowsAndTotals_data();
    void recordRowsAndTotals();
    void nextPageIsInsertedNotReset();
    void detailRows_data();
    void detailRows();
    void inventoryStatisticsFigures();
    void batchStatus_data();
    void batchStatus();
    void pickerActsOnShownItems();
    void donutArcsAndTaps_data();
    void donutArcsAndTaps();
    void timeLabel_data();
    void timeLabel();
    void filtersReachTheQuery();
    void loadMoreAppendsTheNextPage();
    void choosingKindsKeepsOnlyTheirGoods();
};

void TestStatisticsViews::recordRowsAndTotals_data()
{
    QTest::addColumn<QList<double>>("counts");
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<QString>("sums");
    QTest::addColumn<QString>("firstUnitPrice");
    // The first record's unit price is its amount divided by its count, 10 / 2 = 5.00. A whole sum
    // is written without decimals and a broken one with two, hence 5 next to 15.50.
    QTest::newRow("whole quantities") << QList<double>{2, 3} << QList<double>{10, 5.5} << "数量合计: 5   金额合计: 15.50"
                                      << "5.00";
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3, and the text must still read
    // 0.30.
    QTest::newRow("fractional quantities") << QList<double>{0.1, 0.2} << QList<double>{0.1, 0.2}
                                           << "数量合计: 0.30   金额合计: 0.30" << "1.00";
    // Dividing 8 by a count of 0 would give infinity, so the unit price falls back to 0.00 while
    // the amount still counts in the sum, 8 + 4 = 12.
    QTest::newRow("count 0 gives unit price 0.00") << QList<double>{0, 4} << QList<double>{8, 4}
                                                   << "数量合计: 4   金额合计: 12" << "0.00";
}

void TestStatisticsViews::recordRowsAndTotals()
{
    QFETCH(QList<double>, counts);
    QFETCH(QList<double>, prices);
    QList<WarehouseRecord> records;
    for (qsizetype i = 0; i < counts.size(); ++i)
        records << record(QStringLiteral("g%1").arg(i), counts.at(i), prices.at(i));
    StatisticsRecordModel model;
    // The tester watches the model's signals and indexes from here on and fails the test if a
    // change breaks the rules of QAbstractItemModel.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecords(records, true);
    QCOMPARE(model.totalsText(), QStringLiteral("当前筛选 %1 条出库记录").arg(counts.size()));
    QTEST(model.sumsText(), "sums");
    QTEST(model.index(0).data(StatisticsRecordModel::UnitPriceRole).toString(), "firstUnitPrice");
    // The same records with the other direction must still change the wording, so the model can't
    // skip the update because the rows are equal.
    model.setRecords(records, false);
    QVERIFY(model.totalsText().endsWith(QStringLiteral("入库记录")));
}

void TestStatisticsViews::nextPageIsInsertedNotReset()
{
    QList<WarehouseRecord> page;
    for (int i = 0; i < 3; ++i) {
        page << record(QStringLiteral("g%1").arg(i), 1, 2, QStringLiteral("张三"));
        // Distinct ids, 100 down to 98, let the longer list below be recognised as the same rows
        // with one more behind them.
        page.last().id = 100 - i;
    }
    StatisticsRecordModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecords(page, true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    // The new list begins with the old one unchanged. Such an extension must arrive as an
    // insertion, because a reset would make an attached view rebuild its rows and lose its place.
    QList<WarehouseRecord> more = page;
    more << record(QStringLiteral("g3"), 2, 6);
    more.last().id = 50;
    model.setRecords(more, true);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 1);
    // Argument 1 of rowsInserted is the first new row, here 3, right after rows 0 to 2.
    QCOMPARE(inserts.first().at(1).toInt(), 3);
    // The sums cover old and new rows together: 3 × 1 + 2 = 5 pieces and 3 × 2 + 6 = 12.
    QCOMPARE(model.sumsText(), QStringLiteral("数量合计: 5   金额合计: 12"));
    // Another list (a reload) replaces the rows.
    model.setRecords({record(QStringLiteral("x"), 1, 1)}, true);
    // The single new record does not continue the old rows, so this time a reset is right.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    // The line under the name: the party, else the mark, then the time; the time alone.
    QCOMPARE(StatisticsRecordModel::lineOf(record({}, 1, 1, QStringLiteral("张三"), QStringLiteral("m"))),
             QStringLiteral("张三  2026.03.05 10:00"));
    // A party made only of spaces counts as none, so the mark takes its place.
    QCOMPARE(StatisticsRecordModel::lineOf(record({}, 1, 1, QStringLiteral(" "), QStringLiteral("[盘出]"))),
             QStringLiteral("[盘出]  2026.03.05 10:00"));
    QCOMPARE(StatisticsRecordModel::lineOf(record({}, 1, 1)), QStringLiteral("2026.03.05 10:00"));
}

void TestStatisticsViews::detailRows_data()
{
    QTest::addColumn<WarehouseRecord>("input");
    QTest::addColumn<bool>("stockOut");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("countLine");

    // The spaces around the party are there to show that the displayed row trims them, while the
    // data for the printer keeps them.
    WarehouseRecord sale = record(QStringLiteral("可乐"), 2, 7, QStringLiteral(" 李四 "), QStringLiteral("促销"));
    sale.salePrice = 3.5;
    sale.qrCode = QStringLiteral("690");
    sale.firstUnit = QStringLiteral("瓶");
    QTest::newRow("stock out with sale price")
        << sale << true
        << QStringList{"商品种类=饮料", "商品名称=可乐", "数量=2瓶", "出库金额=¥7.00", "售价=¥3.50", "客户=李四",
                       "商品码=690", "备注=促销", "操作人=管理员", "时间=2026.03.05 10:00"}
        << "2瓶  ·  ¥7.00";

    // With both flags set, the type row names the dated type alone, but the weighed flag still
    // decides the unit: kg is used and no unit of the goods' own is needed.
    WarehouseRecord dated = record(QStringLiteral("牛奶"), 1.5, 9);
    dated.isFresh = true;
    dated.isWeighed = true;
    dated.expirationTime = QStringLiteral("2027.01.01");
    dated.batchNum = QStringLiteral(" B7 ");
    QTest::newRow("stock in, dated and weighed: blank party is -, first type wins")
        << dated << false
        << QStringList{"商品种类=饮料", "商品名称=牛奶", "数量=1.50kg", "入库金额=¥9.00", "供应商=-", "商品类型=保质期商品",
                       "到期时间=2027.01.01", "批次号=B7", "操作人=管理员", "时间=2026.03.05 10:00"}
        << "1.50kg  ·  ¥9.00";
}

void TestStatisticsViews::detailRows()
{
    QFETCH(WarehouseRecord, input);
    QFETCH(bool, stockOut);
    // The currency sign and weight unit are passed in, so the expected texts don't depend on any
    // stored settings.
    const QVariantMap detail = StatisticsRecordModel::detailOf(input, stockOut, QStringLiteral("¥"), QStringLiteral("kg"));
    QTEST(rowsOf(detail), "rows");
    QTEST(detail.value(QStringLiteral("countLine")).toString(), "countLine");
    QCOMPARE(detail.value(QStringLiteral("title")).toString(), input.goodsKind + QLatin1Char('-') + input.goodsName);
    // What the receipt printer reads: the raw figures and the unit shown.
    const QVariantMap print = detail.value(QStringLiteral("print")).toMap();
    QCOMPARE(print.value(QStringLiteral("goodsName")).toString(), input.goodsName);
    QCOMPARE(print.value(QStringLiteral("count")).toDouble(), input.count);
    QCOMPARE(print.value(QStringLiteral("price")).toDouble(), input.price);
    QCOMPARE(print.value(QStringLiteral("unit")).toString(), input.isWeighed ? QStringLiteral("kg") : input.firstUnit);
    // Compared with the untrimmed input on purpose: trimming belongs to the displayed rows and not
    // to this map.
    QCOMPARE(print.value(QStringLiteral("party")).toString(), input.party);
}

void TestStatisticsViews::inventoryStatisticsFigures()
{
    QList<WarehouseRecord> goods;
    WarehouseRecord a = record(QStringLiteral("a"), 2, 3);     // no stored cost: 2 × 3
    WarehouseRecord b = record(QStringLiteral("b"), 1.5, 10);
    b.costAmount = 4.25;                                      // stored cost wins
    WarehouseRecord c = record(QStringLiteral("c"), 1, 1);
    c.goodsKind = QStringLiteral(" 饮料");                     // a leading space is another kind
    WarehouseRecord hidden = record(QStringLiteral("h"), 9, 9);
    // None of its 9 pieces may turn up in a row, a group or the grand total.
    hidden.statsVisible = false;
    WarehouseRecord dated = record(QStringLiteral("d"), 3, 2);
    dated.goodsKind = QStringLiteral("乳品");
    // The batch counts, 1 and 2, add up to the 3 in stock. Against the fixed day of 1 March 2026
    // the first has expired and the second has not.
    dated.freshBatches = {{1, QStringLiteral("2026.01.01"), QStringLiteral("2026.02.01")},
                          {2, QStringLiteral("2026.01.02"), QStringLiteral("2026.09.01")}};
    goods << a << b << c << hidden << dated;

    InventoryGroupModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fixed day keeps the expired counts and day differences the same whenever the test runs.
    model.setToday(QDate(2026, 3, 1));
    model.setMode(InventoryGroupModel::Mode::statistics);
    model.setInventory(goods);
    QStringList shown;
    // Headers and goods are flattened into one list of strings, so a single comparison covers
    // order, grouping and figures.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (index.data(InventoryGroupModel::IsHeaderRole).toBool())
            shown << QStringLiteral("[%1|%2|%3|%4]")
                         .arg(index.data(InventoryGroupModel::TitleRole).toString())
                         .arg(index.data(InventoryGroupModel::HeaderCountRole).toInt())
                         .arg(index.data(InventoryGroupModel::SumsTextRole).toString())
                         .arg(index.data(InventoryGroupModel::HeightRole).toDouble());
        else
            shown << index.data(InventoryGroupModel::NameRole).toString() + QLatin1Char(':')
                    + index.data(InventoryGroupModel::CountTextRole).toString() + QLatin1Char(':')
                    + index.data(InventoryGroupModel::StockValueRole).toString();
    }
    // The untitled header is the grand total: 2 + 1.5 + 1 + 3 = 7.50 pieces and 6 + 4.25 + 1 + 6 =
    // 17.25. The kind with the leading space forms its own group and sorts first, since kinds are
    // not trimmed before grouping.
    QCOMPARE(shown, (QStringList{
                        "[|4|总数量: 7.50   总成本: 17.25|44]",
                        "[ 饮料|1|数量合计: 1  成本合计: 1|36]", "c:1:1.00",
                        "[乳品|1|数量合计: 3  成本合计: 6|36]", "d:3:6.00",
                        "[饮料|2|数量合计: 3.50  成本合计: 10.25|36]", "a:2:6.00", "b:1.50:4.25"}));
    // The dated goods' batch summary: two batches, one expired, the nearest first.
    const QModelIndex d = model.index(4);
    // Row 4 is the dated goods: the grand total is row 0, the first group takes rows 1 and 2, and
    // row 3 is the header above it.
    QCOMPARE(d.data(InventoryGroupModel::BatchCountRole).toInt(), 2);
    QCOMPARE(d.data(InventoryGroupModel::ExpiredBatchesRole).toInt(), 1);
    QCOMPARE(d.data(InventoryGroupModel::NearestExpiryRole).toString(), QStringLiteral("2026.02.01"));
    QCOMPARE(d.data(InventoryGroupModel::HeightRole).toDouble(), 113.0);
    const QVariantList batches = model.batchesAt(4);
    QCOMPARE(batches.size(), 2);
    // From 1 February to 1 March 2026 is 28 days, as that February has no leap day.
    QCOMPARE(batches.at(0).toMap().value(QStringLiteral("status")).toString(), QStringLiteral("已过期28天"));
    QCOMPARE(batches.at(1).toMap().value(QStringLiteral("count")).toString(), QStringLiteral("2"));
}

void TestStatisticsViews::batchStatus_data()
{
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("status");
    // An empty or unreadable date gives an empty status instead of an error or a made-up day
    // count.
    QTest::newRow("none") << "" << "";
    QTest::newRow("unreadable") << "soon" << "";
    // The rows also cover the accepted spellings: dots, dashes followed by a time, and slashes
    // without leading zeros. Counted from 1 March 2026, 27 February is 2 days ago and 11 March is
    // 10 days ahead.
    QTest::newRow("expired") << "2026.02.27" << "已过期2天";
    // The time of day is ignored, so goods expiring at 08:00 are due today and not yet expired.
    QTest::newRow("today") << "2026-03-01 08:00" << "今天到期";
    QTest::newRow("later") << "2026/3/11" << "10天后过期";
}

void TestStatisticsViews::batchStatus()
{
    QFETCH(QString, expiry);
    RecordFreshBatch batch {1, {}, expiry};
    QTEST(InventoryGroupModel::batchStatus(batch, QDate(2026, 3, 1)), "status");
}

void TestStatisticsViews::pickerActsOnShownItems()
{
    ItemPickerModel picker;
    QAbstractItemModelTester tester(&picker, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The second list is the earlier choice. One of its entries is not on offer, yet it is kept
    // and counted, so opening the picker never silently drops it.
    picker.reset({QStringLiteral("Cola"), QStringLiteral("可乐"), QStringLiteral("雪碧"), QStringLiteral("cola zero")},
                 {QStringLiteral("雪碧"), QStringLiteral("gone")});
    QCOMPARE(picker.chosenCount(), 2);
    // Outer spaces and letter case don't matter to the search, so this finds two of the four
    // items.
    picker.setSearchText(QStringLiteral("  COLA "));
    QCOMPARE(picker.rowCount(), 2);
    picker.chooseShown();
    // Only the rows shown join; the hidden choice and the unlisted one stay.
    QCOMPARE(picker.chosen(), (QStringList{"Cola", "雪碧", "cola zero", "gone"}));
    // Row numbers refer to the filtered list, so row 0 is the first match and gets unchosen here.
    picker.toggle(0);
    picker.setSearchText({});
    QCOMPARE(picker.rowCount(), 4);
    // With the search emptied all four offered items are shown and cleared, which leaves just the
    // entry that isn't on offer.
    picker.clearShown();
    QCOMPARE(picker.chosen(), QStringList{"gone"});
}

void TestStatisticsViews::donutArcsAndTaps_data()
{
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<QPointF>("tap");
    QTest::addColumn<int>("selected");
    // A square of side 100: r = 50, the hole closer than 18.
    QTest::newRow("three o'clock: a quarter round, first of two halves") << QList<double>{1, 1} << QPointF(90, 50) << 0;
    QTest::newRow("nine o'clock: second half") << QList<double>{1, 1} << QPointF(10, 50) << 1;
    QTest::newRow("just right of the top: first") << QList<double>{1, 1} << QPointF(52, 5) << 0;
    // Only 10 from the centre, so it is within the hole and selects nothing.
    QTest::newRow("in the hole") << QList<double>{1, 1} << QPointF(60, 50) << -1;
    // About 69 from the centre, beyond the radius of 50 though still inside the square.
    QTest::newRow("outside the ring") << QList<double>{1, 1} << QPointF(99, 99) << -1;
    // The first segment ends at three o'clock, a quarter of the way round, and the bottom lies at
    // half, so the second one is hit.
    QTest::newRow("a quarter then the rest: bottom is the rest") << QList<double>{1, 3} << QPointF(50, 95) << 1;
    QTest::newRow("a single product anywhere on the ring") << QList<double>{5} << QPointF(20, 80) << 0;
    QTest::newRow("nothing sold") << QList<double>{0, 0} << QPointF(90, 50) << -1;
}

void TestStatisticsViews::donutArcsAndTaps()
{
    QFETCH(QList<double>, totals);
    QFETCH(QPointF, tap);
    QTEST(DonutGeometry::indexAt(tap.x(), tap.y(), 100, totals), "selected");
    const QList<DonutGeometry::Arc> arcs = DonutGeometry::arcs(totals);
    double sum = 0;
    for (double total : totals)
        sum += total;
    // With nothing sold there is no whole to divide by, so no arcs are made and a share reads 0%.
    if (!(sum > 0)) {
        QVERIFY(arcs.isEmpty());
        QCOMPARE(DonutGeometry::shareText(0, totals), QStringLiteral("0%"));
        return;
    }
    QCOMPARE(arcs.size(), totals.size());
    // An angle of -π/2 is the top of the circle, and the added 0.01 is half of the gap between
    // neighbouring arcs.
    QCOMPARE(arcs.first().start, -std::numbers::pi / 2 + 0.01);
    // Each arc leaves 0.02 of its segment; together they go round once.
    double swept = 0;
    for (const DonutGeometry::Arc& arc : arcs)
        swept += arc.sweep + 0.02;
    // The sweeps are sums of rounded floating point numbers, so they are compared approximately
    // and not for exact equality.
    QVERIFY(qFuzzyCompare(swept, 2 * std::numbers::pi));
    if (totals.size() == 1)
        QCOMPARE(DonutGeometry::shareText(totals.first(), totals), QStringLiteral("100.0%"));
}

void TestStatisticsViews::timeLabel_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::newRow("none") << QDate() << QDate() << "时间" << "Time";
    QTest::newRow("a whole year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << "2024年" << "2024";
    // The short month form appears only if the range runs from the first to the last day, which is
    // the 29th in 2024. The next row stops at the 28th and is therefore written out as a range.
    QTest::newRow("a leap February") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << "2024-02" << "2024-02";
    QTest::newRow("February short by a day") << QDate(2024, 2, 1) << QDate(2024, 2, 28)
                                             << "2024-02-01 ~ 2024-02-28" << "2024-02-01 ~ 2024-02-28";
    QTest::newRow("from only") << QDate(2024, 3, 5) << QDate() << "≥ 2024-03-05" << "≥ 2024-03-05";
    QTest::newRow("to only") << QDate() << QDate(2024, 3, 5) << "≤ 2024-03-05" << "≤ 2024-03-05";
}

void TestStatisticsViews::timeLabel()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // An invalid QDate stands for an open end in the table and becomes an empty optional, the form
    // timeLabel() takes.
    const auto optional = [](const QDate& d) { return d.isValid() ? std::optional<QDate>(d) : std::nullopt; };
    QTEST(OperationPanelController::timeLabel(optional(from), optional(to), true), "zh");
    QTEST(OperationPanelController::timeLabel(optional(from), optional(to), false), "en");
}

void TestStatisticsViews::filtersReachTheQuery()
{
    Shop shop;
    // Goods are stocked before they are sold, and the bookings run forward in time. The sale times
    // sit on the edges of the ranges used below: the last minute of February, the last minute of 5
    // March and the first minute of 6 March.
    shop.book(false, QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("甲供应"), QStringLiteral("2026-02-27 09:00"), 10, 30);
    shop.book(false, QStringLiteral("零食"), QStringLiteral("薯片"), QStringLiteral("乙供应"), QStringLiteral("2026-02-27 09:00"), 10, 30);
    shop.book(true, QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("张三"), QStringLiteral("2026-02-28 23:59"));
    shop.book(true, QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("李四"), QStringLiteral("2026-03-05 23:59"));
    shop.book(true, QStringLiteral("零食"), QStringLiteral("薯片"), QStringLiteral("王五"), QStringLiteral("2026-03-06 00:00"));
    await(shop.dashboard.load(1, 7));
    // Kinds that stock in left out of the kind list join it on the load; their goods count in statistics at once.
    QVERIFY(std::all_of(shop.dashboard.inventory().cbegin(), shop.dashboard.inventory().cend(),
                        [](const WarehouseRecord& goods) { return goods.statsVisible; }));
    shop.panel.setClock([] { return QDate(2026, 3, 10); });
    shop.panel.setDashboard(&shop.dashboard);
    shop.panel.setSection(QStringLiteral("statistics"));
    QSignalSpy state(&shop.panel, &OperationPanelController::recordsStateChanged);

    shop.panel.setStatisticsTab(QStringLiteral("stockOut"));
    QTRY_VERIFY(!shop.panel.recordsLoading());
    // Records are listed newest first, whereas the options below have an order of their own and
    // hold only customers on this tab, no suppliers.
    QCOMPARE(shop.shownParties(), (QStringList{"王五", "李四", "张三"}));
    QCOMPARE(shop.panel.partyOptions(), (QStringList{"张三", "李四", "王五"}));

    // A month: records stored on its last day at 23:59 belong to it.
    shop.panel.chooseMonth(2026, 2);
    // The label changes at once, before the reload has finished; only the rows need waiting for.
    QCOMPARE(shop.panel.timeLabelZh(), QStringLiteral("2026-02"));
    QTRY_VERIFY(!shop.panel.recordsLoading());
    QCOMPARE(shop.shownParties(), QStringList{"张三"});

    // The end date covers its whole day: 23:59 on the 5th is inside and 00:00 on the 6th is out.
    shop.panel.setDates(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-05"));
    QTRY_VERIFY(!shop.panel.recordsLoading());
    QCOMPARE(shop.shownParties(), QStringList{"李四"});

    shop.panel.clearDates();
    // The order in which parties are chosen has no effect on the rows, which stay newest first.
    shop.panel.setChosenParties({QStringLiteral("王五"), QStringLiteral("张三")});
    QTRY_VERIFY(!shop.panel.recordsLoading());
    QCOMPARE(shop.shownParties(), (QStringList{"王五", "张三"}));
    QVERIFY(shop.panel.hasAnyFilter());

    // The picker hands its choice to the same filter.
    shop.panel.clearFilters();
    shop.panel.openPicker(QStringLiteral("kinds"));
    shop.panel.picker()->setSearchText(QStringLiteral("零"));
    shop.panel.picker()->chooseShown();
    shop.panel.applyPicker();
    // applyPicker() sets the filter at once and the matching records follow with the reload.
    QCOMPARE(shop.panel.chosenKinds(), QStringList{"零食"});
    QTRY_VERIFY(!shop.panel.recordsLoading());
    QCOMPARE(shop.shownParties(), QStringList{"王五"});

    // Typing reloads once it pauses; the keyword reaches the query.
    shop.panel.clearFilters();
    shop.panel.setSearchText(QStringLiteral("李"));
    // During the typing pause no load has begun, so the loading flag could already be false with
    // the old rows still shown. Retrying on the rows themselves avoids reading them too early.
    QTRY_COMPARE(shop.shownParties(), QStringList{"李四"});
    // The stock-in tab starts clean and shows suppliers.
    shop.panel.setStatisticsTab(QStringLiteral("stockIn"));
    QCOMPARE(shop.panel.searchText(), QString());
    QVERIFY(!shop.panel.hasAnyFilter());
    // Both stock ins carry the same minute, and the one booked later comes first.
    QTRY_COMPARE(shop.shownParties(), (QStringList{"乙供应", "甲供应"}));
    QVERIFY(shop.panel.records()->totalsText().endsWith(QStringLiteral("入库记录")));
}

void TestStatisticsViews::loadMoreAppendsTheNextPage()
{
    Shop shop;
    // A stock of 500 is more than enough for the 130 single sales that follow.
    shop.book(false, QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("甲"), QStringLiteral("2026-01-01 08:00"), 500, 500);
    // 130 stock outs, several in the same minute: the pages must neither repeat nor skip one.
    for (int i = 0; i < 130; ++i)
        shop.book(true, QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("c%1").arg(i),
                  QStringLiteral("2026-02-01 10:%1").arg(i / 4, 2, 10, QLatin1Char('0')));
    await(shop.dashboard.load(1, 7));
    shop.panel.setDashboard(&shop.dashboard);
    shop.panel.setSection(QStringLiteral("statistics"));
    shop.panel.setStatisticsTab(QStringLiteral("stockOut"));
    QTRY_VERIFY(!shop.panel.recordsLoading());
    // The first page stops at 100 records. With the newest first that is sales 129 down to 30, and
    // sale 29 shares the minute 10:07 with sale 30, so the page boundary falls inside one minute
    // and time alone could not separate the pages.
    QCOMPARE(shop.panel.records()->count(), 100);
    QVERIFY(shop.panel.hasMore());
    // Attached after the first page is in, so it counts only insertions made by loadMore().
    QSignalSpy inserted(shop.panel.records(), &QAbstractItemModel::rowsInserted);
    // A fast read may already be done here (a finished future resumes at once);
    // either way the second press adds nothing: the page is loading, or the last.
    shop.panel.loadMore();
    shop.panel.loadMore();
    QTRY_VERIFY(!shop.panel.loadingMore());
    // Two presses, one insertion: the page must not be fetched or added twice.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(shop.panel.records()->count(), 130);
    QVERIFY(!shop.panel.hasMore());
    // std::unique removes only neighbouring duplicates, so the names are sorted first. 130
    // different customers in 130 rows mean that no sale was repeated and none skipped.
    QStringList parties = shop.shownParties();
    std::sort(parties.begin(), parties.end());
    parties.erase(std::unique(parties.begin(), parties.end()), parties.end());
    QCOMPARE(parties.size(), 130);
    shop.panel.loadMore(); // nothing more
    QVERIFY(!shop.panel.loadingMore());
}

void TestStatisticsViews::choosingKindsKeepsOnlyTheirGoods()
{
    Shop shop;
    shop.book(false, QStringLiteral("饮料"), QStringLiteral("可乐"), {}, QStringLiteral("2026-01-01 08:00"));
    // Stored with spaces around the name, which the options below show trimmed.
    shop.book(false, QStringLiteral("饮料"), QStringLiteral(" 雪碧 "), {}, QStringLiteral("2026-01-01 08:00"));
    shop.book(false, QStringLiteral("零食"), QStringLiteral("薯片"), {}, QStringLiteral("2026-01-01 08:00"));
    await(shop.dashboard.load(1, 7));
    shop.panel.setDashboard(&shop.dashboard);
    shop.panel.setSection(QStringLiteral("statistics"));
    shop.panel.setStatisticsTab(QStringLiteral("stockIn"));
    QCOMPARE(shop.panel.goodsOptions(), (QStringList{"可乐", "薯片", "雪碧"}));
    // The goods are chosen before the kind on purpose, so that the kind filter finds a choice it
    // has to narrow.
    shop.panel.setChosenGoods({QStringLiteral("可乐"), QStringLiteral("薯片")});
    shop.panel.setChosenKinds({QStringLiteral("饮料")});
    QCOMPARE(shop.panel.goodsOptions(), (QStringList{"可乐", "雪碧"}));
    // The snack was dropped from the choice because its kind is no longer selected. Kept, it would
    // be a filter the options no longer show.
    QCOMPARE(shop.panel.chosenGoods(), QStringList{"可乐"});
    QTRY_VERIFY(!shop.panel.recordsLoading());
    // Both drinks are of the chosen kind, but only one is among the chosen goods, so the two
    // filters together leave a single record.
    QCOMPARE(shop.panel.records()->count(), 1);
}

QTEST_MAIN(TestStatisticsViews)
#include "tst_statistics_views.moc"
