#include "database/local_database.h"
#include "database/schema.h"
#include "features/warehouse/data/earnings.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

namespace {

// Stock-out rows numbered from `first`, each stored a minute earlier than the
// one before, so "newest first" is the order of their numbers.
void insertNumberedStockOuts(SQLite::Database& db, int first, int count)
{
    SQLite::Statement insert(db, "insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsCount) "
                                 "values ('k', ?, ?, '1')");
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        insert.reset();
        insert.bind(1, QStringLiteral("r%1").arg(first + i).toStdString());
        insert.bind(2, start.addSecs(-60 * (first + i)).toString(QStringLiteral("yyyy.MM.dd HH:mm")).toStdString());
        insert.exec();
    }
}

void makeArchive(const QString& path, int first, int count)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(createTableStatement(TableFamily::exwarehouse, 1));
    db.exec("BEGIN");
    insertNumberedStockOuts(db, first, count);
    db.exec("COMMIT");
}

QStringList names(const QList<WarehouseRecord>& records)
{
    QStringList result;
    for (const WarehouseRecord& record : records)
        result << record.goodsName;
    return result;
}

QStringList numbered(int first, int last)
{
    QStringList result;
    for (int i = first; i <= last; ++i)
        result << QStringLiteral("r%1").arg(i);
    return result;
}

} // namespace

class TestWarehouseStatistics : public QObject {
    Q_OBJECT

private slots:
    void pagesRunOnIntoTheArchives_data();
    void pagesRunOnIntoTheArchives();
    void recordsOfOneMinuteKeepTheirOrderAcrossPages();
    void archiveFailingPartWayAddsNothingToThePage();
    void filters_data();
    void filters();
    void summaryFiguresOfAHandBuiltMonth();
    void bestSellers();
    void earningsListEveryStockOut();
};

void TestWarehouseStatistics::pagesRunOnIntoTheArchives_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("expected");
    // Main: r0…r179; newest archive: r180…r379; older archive: r380…r399.
    QTest::newRow("first page") << 0 << numbered(0, 99);
    QTest::newRow("page ending at the main file's end") << 80 << numbered(80, 179);
    QTest::newRow("next page continues in the archive") << 180 << numbered(180, 279);
    QTest::newRow("page across the main file and the archive") << 100 << numbered(100, 199);
    QTest::newRow("offset 250 skips 70 archive records") << 250 << numbered(250, 349);
    QTest::newRow("into the older archive") << 350 << numbered(350, 399);
    QTest::newRow("past the end") << 400 << QStringList{};
}

void TestWarehouseStatistics::pagesRunOnIntoTheArchives()
{
    QFETCH(int, offset);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    insertNumberedStockOuts(database.open(), 0, 180);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_12.db")), 180, 200);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_3.db")), 380, 20);
    // Passed over: a damaged archive and one without the table.
    QVERIFY(TestSupport::writeAll(dir.filePath(QStringLiteral("fmdb_archive_7.db")), QByteArray(4096, 'x')));
    SQLite::Database(dir.filePath(QStringLiteral("fmdb_archive_5.db")).toStdString(),
                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE).exec("create table other (x)");

    WarehouseRepository repo(database);
    QCOMPARE(names(repo.fetchStockOut({}, 1, offset)), expected);
}

void TestWarehouseStatistics::recordsOfOneMinuteKeepTheirOrderAcrossPages()
{
    // One stock taking writes hundreds of records within the same minute; in
    // the main file and in an archive, "load more" must neither repeat nor skip.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    const auto fill = [](SQLite::Database& db, int first, int count) {
        SQLite::Statement insert(db, "insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime) "
                                     "values ('k', ?, '2026.03.01 12:00')");
        for (int i = first; i < first + count; ++i) {
            insert.reset();
            insert.bind(1, QStringLiteral("s%1").arg(i).toStdString());
            insert.exec();
        }
    };
    fill(database.open(), 0, 150);
    {
        SQLite::Database archive(dir.filePath(QStringLiteral("fmdb_archive_1.db")).toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        archive.exec(createTableStatement(TableFamily::exwarehouse, 1));
        fill(archive, 150, 130);
    }
    WarehouseRepository repo(database);
    QStringList pages;
    for (int offset = 0; offset < 300; offset += 100)
        pages += names(repo.fetchStockOut({}, 1, offset));
    // Newest first: the last written of the minute leads, in each file.
    QStringList expected;
    for (int i = 149; i >= 0; --i)
        expected << QStringLiteral("s%1").arg(i);
    for (int i = 279; i >= 150; --i)
        expected << QStringLiteral("s%1").arg(i);
    QCOMPARE(pages, expected);
}

