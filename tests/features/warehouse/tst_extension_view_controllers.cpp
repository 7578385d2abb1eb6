/*
 * Runs the stock taking, stock taking log, transfer and goods sorting controllers against a real
 * SQLite database and checks both what they show and what they store. The tests that need data
 * fill a temporary shop, hand its handle to a controller, wait for the read, act as a user would,
 * and then compare model roles, the finished message and the raw tables. A controller has to be
 * given its database and have read its list before rows can be edited. Work is either awaited as a
 * task or started by the plain call and followed with QTRY macros, which keep the event loop
 * turning. Failures are produced with SQL triggers or a dropped table, so the rollback seen is the
 * database's own.
 */
#include "features/warehouse/controllers/goods_sorting_controller.h"
#include "features/warehouse/controllers/stock_taking_controller.h"
#include "features/warehouse/controllers/transfer_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "security/operation_password_store.h"
#include "ui/operation_guard.h"
#include "support/api_test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using TestSupport::await;

namespace {

// A shop in a temporary directory with its read pool, as the views get it.
struct Shop {
    // Declared first so that it is destroyed last: the members below are built from its path, and
    // C++ destroys members in reverse order.
    QTemporaryDir dir;
    LocalDatabase database{dir.path()};
    DatabaseReadPool readPool{dir.path()};
    AppDatabase handle{database, readPool};
    WarehouseRepository stock{database};

    // The destructor body runs before any member is destroyed, so background reads finish while
    // the database and the directory still exist.
    ~Shop() { readPool.waitForDone(); }

    // Books goods in through the repository, so the tables are filled as a real stock-in fills
    // them. The fixed 4 and 5 are the purchase and sale price; the totals in logListsAndDeletes
    // depend on them.
    void add(const QString& kind, const QString& name, double count, int warehouse = 1, bool weighed = false)
    {
        stock.addStockIn(kind, name, {}, warehouse, count, 4, 5, weighed);
    }
    void exec(const std::string& sql) { database.open().exec(sql); }
    QString one(const std::string& sql, const QString& param = {})
    {
        SQLite::Statement query(database.open(), sql);
        if (!param.isNull())
            query.bind(1, param.toStdString());
        if (!query.executeStep())
            return QStringLiteral("<none>");
        return query.getColumn(0).isNull() ? QStringLiteral("<null>") : QString::fromStdString(query.getColumn(0).getString());
    }
    // The warehouse number is part of the table name, which SQLite cannot bind, so it is joined
    // into the SQL; the goods name is bound. The result is the stored text, so "11" and "11.0" are
    // different answers to the tests.
    QString count(const QString& name, int warehouse = 1)
    {
        return one("select BG_goodsCount from storage_" + std::to_string(warehouse) + " where BG_goodsName = ?", name);
    }
    QStringList column(const std::string& sql)
    {
        QStringList all;
        SQLite::Statement query(database.open(), sql);
        while (query.executeStep())
            all << QString::fromStdString(query.getColumn(0).getString());
        return all;
    }
};

// Looks the role up by the name a view would use. QHash::key gives 0 for an unknown name, which is
// Qt::DisplayRole, so a misspelt role reads that role's data instead of stopping the test.
QVariant role(const QAbstractItemModel* model, int row, const char* name)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    return model->data(model->index(row, 0), roles.key(name));
}

// Finds the first row whose role contains the text, or -1. A part of the title is enough, so the
// text must be unique among the rows of the test.
int rowOf(const QAbstractItemModel* model, const char* roleName, const QString& text)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (role(model, row, roleName).toString().contains(text))
            return row;
    }
    return -1;
}

// Collects one role from top to bottom, which lets a single comparison check content, order and
// row count together.
QStringList column(const QAbstractItemModel* model, const char* roleName)
{
    QStringList all;
    for (int row = 0; row < model->rowCount(); ++row)
        all << role(model, row, roleName).toString();
    return all;
}

} // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot ending in _data
// fills the table for the test of the same name, which then runs once per row. No state is kept in
// the class, so a test can be moved or run alone.
class TestExtensionViewControllers : public QObject {
    Q_OBJECT

private slots:
    // Stock taking.
    void oneOfFiftyDiffersBooksOne();
    void quantitiesShownAsBooked_data();
    void quantitiesShownAsBooked();
    void searchAndDifferenceFilters_data();
    void searchAndDifferenceFilters();
    void resetAndDoublePress();
    void failedSubmitBooksNothingAndKeepsCounts();
    void logListsAndDeletes();

    // Transfer.
    void sourceEqualToTargetMovesTarget_data();
    void sourceEqualToTargetMovesTarget();
    void selectAllTransfersWholeStocks();
    void quantitiesCheckedBeforeTheQuestion_data();
    void quantitiesCheckedBeforeTheQuestion();
    void failuresAreCollected();

    // Sorting.
    void reorderRule_data();
    void reorderRule();
    void kindOrderAndGoodsOrderAreSaved();
    void anotherKindDiscardsUnsavedOrder();
};

