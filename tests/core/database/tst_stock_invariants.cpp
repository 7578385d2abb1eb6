/*
 * Damages a small, consistent shop in a chosen way and checks which breach StockInvariants::check
 * reports for it. Before each test, and before each data row, init opens a fresh database in the
 * temporary directory and fills it with balanced stock; cleanup closes and deletes it, so no
 * change leaks into the next case. Most tests then run SQL directly on the open database, call
 * check for a warehouse number and compare the returned list. The table-driven test covers one
 * rule per row, and the others cover negative parts, orphans, rounding, a second warehouse and the
 * accepted range of warehouse numbers.
 */
#include "database/local_database.h"
#include "database/stock_invariants.h"
#include "database/table_names.h"
#include "support/stock_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

// The member order matters: m_database is declared after m_dir, so it is destroyed first and the
// directory is removed only once the database is closed.
class TestStockInvariants : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_database = std::make_unique<LocalDatabase>(m_dir.path());
        TestSupport::fillBalancedShop(*m_database);
    }
    void cleanup()
    {
        // Close the database before its file is deleted. The directory itself is shared by the
        // tests, so a file left here would carry one test's damage into the next.
        m_database.reset();
        QFile::remove(m_dir.filePath(LocalDatabase::kDatabaseFileName));
    }

    void balancedShopHolds()
    {
        // This is the baseline for the other tests: they expect an exact number of breaches, which
        // proves something only if the untouched shop gives none.
        const QList<InvariantBreach> breaches = StockInvariants::check(m_database->open(), 1);
        // Print the breaches first, because the assertion below would only say that the list was
        // not empty.
        for (const InvariantBreach& b : breaches)
            qWarning() << b.rule << b.goodsName << b.message;
        QVERIFY(breaches.isEmpty());
        QVERIFY(!StockInvariants::hasErrors(breaches));
    }

    // In the spec, batch and serial rows, expected is the total of the parts and actual is the
    // count stored with the goods. A stored count above its parts is an error, while one below
    // them is a breach but no error, since a sale by plain count lowers only the stored count.
    void eachBreachIsFound_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("actual");

        // Spec goods: 2 + 3 in the specifications.
        QTest::newRow("spec count above its specifications")
            << "update storage_1 set BG_goodsCount = '6' where BG_goodsName = 'T恤'" << "spec-count" << true
            << "T恤" << 5.0 << 6.0;
        // The parts still give 2 + 3 = 5 while the stored count drops to 4, so the difference is
        // reported without being an error.
        QTest::newRow("spec count below (plain-count sale)")
            << "update storage_1 set BG_goodsCount = '4' where BG_goodsName = 'T恤'" << "spec-count" << false
            << "T恤" << 5.0 << 4.0;
        // Here the parts change and the count stays: the specifications now give 2 + 1 = 3 against
        // a stored 5, which is again a count above its parts.
        QTest::newRow("specification count changed alone")
            << QStringLiteral("update storage_1 set BG_goodsParamsArr = '%1' where BG_goodsName = 'T恤'")
                   .arg(TestSupport::twoSpecs("2", "1"))
            << "spec-count" << true << "T恤" << 3.0 << 5.0;
        // Dated goods: batches 1.5 + 3.
        QTest::newRow("batch removed under the count")
            << "delete from freshGoodsStorageList_1 where BG_goodsCount = '3'" << "batch-count" << true << "牛奶"
            << 1.5 << 4.5;
        // The batches still give 1.5 + 3 = 4.5, and the stored count of 1 lies below that.
        QTest::newRow("dated count below its batches")
            << "update storage_1 set BG_goodsCount = '1' where BG_goodsName = '牛奶'" << "batch-count" << false
            << "牛奶" << 4.5 << 1.0;
        // Serial goods: two codes around a blank piece.
        QTest::newRow("serial count above its codes")
            << "update storage_1 set BG_goodsCount = '3' where BG_goodsName = '手机'" << "serial-count" << true
            << "手机" << 2.0 << 3.0;
        // The blank piece between the codes does not count, so the expected value is 2 and not 3.
        QTest::newRow("serial code kept after a plain-count sale")
            << "update storage_1 set BG_goodsCount = '1' where BG_goodsName = '手机'" << "serial-count" << false
            << "手机" << 2.0 << 1.0;
        // Plain goods have no parts to add up, so the reported expected value is the lower bound
        // 0.
        QTest::newRow("negative plain count")
            << "update storage_1 set BG_goodsCount = '-2' where BG_goodsName = '可乐'" << "negative-count" << true
            << "可乐" << 0.0 << -2.0;
        // For orphans the numbers mean something else: expected is the number of records left
        // behind, here 1, and actual is 0 because the goods are gone.
        QTest::newRow("records of a deleted goods")
            << "delete from storage_1 where BG_goodsName = '可乐'" << "orphan-records" << false << "可乐" << 1.0
            << 0.0;
    }

    void eachBreachIsFound()
    {
        QFETCH(QString, change);
        QFETCH(QString, rule);
        QFETCH(bool, isError);
        QFETCH(QString, name);
        QFETCH(double, expected);
        QFETCH(double, actual);

        // toStdString gives UTF-8, which the Chinese goods names in the where clauses need in
        // order to match the stored text.
        m_database->open().exec(change.toStdString());
        const QList<InvariantBreach> breaches = StockInvariants::check(m_database->open(), 1);
        // Exactly one breach, so a change must not also trip a second rule. It also makes first()
        // below valid.
        QCOMPARE(breaches.size(), 1);
        const InvariantBreach& b = breaches.first();
        QCOMPARE(b.rule, rule);
        QCOMPARE(b.severity == InvariantBreach::Severity::Error, isError);
        // With a single breach in the list, hasErrors must give the same answer as that breach's
        // own severity.
        QCOMPARE(StockInvariants::hasErrors(breaches), isError);
        QCOMPARE(b.goodsName, name);
        QVERIFY(!b.goodsKind.isEmpty());
        QCOMPARE(b.expected, expected);
        QCOMPARE(b.actual, actual);
        QVERIFY(!b.message.isEmpty());
    }

    void negativePartsAreErrors()
    {
        SQLite::Database& db = m_database->open();
        db.exec("update freshGoodsStorageList_1 set BG_goodsCount = '-1' where BG_goodsCount = '1.5'");
        // The batches now add up to -1 + 3 = 2. Setting the stored count to 2 as well keeps the
        // batch-count rule satisfied, so the negative batch is the only thing left to report.
        db.exec("update storage_1 set BG_goodsCount = '2' where BG_goodsName = '牛奶'");
        const QList<InvariantBreach> breaches = StockInvariants::check(db, 1);
        QCOMPARE(breaches.size(), 1);
        QCOMPARE(breaches.first().rule, QStringLiteral("negative-count"));
        QVERIFY(breaches.first().message.contains(QStringLiteral("食品_牛奶_20260101100000000")));
        QVERIFY(StockInvariants::hasErrors(breaches));
    }

    // Records in both directions that point to the same missing goods are merged into one breach,
    // with their numbers added in expected and listed separately in the message.
    void orphansOfBothDirectionsAreOneBreach()
    {
        SQLite::Database& db = m_database->open();
        TestSupport::insertRow(*m_database, "statisticsStorage_1",
                               {{"BG_goodsKind", QStringLiteral("电子")}, {"BG_goodsName", QStringLiteral("手机")}});
        // Renaming the goods leaves its records under the old name. One stock-in record and the
        // stock-out record inserted above make the expected 2.
        db.exec("update storage_1 set BG_goodsName = '新手机' where BG_goodsName = '手机'");
        const QList<InvariantBreach> breaches = StockInvariants::check(db, 1);
        QCOMPARE(breaches.size(), 1);
        QCOMPARE(breaches.first().expected, 2.0);
        QVERIFY(breaches.first().message.contains(QStringLiteral("1 stock-in records")));
        QVERIFY(breaches.first().message.contains(QStringLiteral("1 stock-out records")));
    }

    void storedRoundingIsNoBreach()
    {
        // 4.504 stored with two decimals is 4.50: the stored form, not a difference.
        SQLite::Database& db = m_database->open();
        // The batches now give 1.5 + 3.004 = 4.504 against a stored 4.5, a difference that
        // disappears at two decimals.
        db.exec("update freshGoodsStorageList_1 set BG_goodsCount = '3.004' where BG_goodsCount = '3'");
        QVERIFY(StockInvariants::check(db, 1).isEmpty());
    }

    void otherWarehouseWithoutOptionalTables()
    {
        // Warehouse 2 has its tables but no goods; a missing batch table reads as no batches.
        SQLite::Database& db = m_database->open();
        db.exec("drop table freshGoodsStorageList_2");
        // The goods are marked as dated and have a count of 2, but no batch can exist, so the
        // batches give 0 and the count lies above them.
        TestSupport::insertRow(*m_database, "storage_2",
                               {{"BG_goodsKind", QStringLiteral("食品")}, {"BG_goodsName", QStringLiteral("面包")},
                                {"BG_goodsCount", QStringLiteral("2")}, {"BG_isFreshGoodsModel", QStringLiteral("1")}});
        const QList<InvariantBreach> breaches = StockInvariants::check(db, 2);
        QCOMPARE(breaches.size(), 1);
        QCOMPARE(breaches.first().rule, QStringLiteral("batch-count"));
        // The damage in warehouse 2 must not show up when warehouse 1 is checked.
        QVERIFY(StockInvariants::check(db, 1).isEmpty());
    }

    void warehouseOutsideRangeIsRefused()
    {
        // Both sides of the range are tried: 0 lies below the first warehouse, and 11 is refused
        // as too high. The refusal is an exception, so it can't be mistaken for an empty list that
        // says all is well.
        QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, StockInvariants::check(m_database->open(), 11));
        QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, StockInvariants::check(m_database->open(), 0));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_database;
};

QTEST_GUILESS_MAIN(TestStockInvariants)
#include "tst_stock_invariants.moc"