void TestWarehouseStatistics::archiveFailingPartWayAddsNothingToThePage()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    insertNumberedStockOuts(database.open(), 0, 50);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_12.db")), 50, 100);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_3.db")), 150, 100);
    {
        // The newer archive reads in index order and fails at its 31st record,
        // after 30 rows have come back.
        SQLite::Database archive(dir.filePath(QStringLiteral("fmdb_archive_12.db")).toStdString(),
                                 SQLite::OPEN_READWRITE);
        archive.exec("create index stored on exwarehouse_1 (BG_goodsStorageTime)");
        archive.exec("alter table exwarehouse_1 add column damaged as "
                     "(case when BG_goodsName = 'r80' then abs(-9223372036854775807 - 1) else 0 end)");
    }
    WarehouseRepository repo(database);
    // The damaged archive is passed over whole: the page is the main file and
    // the first 50 of the older archive, never more than 100 records.
    QCOMPARE(names(repo.fetchStockOut({}, 1, 0)), numbered(0, 49) + numbered(150, 199));
    QCOMPARE(Earnings::fetchPage(database, {}, 0, 1).items.size(), 100);
}

void TestWarehouseStatistics::filters_data()
{
    QTest::addColumn<bool>("stockOut");
    QTest::addColumn<StatisticsFilter>("filter");
    QTest::addColumn<QStringList>("expected");

    StatisticsFilter endOfFifth;
    endOfFifth.endDate = QDate(2026, 3, 5);
    StatisticsFilter fromFifth;
    fromFifth.startDate = QDate(2026, 3, 5);
    StatisticsFilter percent;
    percent.keyword = QStringLiteral(" % ");
    StatisticsFilter underscore;
    underscore.keyword = QStringLiteral("A_C");
    StatisticsFilter byMark;
    byMark.keyword = QStringLiteral("赠品");
    StatisticsFilter byTag;
    byTag.keyword = QStringLiteral("促销");
    StatisticsFilter kinds;
    kinds.kinds = {QStringLiteral("零食"), QStringLiteral("饮料")};
    StatisticsFilter namesAndKind;
    namesAndKind.kinds = {QStringLiteral("饮料")};
    namesAndKind.names = {QStringLiteral("雪碧")};
    StatisticsFilter customer;
    customer.parties = {QStringLiteral("张三")};
    StatisticsFilter quote;
    quote.keyword = QStringLiteral("' or 1=1 --");

    QTest::newRow("end date includes 23:59") << true << endOfFifth << QStringList{"雪碧", "可乐", "空"};
    QTest::newRow("start date") << true << fromFifth << QStringList{"薯片", "雪碧"};
    QTest::newRow("keyword % matches every record") << true << percent << QStringList{"薯片", "雪碧", "可乐", "空"};
    QTest::newRow("keyword _ keeps its pattern meaning") << true << underscore << QStringList{"雪碧"};
    QTest::newRow("keyword in the remark") << true << byMark << QStringList{"可乐"};
    QTest::newRow("keyword in the tags") << true << byTag << QStringList{"薯片"};
    QTest::newRow("kinds") << true << kinds << QStringList{"薯片", "雪碧", "可乐"};
    QTest::newRow("kind and name") << true << namesAndKind << QStringList{"雪碧"};
    QTest::newRow("customer of stock outs") << true << customer << QStringList{"可乐"};
    QTest::newRow("supplier of stock ins") << false << customer << QStringList{"雪碧"};
    QTest::newRow("quotes are only text") << true << quote << QStringList{};
}