// ---------------------------------------------------------------- stock taking

void TestExtensionViewControllers::oneOfFiftyDiffersBooksOne()
{
    Shop shop;
    for (int i = 0; i < 50; ++i)
        shop.add(QStringLiteral("k"), QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0')), 10);
    StockTakingController taking;
    // The tester watches the model's signals and fails the test when they break the Qt model
    // rules. It is attached before the first read so that filling the list is checked too.
    QAbstractItemModelTester tester(taking.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    taking.setDatabase(&shop.handle);
    await(taking.read());
    QCOMPARE(taking.items()->rowCount(), 50);
    QVERIFY(!taking.canSubmit());

    const int row = rowOf(taking.items(), "title", QStringLiteral("g17"));
    QVERIFY(taking.setCounted(row, QStringLiteral("12")));
    // Gains and losses count goods, not units: 12 against a book of 10 is a surplus of 2 but one
    // gain.
    QCOMPARE(taking.gains(), 1);
    QCOMPARE(taking.losses(), 0);
    QVERIFY(taking.canSubmit());
    QCOMPARE(taking.submitQuestion(), QStringLiteral("将更新 1 项的系统库存为实际数量，并生成盘入/盘出流水，确定提交？"));

    QSignalSpy finished(&taking, &StockTakingController::finished);
    await(taking.submitTask());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("盘点成功：盘盈 1 项，盘亏 0 项"));
    QCOMPARE(shop.count(QStringLiteral("g17")), QStringLiteral("12"));
    // The log holds the size of the difference, 12 - 10 = 2, and the mark gives its direction. The
    // 49 goods that agree with the book leave no row.
    QCOMPARE(shop.column("select BG_goodsName || '|' || BG_goodsCount || '|' || BG_goodsMark from stockTakingList_1"),
             QStringList{"g17|2|[盘入]"});
    QCOMPARE(shop.one("select count(*) from statisticsStorage_1 where BG_goodsMark = '[盘入]'"), QStringLiteral("1"));
    // Read again: the new book, nothing differing.
    QCOMPARE(taking.gains(), 0);
    // The row number found before submitting still points at g17, because booking does not change
    // the order of the list.
    QCOMPARE(role(taking.items(), row, "bookText").toString(), QStringLiteral("系统库存: 12 "));
    QVERIFY(!taking.submitting());
    QVERIFY(!taking.canSubmit());
}

void TestExtensionViewControllers::quantitiesShownAsBooked_data()
{
    QTest::addColumn<bool>("weighed");
    QTest::addColumn<double>("book");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("bookText");
    QTest::addColumn<QString>("countedText");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("booked"); // the count after submitting, "" when nothing is sent
    // Goods counted in whole units round the typed value: 9.6 becomes 10, and 10 - 8 gives +2. In
    // the next row 8.4 becomes 8, which equals the book, so nothing is sent.
    QTest::newRow("whole units round the count") << false << 8.0 << "9.6" << "系统库存: 8 " << "10" << "盘盈 +2" << "10";
    QTest::newRow("rounding back to the book is no difference") << false << 8.0 << "8.4" << "系统库存: 8 " << "8" << "正常" << "";
    QTest::newRow("loss") << false << 8.0 << "5" << "系统库存: 8 " << "5" << "盘亏 -3" << "5";
    QTest::newRow("full-width digits") << false << 8.0 << "１０" << "系统库存: 8 " << "10" << "盘盈 +2" << "10";
    QTest::newRow("not a number keeps the count") << false << 8.0 << "abc" << "系统库存: 8 " << "8" << "正常" << "";
    QTest::newRow("negative keeps the count") << false << 8.0 << "-2" << "系统库存: 8 " << "8" << "正常" << "";
    // Weighed goods are not rounded to the two decimals shown. 1.758 - 1.5 = 0.258 appears as
    // +0.26, while 1.758 itself is booked.
    QTest::newRow("weighed: two decimals") << true << 1.5 << "1.758" << "系统库存: 1.50 " << "1.758" << "盘盈 +0.26" << "1.758";
    // 4.0004 is only 0.0004 from the book, under the 0.001 limit, so it counts as equal and
    // nothing is booked.
    QTest::newRow("weighed within 0.001") << true << 4.0 << "4.0004" << "系统库存: 4.00 " << "4.00" << "正常" << "";
    // These goods are not weighed, but a book of 2.5 already has decimals, so 2.4 is kept instead
    // of being rounded to 2. The difference is 2.4 - 2.5 = -0.10.
    QTest::newRow("a book with decimals keeps them") << false << 2.5 << "2.4" << "系统库存: 2.50 " << "2.40" << "盘亏 -0.10" << "2.40";
}

void TestExtensionViewControllers::quantitiesShownAsBooked()
{
    QFETCH(bool, weighed);
    QFETCH(double, book);
    QFETCH(QString, typed);
    QFETCH(QString, bookText);
    QFETCH(QString, countedText);
    QFETCH(QString, state);
    QFETCH(QString, booked);
    Shop shop;
    shop.add(QStringLiteral("k"), QStringLiteral("g"), book, 1, weighed);
    StockTakingController taking;
    taking.setDatabase(&shop.handle);
    await(taking.read());
    // The result is not checked here, because the table also holds input such as "abc" and "-2"
    // that must leave the count as it was.
    taking.setCounted(0, typed);
    QCOMPARE(role(taking.items(), 0, "bookText").toString(), bookText);
    QCOMPARE(role(taking.items(), 0, "countedText").toString(), countedText);
    QCOMPARE(role(taking.items(), 0, "stateText").toString(), state);
    QCOMPARE(taking.gains() + taking.losses(), booked.isEmpty() ? 0 : 1);

    // Submitting is tried even when nothing differs; the log table must then stay empty.
    await(taking.submitTask());
    QCOMPARE(shop.one("select count(*) from stockTakingList_1"), booked.isEmpty() ? "0" : "1");
    if (!booked.isEmpty())
        QCOMPARE(shop.count(QStringLiteral("g")), booked);
}

void TestExtensionViewControllers::searchAndDifferenceFilters_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("onlyDifferences");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("everything") << "" << false << QStringList{"零食 / 薯片", "饮料 / Cola", "饮料 / 雪碧"};
    QTest::newRow("by kind") << "饮料" << false << QStringList{"饮料 / Cola", "饮料 / 雪碧"};
    QTest::newRow("trimmed, any case") << "  cOLA " << false << QStringList{"饮料 / Cola"};
    // The title reads "饮料 / 雪碧", so a plain search in the title would miss this text. Kind and
    // name have to be searched together without the slash.
    QTest::newRow("kind and name") << "料 雪" << false << QStringList{"饮料 / 雪碧"};
    QTest::newRow("nothing matches") << "咖啡" << false << QStringList{};
    QTest::newRow("only differences") << "" << true << QStringList{"零食 / 薯片"};
    // Both filters must hold: the only difference is 薯片, which belongs to another kind, so nothing
    // is left.
    QTest::newRow("both") << "饮料" << true << QStringList{};
}

void TestExtensionViewControllers::searchAndDifferenceFilters()
{
    QFETCH(QString, search);
    QFETCH(bool, onlyDifferences);
    QFETCH(QStringList, shown);
    Shop shop;
    shop.add(QStringLiteral("饮料"), QStringLiteral("Cola"), 3);
    shop.add(QStringLiteral("饮料"), QStringLiteral("雪碧"), 3);
    shop.add(QStringLiteral("零食"), QStringLiteral("薯片"), 3);
    StockTakingController taking;
    QAbstractItemModelTester tester(taking.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    taking.setDatabase(&shop.handle);
    await(taking.read());
    // The row is looked up while the list is still unfiltered, since some of the filters below
    // hide 薯片. Counting 1 against a book of 3 makes it the one loss.
    taking.setCounted(rowOf(taking.items(), "title", QStringLiteral("薯片")), QStringLiteral("1"));

    taking.setSearchText(search);
    taking.setOnlyDifferences(onlyDifferences);
    QCOMPARE(column(taking.items(), "title"), shown);
    // The tally counts every goods, whatever is shown.
    QCOMPARE(taking.losses(), 1);
    // Clearing both filters has to bring all three goods back without another read.
    taking.setSearchText({});
    taking.setOnlyDifferences(false);
    QCOMPARE(taking.items()->rowCount(), 3);
}

void TestExtensionViewControllers::resetAndDoublePress()
{
    Shop shop;
    shop.add(QStringLiteral("k"), QStringLiteral("a"), 5);
    shop.add(QStringLiteral("k"), QStringLiteral("b"), 5);
    StockTakingController taking;
    taking.setDatabase(&shop.handle);
    await(taking.read());
    taking.setCounted(0, QStringLiteral("7"));
    taking.setCounted(1, QStringLiteral("1"));
    QCOMPARE(taking.gains(), 1);
    QCOMPARE(taking.losses(), 1);
    // Reset puts the counts back to the book on screen, so the tally and the states follow without
    // a submit.
    taking.reset();
    QCOMPARE(taking.gains() + taking.losses(), 0);
    QCOMPARE(column(taking.items(), "countedText"), (QStringList{"5", "5"}));
    QCOMPARE(column(taking.items(), "stateText"), (QStringList{"正常", "正常"}));

    // Two presses before the first answer book once.
    taking.setCounted(0, QStringLiteral("7"));
    QSignalSpy finished(&taking, &StockTakingController::finished);
    // submit() raises the submitting flag before it returns, without waiting for the event loop.
    // That is what lets the second press below be dropped.
    taking.submit();
    QVERIFY(taking.submitting());
    QVERIFY(!taking.canSubmit());
    taking.submit();
    taking.reset(); // refused while submitting
    // The event loop turns here, so the first submit can complete. One finished signal, one log
    // row and one stock-in row show that the second press had no effect of its own.
    QTRY_VERIFY(!taking.submitting());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(shop.count(QStringLiteral("a")), QStringLiteral("7"));
    QCOMPARE(shop.one("select count(*) from stockTakingList_1"), QStringLiteral("1"));
    QCOMPARE(shop.one("select count(*) from statisticsStorage_1 where BG_goodsMark = '[盘入]'"), QStringLiteral("1"));
}

void TestExtensionViewControllers::failedSubmitBooksNothingAndKeepsCounts()
{
    Shop shop;
    shop.add(QStringLiteral("k"), QStringLiteral("a"), 5);
    shop.add(QStringLiteral("k"), QStringLiteral("b"), 5);
    StockTakingController taking;
    taking.setDatabase(&shop.handle);
    await(taking.read());
    taking.setCounted(0, QStringLiteral("6"));
    taking.setCounted(1, QStringLiteral("2"));
    // The second goods' log row fails after the first was booked.
    shop.exec("create trigger fail_b before insert on stockTakingList_1 when new.BG_goodsName = 'b' "
              "begin select raise(abort, 'disk full'); end");
    QSignalSpy finished(&taking, &StockTakingController::finished);
    await(taking.submitTask());
    QCOMPARE(finished.size(), 1);
    QVERIFY2(finished.at(0).at(0).toString().startsWith(QStringLiteral("盘点失败：")), qPrintable(finished.at(0).at(0).toString()));
    // Goods a had been booked as 6 when b's log row was refused. Finding 5 again shows that the
    // whole stock taking is one transaction, rolled back together with its log and statistics
    // rows.
    QCOMPARE(shop.count(QStringLiteral("a")), QStringLiteral("5"));
    QCOMPARE(shop.count(QStringLiteral("b")), QStringLiteral("5"));
    QCOMPARE(shop.one("select count(*) from stockTakingList_1"), QStringLiteral("0"));
    QCOMPARE(shop.one("select count(*) from statisticsStorage_1 where BG_goodsMark = '[盘入]'"), QStringLiteral("0"));
    // The counts stay on screen for another try.
    QCOMPARE(taking.gains(), 1);
    QCOMPARE(taking.losses(), 1);
    // Submitting must be possible again after a failure, so the submitting flag has to be cleared
    // on the error path as well.
    QVERIFY(taking.canSubmit());
}

void TestExtensionViewControllers::logListsAndDeletes()
{
    Shop shop;
    shop.add(QStringLiteral("饮料"), QStringLiteral("可乐"), 5);
    shop.add(QStringLiteral("散装"), QStringLiteral("红枣"), 2, 1, true);
    ExtensionRepository repo(shop.database);
    // The items are then changed by position, so this relies on the list order: 红枣 comes first and
    // 可乐 second, although they were added the other way round.
    QList<StockTakingItem> items = repo.fetchStockTakingItems().items;
    items[0].countedQuantity = 2.5; // 红枣, weighed: a gain of 0.5 at purchase price 4
    items[1].countedQuantity = 3;   // 可乐: a loss of 2 at sale price 5
    repo.submitStockTaking(items);

    StockTakingLogController log;
    QAbstractItemModelTester tester(log.records(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    log.setDatabase(&shop.handle);
    QVERIFY(!log.loaded());
    await(log.read());
    QVERIFY(log.loaded());
    QCOMPARE(log.records()->rowCount(), 2);
    const int cola = rowOf(log.records(), "title", QStringLiteral("饮料-可乐"));
    // There are exactly two records, so the other row is 1 - cola. This keeps the test independent
    // of the order in which the log lists them.
    const int dates = 1 - cola;
    // A loss is valued at the sale price: 5 - 3 = 2 units at 5.00 make 10.00. The gain below is
    // valued at the purchase price: 2.5 - 2 = 0.5 at 4.00 makes 2.00, labelled as a weight because
    // the goods are weighed.
    QCOMPARE(role(log.records(), cola, "detail").toString(), QStringLiteral("数量: 2   单价: 5.00   总价: 10.00"));
    QCOMPARE(role(log.records(), cola, "mark").toString(), QStringLiteral("[盘出]"));
    QVERIFY(!role(log.records(), cola, "isGain").toBool());
    QCOMPARE(role(log.records(), dates, "detail").toString(), QStringLiteral("重量: 0.50   单价: 4.00   总价: 2.00"));
    QVERIFY(role(log.records(), dates, "isGain").toBool());
    QVERIFY(role(log.records(), dates, "timeText").toString().startsWith(QStringLiteral("盘点时间: ")));

    QCOMPARE(log.deleteQuestion(cola), QStringLiteral("确定要删除「饮料-可乐」的盘点记录吗？"));
    // A row outside the list gives an empty question, not an error.
    QCOMPARE(log.deleteQuestion(5), QString());
    QSignalSpy finished(&log, &StockTakingLogController::finished);
    // With a password set, a cancelled or wrong prompt deletes nothing.
    OperationPasswordStore store(shop.dir.path(), 1000);
    store.setPassword(QStringLiteral("2468"));
    OperationGuard guard;
    guard.setStore(&store);
    log.setProperty("guard", QVariant::fromValue(&guard));
    // The removal is started and not awaited, because it stays pending until the prompt is
    // answered. Awaiting it here would leave no chance to answer.
    log.remove(cola);
    QTRY_VERIFY(guard.promptOpen());
    QCOMPARE(guard.action(), QStringLiteral("删除盘点记录"));
    guard.cancel();
    // Cancelling must also end the deleting state, otherwise the next removal could not start. It
    // is silent: no finished signal is sent.
    QTRY_VERIFY(!log.deleting());
    QCOMPARE(log.records()->rowCount(), 2);
    QVERIFY(finished.isEmpty());
    log.remove(cola);
    QTRY_VERIFY(guard.promptOpen());
    guard.submit(QStringLiteral("1111"));
    // A wrong password leaves the prompt open, so the right one can be given to the same request
    // without calling remove() again.
    QVERIFY(guard.wrongPassword());
    guard.submit(QStringLiteral("2468"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("删除成功~"));
    QCOMPARE(column(log.records(), "title"), QStringList{"散装-红枣"});
    // The goods and the stock-out record stay.
    QCOMPARE(shop.count(QStringLiteral("可乐")), QStringLiteral("3"));
    // Deleting a log record does not undo the booking: 可乐 stays at 3 and its stock-out row
    // remains. Only the record of the count goes.
    QCOMPARE(shop.one("select count(*) from exwarehouse_1 where BG_goodsMark = '[盘出]'"), QStringLiteral("1"));

    // Without a password the guard lets the delete through at once.
    store.setPassword(QString());
    // Dropping the table makes the delete itself fail. The task can be awaited directly now, since
    // no prompt holds it up once the password is cleared.
    shop.exec("drop table stockTakingList_1");
    await(log.removeTask(0));
    QCOMPARE(finished.last().at(0).toString(), QStringLiteral("删除失败!"));
    QCOMPARE(log.records()->rowCount(), 0);
}

// ---------------------------------------------------------------- transfer

void TestExtensionViewControllers::sourceEqualToTargetMovesTarget_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("expectedTarget");
    // On a clash the source wins and the target moves to warehouse 1, or to 2 when the source is
    // 1. Source 7 on target 7 therefore gives 1, while source 3 with target 4 changes nothing.
    QTest::newRow("source 2 onto target 2") << 2 << 2 << 1;
    QTest::newRow("source 1 onto target 1") << 1 << 1 << 2;
    QTest::newRow("source 7 onto target 7") << 7 << 7 << 1;
    QTest::newRow("different warehouses stay") << 4 << 3 << 4;
}

void TestExtensionViewControllers::sourceEqualToTargetMovesTarget()
{
    QFETCH(int, target);
    QFETCH(int, source);
    QFETCH(int, expectedTarget);
    Shop shop;
    shop.add(QStringLiteral("k"), QStringLiteral("in 1"), 2, 1);
    shop.add(QStringLiteral("k"), QStringLiteral("in 3"), 2, 3);
    TransferController transfer;
    transfer.setDatabase(&shop.handle);
    QCOMPARE(transfer.sourceId(), 1);
    QCOMPARE(transfer.targetId(), 2);
    await(transfer.read());
    transfer.setTicked(0, true);
    QCOMPARE(transfer.tickedCount(), 1);

    // The controller starts with source 1 and target 2. Choosing source 2 clashes and pushes the
    // target to 1, and the later setSourceId(1) clashes again and pushes it back to 2, the
    // expected value of that table row.
    if (target == 1) // the target moves away first, so source 1 can land on it
        transfer.setSourceId(2);
    transfer.setTargetId(target);
    transfer.setSourceId(source);
    QCOMPARE(transfer.sourceId(), source);
    QCOMPARE(transfer.targetId(), expectedTarget);
    // The goods of the new source, nothing ticked.
    QTRY_VERIFY(!transfer.loading());
    QCOMPARE(transfer.tickedCount(), 0);
    // Only warehouses 1 and 3 were stocked, so sources 2 and 7 must show an empty list and not the
    // goods of the previous source.
    QCOMPARE(column(transfer.products(), "displayName"),
             source == 1 ? QStringList{"k · in 1"} : source == 3 ? QStringList{"k · in 3"} : QStringList{});
}

void TestExtensionViewControllers::selectAllTransfersWholeStocks()
{
    Shop shop;
    shop.add(QStringLiteral("饮料"), QStringLiteral("可乐"), 10);
    shop.add(QStringLiteral("饮料"), QStringLiteral("雪碧"), 2.5, 1, true);
    shop.add(QString(), QStringLiteral("纸巾"), 4);
    shop.add(QStringLiteral("饮料"), QStringLiteral("空瓶"), 0);
    shop.add(QStringLiteral("饮料"), QStringLiteral("可乐"), 1, 2); // the target knows it already
    TransferController transfer;
    QAbstractItemModelTester tester(transfer.products(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    transfer.setDatabase(&shop.handle);
    await(transfer.read());
    // Goods with stock only; the empty kind shows the bare name.
    QCOMPARE(column(transfer.products(), "displayName"), (QStringList{"纸巾", "饮料 · 可乐", "饮料 · 雪碧"}));
    QCOMPARE(role(transfer.products(), 2, "stockText").toString(), QStringLiteral("库存: 2.50 "));

    // A quantity typed before "全选" is kept.
    transfer.setTicked(1, true);
    // Ticking fills in the whole stock as the quantity, so goods can be moved completely without
    // typing.
    QCOMPARE(role(transfer.products(), 1, "quantityText").toString(), QStringLiteral("10"));
    transfer.setQuantity(1, QStringLiteral("10"));
    // One of three goods is ticked, so toggling ticks the rest. Only when all are ticked does the
    // next toggle clear them, and it clears their quantities too.
    transfer.toggleAll();
    QVERIFY(transfer.allTicked());
    QCOMPARE(column(transfer.products(), "quantityText"), (QStringList{"4", "10", "2.50"}));
    transfer.toggleAll();
    QCOMPARE(transfer.tickedCount(), 0);
    QCOMPARE(column(transfer.products(), "quantityText"), (QStringList{"", "", ""}));
    transfer.toggleAll();
    QCOMPARE(transfer.check(), QString());
    QCOMPARE(transfer.confirmQuestion(), QStringLiteral("将 3 个商品按填写的数量调拨到目标仓库，确定吗？"));

    QSignalSpy finished(&transfer, &TransferController::finished);
    transfer.confirm();
    // The running flag is set before confirm() returns, so the second press is ignored and the
    // goods are moved once.
    QVERIFY(transfer.running());
    transfer.confirm(); // a second press while running
    QTRY_VERIFY(!transfer.running());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("已成功调拨 3 个商品"));
    // The comparison is on stored text. A transfer leaves decimal text here: 10 - 10 is "0.0", and
    // the target's 1 + 10 is "11.0". An emptied source row stays in its table with a zero count.
    QCOMPARE(shop.count(QStringLiteral("可乐")), QStringLiteral("0.0"));
    QCOMPARE(shop.count(QStringLiteral("可乐"), 2), QStringLiteral("11.0"));
    QCOMPARE(shop.count(QStringLiteral("雪碧"), 2), QStringLiteral("2.5"));
    QCOMPARE(shop.count(QStringLiteral("纸巾"), 2), QStringLiteral("4.0"));
    // Read again: nothing left to move, nothing ticked.
    QCOMPARE(transfer.totalCount(), 0);
    QCOMPARE(transfer.tickedCount(), 0);
}

void TestExtensionViewControllers::quantitiesCheckedBeforeTheQuestion_data()
{
    QTest::addColumn<QStringList>("quantities"); // per goods; "-" leaves it unticked
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing ticked") << QStringList{"-", "-"} << "请至少勾选一个商品";
    QTest::newRow("zero") << QStringList{"-", "0"} << "饮料 · 可乐 的调拨数量需大于 0";
    QTest::newRow("empty") << QStringList{"", "3"} << "纸巾 的调拨数量需大于 0";
    // Text that is not a number gets the same refusal as zero or an empty field.
    QTest::newRow("not a number") << QStringList{"-", "两"} << "饮料 · 可乐 的调拨数量需大于 0";
    QTest::newRow("above the stock") << QStringList{"-", "10.5"} << "饮料 · 可乐 的调拨数量超过库存（10）";
    // Both goods are wrong here, 9 against a stock of 4 and a quantity of 0, but only the first
    // one in the list is reported.
    QTest::newRow("the first refusal in list order") << QStringList{"9", "0"} << "纸巾 的调拨数量超过库存（4）";
    // The limit includes the stock itself: 4 of 4 passes, as does a fraction of goods that are not
    // weighed.
    QTest::newRow("full stock and a part") << QStringList{"4", "0.5"} << "";
}

void TestExtensionViewControllers::quantitiesCheckedBeforeTheQuestion()
{
    QFETCH(QStringList, quantities);
    QFETCH(QString, message);
    Shop shop;
    shop.add(QString(), QStringLiteral("纸巾"), 4);
    shop.add(QStringLiteral("饮料"), QStringLiteral("可乐"), 10);
    TransferController transfer;
    transfer.setDatabase(&shop.handle);
    await(transfer.read());
    for (int row = 0; row < quantities.size(); ++row) {
        if (quantities[row] == QLatin1String("-"))
            continue;
        // Tick first, then type: ticking puts in the whole stock, and the typed text replaces it,
        // even when it is empty. In the other order the "empty" row would not test an empty
        // quantity.
        transfer.setTicked(row, true);
        transfer.setQuantity(row, quantities[row]);
    }
    QCOMPARE(transfer.check(), message);
    QSignalSpy finished(&transfer, &TransferController::finished);
    // confirmTask() applies the same check itself, so a caller that skips check() still cannot
    // move a refused selection.
    await(transfer.confirmTask());
    // A refused selection transfers nothing, and says nothing more.
    QCOMPARE(finished.size(), message.isEmpty() ? 1 : 0);
    QCOMPARE(shop.one("select count(*) from storage_2"), message.isEmpty() ? "2" : "0");
}

void TestExtensionViewControllers::failuresAreCollected()
{
    Shop shop;
    shop.add(QStringLiteral("饮料"), QStringLiteral("可乐"), 10);
    shop.add(QStringLiteral("饮料"), QStringLiteral("雪碧"), 6);
    shop.add(QStringLiteral("零食"), QStringLiteral("薯片"), 5);
    TransferController transfer;
    transfer.setDatabase(&shop.handle);
    await(transfer.read());
    // The quantities are fixed at this moment as 10, 6 and 5, the stocks last read. What changes
    // in the database afterwards is unknown to the controller.
    transfer.toggleAll();
    // Since the list was read: 8 cola sold, and chips' target row refuses every write.
    shop.stock.addStockOut({}, QStringLiteral("饮料"), QStringLiteral("可乐"), 1, 8, 40);
    // The target needs its own row of 薯片 so that the transfer has to update it, which is the only
    // operation the trigger below refuses.
    shop.add(QStringLiteral("零食"), QStringLiteral("薯片"), 1, 2);
    shop.exec("create trigger refuse_chips before update on storage_2 when new.BG_goodsName = '薯片' "
              "begin select raise(abort, 'disk full'); end");

    QSignalSpy finished(&transfer, &TransferController::finished);
    await(transfer.confirmTask());
    QCOMPARE(finished.size(), 1);
    // 可乐 fails because 10 were asked for and 10 - 8 = 2 are left. Two goods fail, but the message
    // quotes one reason only, that of 薯片.
    QCOMPARE(finished.at(0).at(0).toString(),
             QStringLiteral("成功 1 个，失败 2 个（零食 · 薯片: 调拨失败: disk full）"));
    // 雪碧 arrives although others fail, so goods are transferred one by one and not in one shared
    // transaction.
    QCOMPARE(shop.count(QStringLiteral("雪碧"), 2), QStringLiteral("6.0"));
    // The failed goods are where they were, in both warehouses.
    QCOMPARE(shop.count(QStringLiteral("可乐")), QStringLiteral("2"));
    // The 5 are still in the source, so what was taken out there is undone when the target refuses
    // the write.
    QCOMPARE(shop.count(QStringLiteral("薯片")), QStringLiteral("5"));
    QCOMPARE(shop.count(QStringLiteral("薯片"), 2), QStringLiteral("1"));
}

// ---------------------------------------------------------------- sorting

void TestExtensionViewControllers::reorderRule_data()
{
    // A gap is a place between rows: gap 0 is above the first row and gap 5 below the last of
    // five. The target is the row's index after the move, and -1 means there is nothing to do.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("target");
    // Five rows.
    QTest::newRow("down: one less than the gap") << 0 << 3 << 2;
    QTest::newRow("to the end") << 1 << 5 << 4;
    QTest::newRow("up: the gap itself") << 4 << 1 << 1;
    QTest::newRow("to the top") << 3 << 0 << 0;
    // Row 2 touches gaps 2 and 3, and dropping it into either leaves the order as it is, so both
    // give -1.
    QTest::newRow("its own gap above") << 2 << 2 << -1;
    QTest::newRow("its own gap below") << 2 << 3 << -1;
    QTest::newRow("gap beyond the end") << 0 << 6 << -1;
    QTest::newRow("no such row") << 5 << 0 << -1;
}

void TestExtensionViewControllers::reorderRule()
{
    QFETCH(int, from);
    QFETCH(int, gap);
    QFETCH(int, target);
    QCOMPARE(reorderTarget(from, gap, 5), target);
}

void TestExtensionViewControllers::kindOrderAndGoodsOrderAreSaved()
{
    Shop shop;
    for (const char* name : {"a1", "a2", "a3"})
        shop.add(QStringLiteral("A"), QString::fromLatin1(name), 1);
    shop.add(QStringLiteral("B"), QStringLiteral("b1"), 1);
    shop.add(QString(), QStringLiteral("loose"), 1);
    ExtensionRepository(shop.database).saveCategoryOrder({QStringLiteral("A"), QStringLiteral("B"), QString()});

    GoodsSortingController sorting;
    QAbstractItemModelTester kindsTester(sorting.kinds(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester goodsTester(sorting.goods(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    sorting.setDatabase(&shop.handle);
    await(sorting.readKinds());
    QCOMPARE(column(sorting.kinds(), "label"), (QStringList{"A", "B", "未分类"}));
    QCOMPARE(column(sorting.kinds(), "countText"), (QStringList{"3 个商品", "1 个商品", "1 个商品"}));
    QVERIFY(!sorting.kindOrderChanged());

    // The empty kind dragged to the top.
    QVERIFY(!sorting.moveKind(1, 1));
    // Gap 1 is directly above row 1, so the move is refused, and a refused move must not mark the
    // order as changed.
    QVERIFY(!sorting.kindOrderChanged());
    QVERIFY(sorting.moveKind(2, 0));
    QVERIFY(sorting.kindOrderChanged());
    QCOMPARE(column(sorting.kinds(), "label"), (QStringList{"未分类", "A", "B"}));
    QSignalSpy finished(&sorting, &GoodsSortingController::finished);
    // Saving finishes before the call returns, so the spy is read at once without waiting on the
    // event loop.
    sorting.saveKinds();
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("种类顺序已保存"));
    QVERIFY(!sorting.kindOrderChanged());
    // Saving the kinds renumbers the goods of the whole warehouse in one run from 0: the empty
    // kind first, then A with 1 to 3, then B with 4. The cast sorts the numbers by value, not as
    // text.
    QCOMPARE(shop.column("select BG_goodsName || '=' || BG_sortNum from storage_1 order by cast(BG_sortNum as integer)"),
             (QStringList{"loose=0", "a1=1", "a2=2", "a3=3", "b1=4"}));

    // a1 dragged below a3: gap 3 of 3, so it lands last.
    sorting.selectKind(1);
    QCOMPARE(sorting.selectedLabel(), QStringLiteral("A"));
    // Selecting a kind starts a read in the background, and its goods cannot be moved until the
    // list has arrived.
    QTRY_VERIFY(!sorting.loadingGoods());
    QCOMPARE(column(sorting.goods(), "goodsName"), (QStringList{"a1", "a2", "a3"}));
    QVERIFY(sorting.moveGoods(0, 3));
    QCOMPARE(column(sorting.goods(), "goodsName"), (QStringList{"a2", "a3", "a1"}));
    // The position shown counts from 1 and belongs to the place, so after the move it still reads
    // 1, 2, 3 while the names have changed places.
    QCOMPARE(column(sorting.goods(), "position"), (QStringList{"1", "2", "3"}));
    QCOMPARE(role(sorting.goods(), 0, "stockText").toString(), QStringLiteral("库存: 1.00 "));
    QVERIFY(sorting.goodsOrderChanged());
    sorting.saveGoods();
    QCOMPARE(finished.at(1).at(0).toString(), QStringLiteral("「A」商品顺序已保存"));
    // The goods of A share out their own numbers 1 to 3 among themselves; loose keeps 0 and b1
    // keeps 4, so the order of the kinds is not disturbed.
    QCOMPARE(shop.column("select BG_goodsName || '=' || BG_sortNum from storage_1 order by cast(BG_sortNum as integer)"),
             (QStringList{"loose=0", "a2=1", "a3=2", "a1=3", "b1=4"}));

    // A failing write is undone and the order stays on screen to try again.
    QVERIFY(sorting.moveGoods(2, 0));
    shop.exec("create trigger refuse_order before update on storage_1 begin select raise(abort, 'disk full'); end");
    sorting.saveGoods();
    QVERIFY(finished.at(2).at(0).toString().startsWith(QStringLiteral("保存失败：")));
    QVERIFY(sorting.goodsOrderChanged());
    // On screen a1 is at the top, but the table still holds 3, its number from the last save that
    // worked.
    QCOMPARE(shop.one("select BG_sortNum from storage_1 where BG_goodsName = 'a1'"), QStringLiteral("3"));
}

void TestExtensionViewControllers::anotherKindDiscardsUnsavedOrder()
{
    Shop shop;
    shop.add(QStringLiteral("A"), QStringLiteral("a1"), 1);
    shop.add(QStringLiteral("A"), QStringLiteral("a2"), 1);
    shop.add(QStringLiteral("B"), QStringLiteral("b1"), 1);
    GoodsSortingController sorting;
    sorting.setDatabase(&shop.handle);
    await(sorting.readKinds());
    QVERIFY(!sorting.hasSelection());
    sorting.selectKind(0);
    QTRY_COMPARE(sorting.goods()->rowCount(), 2);
    QVERIFY(sorting.moveGoods(1, 0));
    sorting.selectKind(1);
    // The flag drops as soon as another kind is chosen, before its goods are read, so the order of
    // A can never be saved for B.
    QVERIFY(!sorting.goodsOrderChanged());
    QTRY_COMPARE(column(sorting.goods(), "goodsName"), QStringList{"b1"});
    sorting.selectKind(0);
    // Coming back reads A from the database again, and a1 before a2 shows that the unsaved move
    // was never written.
    QTRY_COMPARE(column(sorting.goods(), "goodsName"), (QStringList{"a1", "a2"}));
    QVERIFY(!sorting.goodsOrderChanged());
    // Nothing unsaved: saving writes nothing.
    QSignalSpy finished(&sorting, &GoodsSortingController::finished);
    sorting.saveGoods();
    QCOMPARE(finished.size(), 0);
}

// Runs with a QCoreApplication and no display. The controllers need its event loop for their
// background reads, but no window is created.
QTEST_GUILESS_MAIN(TestExtensionViewControllers)
#include "tst_extension_view_controllers.moc"