void TestWarehouseStatistics::filters()
{
    QFETCH(bool, stockOut);
    QFETCH(StatisticsFilter, filter);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsMark, BG_goodsQRCode, "
            "BG_goodsTag, BG_customerName) values "
            "('饮料', '可乐', '2026.03.04 10:00', '赠品', '', '', '张三'), "
            "('饮料', '雪碧', '2026.03.05 23:59', '', 'xA1Cx', '', '李四'), "
            "('零食', '薯片', '2026.03.06 00:00', '', '', '促销', ''), "
            "(null, '空', '2026.03.01 00:00', null, null, null, null)");
    db.exec("insert into statisticsStorage_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_suppliersName) values "
            "('饮料', '雪碧', '2026.03.05 08:00', '张三'), ('饮料', '可乐', '2026.03.05 09:00', '李四')");
    WarehouseRepository repo(database);
    const QList<WarehouseRecord> records = stockOut ? repo.fetchStockOut(filter, 1) : repo.fetchStockIn(filter, 1);
    QCOMPARE(names(records), expected);
}

void TestWarehouseStatistics::summaryFiguresOfAHandBuiltMonth()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    db.exec("insert into userInfo_1 (BG_userInfoKey, BG_goodsKindStr) values ('1005', '饮料,数码')");
    db.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount, BG_averageCostPrice, BG_purchasePrice, "
            "BG_goodsSinglePrice, BG_goodsQRCode, BG_sortNum) values "
            "('饮料', 'A', '4', '2.500', '9', '', '', '0'), "       // 4 × 2.5 = 10
            "('其他', 'B', '5', '1', '1', '', '', '0'), "           // kind not listed: left out
            "('饮料', 'C', '0', '1', '1', '', '', '0'), "           // nothing in stock: left out
            "('数码', 'S', '2', '', '', '20', 'X¥Y', '0'), "        // X at 30 from its row, Y at 20
            "('饮料', 'D', '3', '', '4', '', '', '0')");            // 3 × 4 = 12
    db.exec("insert into snGoodsInfo_1 (BG_snCode, BG_purchasePrice) values ('X', '30'), ('Z', '30')");
    db.exec("insert into statisticsStorage_1 (BG_bg_createTime, BG_goodsStorageTime, BG_goodsCount, BG_goodsPrice) values "
            "('2026-03-02 10:00:00.000', '2026.03.02 10:00', '3', '30'), "
            "('2026-03-10 10:00:00.000', '2026.03.10 10:00', '2.5', '12.50'), "
            "('2026-02-28 23:00:00.000', '2026.03.01 08:00', '9', '99')"); // created last month
    db.exec("insert into exwarehouse_1 (BG_bg_createTime, BG_goodsKind, BG_goodsName, BG_goodsCount, BG_goodsPrice, "
            "BG_goodsOldPurchasePrice, BG_goodsMark, BG_isAllot, BG_goodsQRCode) values "
            "('2026-03-03 10:00:00.000', '饮料', 'A', '2', '10', '3', '', '', ''), "          // 10 − 6 = 4
            "('2026-03-03 11:00:00.000', '饮料', 'A', '1', '5', '3', '[盘出]', '', ''), "     // stock-taking loss: 0
            "('2026-03-04 10:00:00.000', '饮料', 'A', '1', '7', '3', '', 'yes', ''), "        // transfer: 0
            "('2026-03-05 10:00:00.000', '饮料', 'D', '2', '10', '', '', '', ''), "           // 10 − 2 × 4 = 2
            "('2026-03-06 10:00:00.000', '数码', '旧机', '1', '45', ' ', '', '', 'Z'), "      // serial row: 45 − 30 = 15
            "('2026-03-07 10:00:00.000', '饮料', 'A', '0', '99', '3', '', '', ''), "          // no quantity: 0
            "('2026-02-27 10:00:00.000', '饮料', 'A', '5', '50', '3', '', '', '')");          // last month
    db.exec("insert into freshGoodsStorageList_1 (BG_goodsCount, BG_expirationTime) values "
            "('1', '2026.03.20 00:00'), ('1', '2025.01.01'), ('1', ''), ('1', '2026.04.30 00:00'), "
            "('1', '2026-03-22T10:00'), ('0', '2026/3/16'), ('1', 'soon')");

    WarehouseRepository repo(database, [] { return QDateTime(QDate(2026, 3, 15), QTime(10, 0)); });
    const WarehouseSummary summary = repo.fetchSummary(7, 1);
    QCOMPARE(summary.stockQuantity, 9.0);
    QCOMPARE(summary.inventoryCost, 10.0 + 50 + 12);
    QCOMPARE(summary.monthInQuantity, 5.5);
    QCOMPARE(summary.monthInAmount, 42.5);
    QCOMPARE(summary.monthOutQuantity, 7.0);
    QCOMPARE(summary.monthOutAmount, 176.0);
    QCOMPARE(summary.monthEarnings, 21.0);
    QCOMPARE(summary.nearExpiryCount, 4);

    // A database without the record and batch tables gives zeros, not an error.
    db.exec("drop table exwarehouse_1");
    db.exec("drop table freshGoodsStorageList_1");
    const WarehouseSummary partial = repo.fetchSummary(7, 1);
    QCOMPARE(partial.monthOutAmount, 0.0);
    QCOMPARE(partial.nearExpiryCount, 0);
    QCOMPARE(partial.monthInAmount, 42.5);
}

void TestWarehouseStatistics::bestSellers()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsPrice) values "
            "('k', 'A', '2026.03.01 10:00', '10'), ('k', 'A', '2026.03.02 10:00', ' 5 '), "
            "('k', 'B', '2026.03.01 10:00', '30'), ('j', 'B', '2026.03.01 10:00', '1'), "
            "('k', 'C', '2026.03.01 10:00', ''), ('k', 'D', '2026.03.01 10:00', '-2')");
    WarehouseRepository repo(database);
    const QList<TopSellingProduct> top = repo.fetchTopSellingProducts();
    QStringList seen;
    for (const TopSellingProduct& product : top)
        seen << product.name + QLatin1Char('=') + QString::number(product.total);
    QCOMPARE(seen, (QStringList{"B=30", "A=15", "B=1"}));
}

void TestWarehouseStatistics::earningsListEveryStockOut()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // exwarehouse has no BG_purchasePrice column in the shared layout; an older file may.
    db.exec("alter table exwarehouse_1 add column BG_purchasePrice text");
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsCount, BG_goodsPrice, "
            "BG_purchasePrice, BG_goodsOldPurchasePrice, BG_goodsMark, BG_isAllot, BG_customerName) values "
            "('k', 'own cost', '2026.03.05 10:00', '2', '10', ' 3 ', '1', '', '', '张三'), "
            "('k', 'old cost', '2026.03.04 10:00', '2', '10', 'abc', '1.5', '', '', null), "
            "('k', 'no cost', '2026.03.03 10:00', '2', '10', '', '', '', '', ''), "
            "('k', 'loss', '2026.03.02 10:00', '1', '0', '', '4', '[盘出]', '', ''), "
            "('k', 'transfer', '2026.03.01 10:00', '1', '0', '', '4', '', 'yes', '')");
    const EarningsData data = Earnings::fetchPage(database, {}, 0, 1);
    QStringList seen;
    for (const EarningsItem& item : data.items)
        seen << item.goodsName + QLatin1Char('=') + QString::number(item.earnings) + QLatin1Char('|') + item.customerName;
    QCOMPARE(seen, (QStringList{"own cost=4|张三", "old cost=7|", "no cost=10|", "loss=-4|", "transfer=-4|"}));
    QCOMPARE(Earnings::fetchPage(database, {}, 4, 1).items.size(), 1);
}

QTEST_GUILESS_MAIN(TestWarehouseStatistics)
#include "tst_warehouse_statistics.moc"
