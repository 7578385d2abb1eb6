/*
 * Checks the controllers and list models behind the party, credit and earnings views without any
 * QML. A test that needs data fills a temporary Shop directly through SQL, hands its AppDatabase
 * to a controller, starts a load and waits for the read pool's answer before reading model roles
 * and display texts. Saving a rating or a settlement changes the database and the list at once,
 * whereas loads, pages and filters come back later. Shop is declared before the controller in each
 * test, so the controller is destroyed while its database still exists.
 */
#include "database/database_read_pool.h"
#include "database/local_database.h"
#include "export/purchase_sales_excel_exporter.h"
#include "export/xlsx_reader.h"
#include "features/warehouse/controllers/credit_controller.h"
#include "features/warehouse/controllers/earnings_controller.h"
#include "features/warehouse/controllers/purchase_sales_controller.h"
#include "support/api_test_support.h"
#include "support/shop_rows.h"
#include "ui/app_database.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestSupport::firstValue;
using TestSupport::insertCredit;
using TestSupport::insertRow;

namespace {

// A shop database with a read pool, as the views get it.
struct Shop {
    // The order of these members matters. The database and the pool need the folder's path, and
    // the app needs both of them. Destruction runs backwards, so the folder is removed last, after
    // its users are gone.
    QTemporaryDir dir;
    LocalDatabase database{dir.path()};
    DatabaseReadPool pool{dir.path()};
    AppDatabase app{database, pool};

    Shop() { database.open(); }
    // The destructor body runs before any member is destroyed, so reads still in the pool finish
    // while the database and the folder exist.
    ~Shop() { pool.waitForDone(); }

    // Stars are passed as text because the column holds text, which lets a test store an empty
    // rating.
    void party(bool supplier, const QString& name, const QString& stars, const QString& mark = {},
               const QString& phone = {})
    {
        insertRow(database, supplier ? "suppliers_1" : "customer_1",
                  {{"BG_cName", name}, {"BG_starValue", stars}, {"BG_mark", mark}, {"BG_phoneNum", phone}});
    }
    void records(bool supplier, const QString& party, int n)
    {
        // Record i is dated March i + 1, so the last one inserted is the newest. n must stay
        // within 31 to give real dates.
        for (int i = 0; i < n; ++i)
            insertRow(database, supplier ? "statisticsStorage_1" : "exwarehouse_1",
                      {{"BG_goodsKind", "饮料"},
                       {"BG_goodsName", "可乐"},
                       {supplier ? "BG_suppliersName" : "BG_customerName", party},
                       {"BG_goodsCount", "3"},
                       {"BG_goodsPrice", "7.5"},
                       {"BG_goodsStorageTime", QStringLiteral("2026.03.%1 10:00").arg(i + 1, 2, 10, QLatin1Char('0'))}});
    }
    // A stock-out record with its cost, for the earnings.
    void sale(int warehouse, const QString& name, const QString& customer, double amount, double cost, int day)
    {
        // Names starting with A go to one kind and the rest to another. The time is built from
        // day: 249 gives 249 % 28 + 1 = 26, hour 249 / 60 = 4 and minute 249 % 60 = 9, so
        // 2026.01.26 04:09. Hour and minute together keep the times distinct below 1440, but the
        // dates wrap every 28 rows, so time order is not insertion order.
        insertRow(database, "exwarehouse_" + std::to_string(warehouse),
                  {{"BG_goodsKind", name.startsWith(QLatin1Char('A')) ? "甲类" : "乙类"},
                   {"BG_goodsName", name},
                   {"BG_customerName", customer},
                   {"BG_goodsCount", "1"},
                   {"BG_goodsPrice", QString::number(amount)},
                   {"BG_goodsOldPurchasePrice", QString::number(cost)},
                   {"BG_goodsStorageTime", QStringLiteral("2026.01.%1 %2:%3")
                                               .arg(day % 28 + 1, 2, 10, QLatin1Char('0'))
                                               .arg(day / 60 % 24, 2, 10, QLatin1Char('0'))
                                               .arg(day % 60, 2, 10, QLatin1Char('0'))}});
    }
};

// Reads through count() and partyAt(), so it gives the rows as shown, after sorting and searching.
QStringList names(const PartyListModel& model)
{
    QStringList list;
    for (int row = 0; row < model.count(); ++row)
        list << model.partyAt(row)->contact.name;
    return list;
}

// Both flags are checked, since not loading could also mean that no load has started yet.
void waitIdle(const PurchaseSalesController& controller)
{
    QTRY_VERIFY(!controller.loading() && controller.loaded());
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name, which then runs once per
// row. No state is shared between tests, so there is no init() or cleanup().
class TestCreditViews : public QObject {
    Q_OBJECT

private slots:
    // Parties
    void starValues_data();
    void starValues();
    void partiesOrderedByStarsRecordsAndName();
    void starTapsAskAndSaveOnce_data();
    void starTapsAskAndSaveOnce();
    void newPartyFollowsTheTab_data();
    void newPartyFollowsTheTab();
    void partyRecordsPage();
    void workbookHoldsThreeSheets();

    // Credit
    void partPaymentRefusals_data();
    void partPaymentRefusals();
    void settlementsFollowOnTheList_data();
    void settlementsFollowOnTheList();
    void wholeSettlementCannotRunTwice();
    void creditSearchKeepsTotalsOfAll();

    // Earnings
    void earningsPagesAndTotals();
    void earningsSearchWaitsAndStaleAnswersAreDropped();
    void earningsChoicesGrowWithTheLoadedRows();
};

// ---------------------------------------------------------------- parties

void TestCreditViews::starValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("stars");
    QTest::newRow("blank") << "" << 0;
    QTest::newRow("whole") << "3" << 3;
    // A rating may be stored as a decimal text; a plain integer conversion of "4.0" would fail and
    // give 0.
    QTest::newRow("double text") << "4.0" << 4;
    QTest::newRow("not a number") << "many" << 0;
    // Values outside the scale are pulled to its nearer end: 9 becomes 5 and -2 becomes 0.
    QTest::newRow("above five") << "9" << 5;
    QTest::newRow("negative") << "-2" << 0;
}

void TestCreditViews::starValues()
{
    QFETCH(QString, stored);
    QFETCH(int, stars);
    QCOMPARE(PartyListModel::starValue(stored), stars);
}

void TestCreditViews::partiesOrderedByStarsRecordsAndName()
{
    Shop shop;
    // Zed gets the most records but no stars and must still come last, which shows that stars
    // outrank records.
    shop.party(false, "Zed", "");
    shop.party(false, "Bob", "2");
    shop.party(false, "Amy", "2");
    shop.party(false, "Cat", "2", "VIP 大客户", "138");
    shop.party(false, "Dan", "5");
    shop.records(false, "Cat", 3);
    shop.records(false, "Zed", 9);
    PurchaseSalesController controller;
    // The database goes in through the property system, as a QML binding would set it. The
    // controller gets a pointer, so shop has to outlive it.
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    // The tester is attached before the load so that it also watches the signals sent while the
    // model fills. In this mode a broken model rule fails the test.
    QAbstractItemModelTester tester(controller.customers(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    controller.load();
    waitIdle(controller);
    // Stars first, then records, then the name for equal stars and counts.
    QCOMPARE(names(*controller.customers()), QStringList({"Dan", "Cat", "Amy", "Bob", "Zed"}));
    const PartyListModel& model = *controller.customers();
    // Row 1 is Cat. The phone and the remark are joined by three spaces.
    QCOMPARE(model.data(model.index(1), PartyListModel::DetailRole).toString(), QStringLiteral("138   VIP 大客户"));
    QCOMPARE(model.data(model.index(1), PartyListModel::RecordsRole).toInt(), 3);
    // Dan has no records and gets a count of 0.
    QCOMPARE(model.data(model.index(0), PartyListModel::RecordsRole).toInt(), 0);
    QCOMPARE(model.data(model.index(0), PartyListModel::InitialRole).toString(), QStringLiteral("D"));
    // The search looks at names and remarks, without case.
    controller.customers()->setSearchText(QStringLiteral("  vip "));
    // The search text is trimmed, and "vip" finds Cat through the remark "VIP 大客户", not through
    // the name.
    QCOMPARE(names(*controller.customers()), QStringList({"Cat"}));
    controller.customers()->setSearchText(QStringLiteral("nobody"));
    QCOMPARE(controller.customers()->count(), 0);
    // count() follows the search while total() keeps all five parties.
    QCOMPARE(controller.customers()->total(), 5);
}

void TestCreditViews::starTapsAskAndSaveOnce_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("tapped");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("saved");
    QTest::newRow("set") << "" << 4 << "确定把「Amy」的等级设为 4 星吗？" << "4";
    QTest::newRow("change") << "3" << 1 << "确定把「Amy」的等级设为 1 星吗？" << "1";
    // The same star tapped twice means no rating, so an empty text is saved instead of 3.
    QTest::newRow("tap the rating again clears it") << "3" << 3 << "确定清除「Amy」的等级吗？" << "";
}

void TestCreditViews::starTapsAskAndSaveOnce()
{
    QFETCH(QString, stored);
    QFETCH(int, tapped);
    QFETCH(QString, question);
    QFETCH(QString, saved);
    Shop shop;
    shop.party(true, "Amy", stored);
    // Bob's 2 stars lie between Amy's old and new rating in every data row. A sort after saving
    // would therefore swap the two: with "set", Amy starts below Bob and her 4 stars would move
    // her above him.
    shop.party(true, "Bob", "2");
    PurchaseSalesController controller;
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    controller.load();
    waitIdle(controller);
    // Row and order are taken before the change, because the later checks rely on the row staying
    // where it was.
    const int row = names(*controller.suppliers()).indexOf(QStringLiteral("Amy"));
    const QStringList order = names(*controller.suppliers());
    // Asking only remembers the row and the stars and returns the question; confirmStars() does
    // the saving and forgets them.
    QCOMPARE(controller.askStars(true, row, tapped), question);
    QVERIFY(controller.confirmStars());
    // A second press finds nothing asked.
    QVERIFY(!controller.confirmStars());
    QCOMPARE(firstValue(shop.database, "select BG_starValue from suppliers_1 where BG_cName = 'Amy'"), saved);
    // An empty saved text converts to 0, which is how the model shows a cleared rating.
    QCOMPARE(controller.suppliers()->partyAt(row)->stars, saved.toInt());
    // The row changes in place; the order waits for the next load.
    QCOMPARE(names(*controller.suppliers()), order);
    // A row outside the list gives no question and leaves nothing to confirm.
    QCOMPARE(controller.askStars(true, 99, 1), QString());
    QVERIFY(!controller.confirmStars());
}

void TestCreditViews::newPartyFollowsTheTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("suppliers") << 0 << "suppliers_1" << "已新增供应商: 新友";
    QTest::newRow("customers") << 1 << "customer_1" << "已新增客户: 新友";
    // The third tab shows special prices, but a party added there is a customer.
    QTest::newRow("special prices") << 2 << "customer_1" << "已新增客户: 新友";
}

void TestCreditViews::newPartyFollowsTheTab()
{
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(QString, message);
    Shop shop;
    PurchaseSalesController controller;
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    controller.load();
    waitIdle(controller);
    // The spy starts after the load, so it counts only messages caused by adding.
    QSignalSpy messages(&controller, &PurchaseSalesController::message);
    controller.addParty(tab, QStringLiteral("  新友 "));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), message);
    // The stored name has lost the blanks typed around it.
    QCOMPARE(firstValue(shop.database, "select count(*) from " + table.toStdString() + " where BG_cName = '新友'"),
             QStringLiteral("1"));
    // The opposite table must stay empty, so a party cannot land on both sides.
    const std::string other = table == QLatin1String("suppliers_1") ? "customer_1" : "suppliers_1";
    QCOMPARE(firstValue(shop.database, "select count(*) from " + other), QStringLiteral("0"));
    // The list shows it after the reload.
    QTRY_COMPARE((tab == 0 ? controller.suppliers() : controller.customers())->total(), 1);
    // A blank name adds nothing.
    controller.addParty(tab, QStringLiteral("   "));
    // The blank name is dropped silently: the count stays at the one message from before.
    QCOMPARE(messages.size(), 1);
}

void TestCreditViews::partyRecordsPage()
{
    Shop shop;
    shop.party(true, "Amy", "");
    shop.records(true, "Amy", 3);
    // Bob's records have no matching party row, so Amy is the only supplier and sits in row 0. His
    // two records must not appear on her page.
    shop.records(true, "Bob", 2);
    // The April date makes this record newer than the three from March, although a plain insertion
    // order would put it last.
    insertRow(shop.database, "statisticsStorage_1",
              {{"BG_goodsKind", "零食"}, {"BG_goodsName", "薯片"}, {"BG_suppliersName", "Amy"}, {"BG_goodsCount", "1.5"},
               {"BG_goodsPrice", "12.345"}, {"BG_goodsMark", "加急"}, {"BG_goodsStorageTime", "2026.04.01 08:00"}});
    PurchaseSalesController controller;
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    QAbstractItemModelTester tester(controller.records(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    controller.load();
    waitIdle(controller);
    controller.openParty(true, 0);
    // The party's name is set as soon as the page opens, before its records have been read.
    QCOMPARE(controller.recordParty(), QStringLiteral("Amy"));
    QTRY_VERIFY(!controller.recordsLoading());
    const PartyRecordModel& records = *controller.records();
    // Three generated records and the extra one; Bob's are left out.
    QCOMPARE(records.count(), 4);
    // Newest first.
    QCOMPARE(records.data(records.index(0), PartyRecordModel::TitleRole).toString(), QStringLiteral("零食 / 薯片"));
    QCOMPARE(records.data(records.index(0), PartyRecordModel::DetailRole).toString(),
             QStringLiteral("时间: 2026.04.01 08:00   备注: 加急"));
    QCOMPARE(records.data(records.index(0), PartyRecordModel::QuantityRole).toString(), QStringLiteral("1.50 件"));
    // Amounts are rounded to two decimals, so 12.345 shows as 12.35.
    QCOMPARE(records.data(records.index(0), PartyRecordModel::AmountRole).toString(), QStringLiteral("12.35 ￥"));
    // Without a remark the detail ends after the time, with no empty remark label. Of the
    // generated records the third, from March 3, is the newest.
    QCOMPARE(records.data(records.index(1), PartyRecordModel::DetailRole).toString(),
             QStringLiteral("时间: 2026.03.03 10:00"));
    QVERIFY(records.data(records.index(1), PartyRecordModel::IncomingRole).toBool());
}

void TestCreditViews::workbookHoldsThreeSheets()
{
    Shop shop;
    shop.party(true, "供甲", "3", "老朋友", "021");
    shop.records(true, "供甲", 2);
    shop.party(false, "客乙", "");
    insertRow(shop.database, "specialCustomerPrice_1",
              {{"BG_cName", "客乙"}, {"BG_wGoodsName", "可乐"}, {"BG_wPrice", "3"}, {"BG_specialPrice", "2.5"},
               {"BG_bg_updateTime", "2026-03-01 10:00:00.000"}});
    // This price has neither a customer nor an agreed price. It still gets a row in the workbook,
    // with the listed price of 4.
    insertRow(shop.database, "specialCustomerPrice_1",
              {{"BG_cName", ""}, {"BG_wGoodsName", "雪碧"}, {"BG_wPrice", "4"}, {"BG_specialPrice", ""},
               {"BG_bg_updateTime", "2026-02-01 10:00:00.000"}});
    QTemporaryDir downloads;
    PurchaseSalesController controller;
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    // Exports go to a temporary folder, so the test leaves nothing in the user's own downloads.
    controller.setExportFolders({downloads.path()});
    // A fixed clock makes the file name predictable: 09:07:02 on 5 March 2026 becomes
    // 20260305_090702. It also puts both exports below in the same second.
    controller.setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)); });
    controller.load();
    waitIdle(controller);
    QSignalSpy messages(&controller, &PurchaseSalesController::message);
    TestSupport::await(controller.exportTask());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("进销关系已导出到下载目录"));
    QCOMPARE(messages.at(0).at(1).toInt(), 4000);
    // The path is copied because the second export replaces lastExportPath().
    const QString first = controller.lastExportPath();
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("进销关系-20260305_090702.xlsx"));

    XlsxReader reader;
    QVERIFY2(reader.open(first), qPrintable(reader.error()));
    QCOMPARE(reader.sheetNames(), QStringList({"供应商", "客户", "一客一价"}));
    const auto suppliers = reader.sheet(0);
    QVERIFY(suppliers);
    // Rows and columns count from 1, and row 1 holds the headings, so data starts in row 2.
    QCOMPARE(suppliers->text(1, 1), QStringLiteral("名称"));
    QCOMPARE(suppliers->text(1, 5), QStringLiteral("入库单数"));
    QVERIFY(suppliers->cell(1, 1)->bold);
    QCOMPARE(suppliers->text(2, 1), QStringLiteral("供甲"));
    QCOMPARE(suppliers->text(2, 2), QStringLiteral("021"));
    QCOMPARE(suppliers->text(2, 3), QStringLiteral("3"));
    QCOMPARE(suppliers->text(2, 4), QStringLiteral("老朋友"));
    QCOMPARE(suppliers->cell(2, 5)->number, 2.0);
    const auto customers = reader.sheet(1);
    QCOMPARE(customers->text(1, 5), QStringLiteral("出库单数"));
    QCOMPARE(customers->text(2, 1), QStringLiteral("客乙"));
    // A customer without stock-out records is exported with a count of 0.
    QCOMPARE(customers->cell(2, 5)->number, 0.0);
    const auto prices = reader.sheet(2);
    QCOMPARE(prices->text(1, 3), QStringLiteral("价格"));
    QCOMPARE(prices->text(2, 1), QStringLiteral("客乙"));
    QCOMPARE(prices->text(2, 2), QStringLiteral("可乐"));
    // The agreed price, else the listed one.
    QCOMPARE(prices->cell(2, 3)->number, 2.5);
    QCOMPARE(prices->text(3, 2), QStringLiteral("雪碧"));
    QCOMPARE(prices->cell(3, 3)->number, 4.0);
    // One heading row and two prices, so nothing follows row 3.
    QCOMPARE(prices->lastRow(), 3);

    // The same second again keeps the first file.
    TestSupport::await(controller.exportTask());
    // A name already taken gets a "-2" suffix instead of overwriting the earlier workbook.
    QCOMPARE(QFileInfo(controller.lastExportPath()).fileName(), QStringLiteral("进销关系-20260305_090702-2.xlsx"));
    QVERIFY(QFileInfo::exists(first));
}

// ---------------------------------------------------------------- credit

void TestCreditViews::partPaymentRefusals_data()
{
    // Side 0 is money to collect and side 1 money to pay; the side also decides the wording of the
    // refusal.
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // "" when it may be settled
    // The rest is 70 in every row. An excess of 0.0005 passes, while 70.01 further down is
    // refused, so the tolerance lies below one hundredth.
    QTest::newRow("within the rounding") << 0 << "70.0005" << "";
    QTest::newRow("the rest") << 0 << "70" << "";
    // Digits from a Chinese input method are read like ordinary ones, so this counts as 20.
    QTest::newRow("full-width digits") << 0 << "２０" << "";
    QTest::newRow("above the rest") << 0 << "70.01" << "输入金额不对，最多可收款70.00";
    QTest::newRow("above the rest, payable") << 1 << "100" << "输入金额不对，最多可还款70.00";
    QTest::newRow("zero") << 0 << "0" << "请正确输入收款金额";
    QTest::newRow("negative") << 1 << "-5" << "请正确输入还款金额";
    QTest::newRow("not a number") << 0 << "abc" << "请正确输入收款金额";
    QTest::newRow("empty") << 0 << "" << "请正确输入收款金额";
}

void TestCreditViews::partPaymentRefusals()
{
    QFETCH(int, side);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    // partRefusal() needs no controller object. It returns no value when the sum is acceptable,
    // which becomes an empty text here.
    QCOMPARE(CreditController::partRefusal(typed, 70, CreditController::sideOf(side)).value_or(QString()), refusal);
}

void TestCreditViews::settlementsFollowOnTheList_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("typed"); // "" for the whole rest
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored"); // payment mark | paid
    QTest::addColumn<int>("openLeft");
    QTest::addColumn<QString>("restAfter"); // of the part-paid tile
    QTest::newRow("whole") << 0 << "" << "已全部收款 70.00￥" << "1|100.00" << 1 << "";
    // 30 paid before plus 20 now gives 50 paid and 50 left, and the credit stays open with mark 0.
    QTest::newRow("part") << 0 << "20" << "已收款 20.00￥" << "0|50.00" << 2 << "待收 50.00￥";
    // A part payment that reaches the rest within the tolerance is treated as a whole settlement,
    // in its message as well as in its mark.
    QTest::newRow("part within the rounding") << 0 << "70.0005" << "已全部收款 70.00￥" << "1|100.00" << 1 << "";
    QTest::newRow("whole payable") << 1 << "" << "已全部还款 70.00￥" << "1|100.00" << 1 << "";
    // 30 + 69.5 = 99.50 paid, so 0.50 is still owed and both credits remain in the list.
    QTest::newRow("part payable") << 1 << "69.5" << "已还款 69.50￥" << "0|99.50" << 2 << "待付 0.50￥";
}

void TestCreditViews::settlementsFollowOnTheList()
{
    QFETCH(int, side);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(int, openLeft);
    QFETCH(QString, restAfter);
    Shop shop;
    const bool receivable = side == 0;
    insertCredit(shop.database, receivable, "c1", "可乐", "张三", "100", "30", "2026.03.02 10:00");
    // The earlier time puts this credit in row 1 below c1, and its empty party has to show as not
    // filled in.
    insertCredit(shop.database, receivable, "c2", "雪碧", "", "40", "0", "2026.03.01 10:00");
    // The settled page shows the goods' newest picture.
    insertRow(shop.database, "goodsImage_1", {{"BG_imageName", "饮料_可乐"}, {"BG_imageUrl", "/old.png"}});
    insertRow(shop.database, "goodsImage_1", {{"BG_imageName", "饮料_可乐"}, {"BG_imageUrl", "/new.png"}});
    // The blank address is the newest picture row and must be passed over, so /new.png is expected
    // rather than this one or /old.png.
    insertRow(shop.database, "goodsImage_1", {{"BG_imageName", "饮料_可乐"}, {"BG_imageUrl", " "}});
    CreditController controller;
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    // The same checks run for both sides; from here on, open is whichever list the data row
    // picked.
    CreditListModel& open = side == 0 ? *controller.receivables() : *controller.payables();
    QAbstractItemModelTester tester(&open, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester settledTester(side == 0 ? controller.settledReceivables() : controller.settledPayables(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    controller.load();
    QTRY_COMPARE(open.count(), 2);
    // 100 - 30 = 70 and 40 - 0 = 40 make 110.00.
    QCOMPARE(open.totalText(), QStringLiteral("110.00￥"));
    const QString word = receivable ? QStringLiteral("收款") : QStringLiteral("还款");
    QCOMPARE(open.data(open.index(0), CreditListModel::DetailRole).toString(),
             (receivable ? QStringLiteral("客户") : QStringLiteral("供应商"))
                 + QStringLiteral(": 张三   数量: 2   总额: 100.00   已") + word
                 + QStringLiteral(": 30.00   时间: 2026.03.02 10:00"));
    QVERIFY(open.data(open.index(1), CreditListModel::DetailRole).toString().contains(QStringLiteral(": 未填写   ")));
    QCOMPARE(open.data(open.index(0), CreditListModel::RestRole).toString(),
             (receivable ? QStringLiteral("待收 ") : QStringLiteral("待付 ")) + QStringLiteral("70.00￥"));

    // beginSettle() marks row 0 as being settled and returns the texts for the dialogs. The settle
    // calls below act on that row without naming it again.
    const QVariantMap texts = controller.beginSettle(side, 0);
    QCOMPARE(texts.value("title").toString(), word + QStringLiteral("操作"));
    QCOMPARE(texts.value("line").toString(), QStringLiteral("可乐　待") + word + QStringLiteral(" 70.00￥"));
    QCOMPARE(texts.value("whole").toString(), QStringLiteral("全部") + word);
    QCOMPARE(texts.value("part").toString(), QStringLiteral("部分") + word);
    QCOMPARE(texts.value("wholeQuestion").toString(), QStringLiteral("该订单已全部") + word + QStringLiteral("？"));
    QCOMPARE(texts.value("partHint").toString(),
             QStringLiteral("已") + word + QStringLiteral("30.00，还需") + word + QStringLiteral("70.00"));
    QVERIFY(controller.settling());
    const QVariantMap outcome = typed.isEmpty() ? controller.settleWhole() : controller.settlePart(typed);
    QVERIFY(outcome.value("ok").toBool());
    QCOMPARE(outcome.value("message").toString(), message);
    // A successful payment ends the settlement, even when it was only a part.
    QVERIFY(!controller.settling());
    const std::string table = receivable ? "exwarehouse_1" : "statisticsStorage_1";
    QCOMPARE(firstValue(shop.database, "select BG_paymentMark || '|' || BG_paymentPrice from " + table
                                           + " where BG_recallGoodsId = 'c1'"),
             stored);
    // At once, before any read comes back.
    QCOMPARE(open.openCount(), openLeft);
    // Settling starts fresh reads of the open and settled lists. Both have to be back before the
    // counts are checked again, to show that the reload agrees with the immediate change.
    QTRY_VERIFY(!controller.loading() && !controller.settledLoading());
    QCOMPARE(open.openCount(), openLeft);
    const SettledCreditModel& settled = side == 0 ? *controller.settledReceivables() : *controller.settledPayables();
    // Only c1 can have been closed, so one open credit left means one settled credit, and two mean
    // none.
    QCOMPARE(settled.count(), openLeft == 1 ? 1 : 0);
    if (openLeft == 1) {
        QCOMPARE(open.totalText(), QStringLiteral("40.00￥"));
        // The settled total holds the full 100, not the 70 paid last.
        QCOMPARE(settled.totalText(), QStringLiteral("100.00￥"));
        QCOMPARE(settled.data(settled.index(0), SettledCreditModel::TitleRole).toString(), QStringLiteral("饮料-可乐"));
        QCOMPARE(settled.data(settled.index(0), SettledCreditModel::ImageRole).toString(), QStringLiteral("/new.png"));
        // The unit price is worked out from the whole amount: 100 / 2 = 50.00.
        QCOMPARE(settled.data(settled.index(0), SettledCreditModel::DetailRole).toString(),
                 (receivable ? QStringLiteral("客户") : QStringLiteral("供应商"))
                     + QStringLiteral(": 张三   数量: 2   单价: 50.00"));
        QVERIFY(settled.data(settled.index(0), SettledCreditModel::TimeRole)
                    .toString()
                    .startsWith(QStringLiteral("时间: 2026.03.02 10:00   备注: [已")));
    } else {
        QCOMPARE(open.data(open.index(0), CreditListModel::RestRole).toString(), restAfter);
        // The total falls by what was paid: 110 - 20 = 90.00, or 110 - 69.5 = 40.50.
        QCOMPARE(open.totalText(), QStringLiteral("%1￥").arg(110 - typed.toDouble(), 0, 'f', 2));
    }
}

void TestCreditViews::wholeSettlementCannotRunTwice()
{
    Shop shop;
    insertCredit(shop.database, true, "c1", "可乐", "张三", "100", "30");
    CreditController controller;
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    controller.load();
    QTRY_COMPARE(controller.receivables()->count(), 1);
    QSignalSpy settled(&controller, &CreditController::settled);
    controller.beginSettle(0, 0);
    QVERIFY(controller.settleWhole().value("ok").toBool());
    // The first call ended the settlement, so this one finds none begun. It reports failure with
    // an empty message, leaving the screen nothing to show for a double press.
    const QVariantMap second = controller.settleWhole();
    QVERIFY(!second.value("ok").toBool());
    QCOMPARE(second.value("message").toString(), QString());
    QCOMPARE(settled.size(), 1);
    QCOMPARE(firstValue(shop.database, "select BG_goodsMark from exwarehouse_1").count(QStringLiteral("[已收款:")), 1);
    // A refused part payment keeps the settlement begun and writes nothing.
    insertCredit(shop.database, true, "c2", "雪碧", "李四", "10", "0");
    controller.load();
    // The list was empty once c1 was settled, so a count of 1 means that c2 has been read.
    QTRY_COMPARE(controller.receivables()->count(), 1);
    controller.beginSettle(0, 0);
    QCOMPARE(controller.settlePart(QStringLiteral("10.01")).value("message").toString(),
             QStringLiteral("输入金额不对，最多可收款10.00"));
    // The settlement stays begun after a refusal, so another sum can be entered without choosing
    // the row again.
    QVERIFY(controller.settling());
    QCOMPARE(firstValue(shop.database, "select BG_paymentPrice from exwarehouse_1 where BG_recallGoodsId = 'c2'"),
             QStringLiteral("0"));
    // A row outside the list returns no texts and also drops the settlement begun for c2.
    QVERIFY(controller.beginSettle(0, 5).isEmpty());
    QVERIFY(!controller.settling());
}

void TestCreditViews::creditSearchKeepsTotalsOfAll()
{
    Shop shop;
    insertCredit(shop.database, false, "p1", "可乐", "Acme 供应", "10", "0");
    // 20 - 5 leaves 15, which with the 10 of the first row gives the 25.00 expected below.
    insertCredit(shop.database, false, "p2", "雪碧", "Best", "20", "5");
    CreditController controller;
    controller.setProperty("database", QVariant::fromValue(&shop.app));
    controller.load();
    CreditListModel& payables = *controller.payables();
    QTRY_COMPARE(payables.count(), 2);
    payables.setSearchText(QStringLiteral(" acme "));
    QCOMPARE(payables.count(), 1);
    QCOMPARE(payables.data(payables.index(0), CreditListModel::TitleRole).toString(), QStringLiteral("饮料 / 可乐"));
    // Both rows share the kind 饮料, so the goods name in the second word is what narrows the search
    // to one row.
    payables.setSearchText(QStringLiteral("饮料 雪碧"));
    QCOMPARE(payables.count(), 1);
    payables.setSearchText(QStringLiteral("nothing"));
    QCOMPARE(payables.count(), 0);
    // The count and the total describe all open credits, whatever the search hides.
    QCOMPARE(payables.openCount(), 2);
    QCOMPARE(payables.totalText(), QStringLiteral("25.00￥"));
    QCOMPARE(controller.receivables()->openCount(), 0);
}

// ---------------------------------------------------------------- earnings

void TestCreditViews::earningsPagesAndTotals()
{
    Shop shop;
    // The first five sales lose 10 - 12 = -2 each and the other 245 gain 10 - 4 = 6, so the profit
    // sum has to handle both signs.
    for (int i = 0; i < 250; ++i)
        shop.sale(2, i < 5 ? QStringLiteral("A%1").arg(i) : QStringLiteral("B%1").arg(i), {}, 10, i < 5 ? 12 : 4, i);
    // A sale in another warehouse, which would make 251 rows if the warehouse were ignored.
    shop.sale(1, QStringLiteral("other warehouse"), {}, 1, 0, 1);
    EarningsController controller;
    QAbstractItemModelTester tester(controller.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    controller.setWarehouseId(2);
    controller.setCurrency(QStringLiteral("$"));
    controller.setDatabase(&shop.app);
    controller.reload();
    // The flag is set before reload() returns, so the waiting line after it cannot pass too early.
    QVERIFY(controller.loading());
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(controller.model()->count(), 100);
    QVERIFY(controller.hasMore());
    QCOMPARE(controller.countText(), QStringLiteral("已加载 100 笔"));
    QCOMPARE(controller.footerText(), QStringLiteral("上拉加载更多"));
    // Only the 100 loaded rows count, 100 × 10, although 250 exist.
    QCOMPARE(controller.incomeText(), QStringLiteral("1000.00$"));
    controller.loadMore();
    QVERIFY(controller.loadingMore());
    // A second press while a page loads asks for nothing more.
    controller.loadMore();
    QTRY_VERIFY(!controller.loadingMore());
    // The repeated call neither loaded a further page nor added the same one twice.
    QCOMPARE(controller.model()->count(), 200);
    controller.loadMore();
    // The last page brings the remaining 50 rows, and with them hasMore() turns false.
    QTRY_COMPARE(controller.model()->count(), 250);
    QVERIFY(!controller.hasMore());
    QCOMPARE(controller.countText(), QStringLiteral("共 250 笔记录"));
    QCOMPARE(controller.footerText(), QStringLiteral("已全部加载，共 250 笔"));
    QCOMPARE(controller.incomeText(), QStringLiteral("2500.00$"));
    // 245 × 6 − 5 × 2
    QCOMPARE(controller.profitText(), QStringLiteral("1460.00$"));
    controller.loadMore();
    // With everything loaded, another request does not even start.
    QVERIFY(!controller.loadingMore());

    const EarningsListModel& rows = *controller.model();
    int loss = -1;
    // The dates wrap, so A1's row is searched for by name instead of being assumed.
    for (int row = 0; row < rows.count(); ++row) {
        if (rows.items().at(row).goodsName == QLatin1String("A1"))
            loss = row;
    }
    QVERIFY(loss >= 0);
    QVERIFY(!rows.data(rows.index(loss), EarningsListModel::UpRole).toBool());
    QCOMPARE(rows.data(rows.index(loss), EarningsListModel::ProfitRole).toString(), QStringLiteral("利润 -2.00$"));
    QCOMPARE(rows.data(rows.index(loss), EarningsListModel::IncomeRole).toString(), QStringLiteral("收入 10.00$"));
    QVERIFY(rows.data(rows.index(loss), EarningsListModel::DetailRole)
                .toString()
                .startsWith(QStringLiteral("客户: 未填写   数量: 1   时间: 2026.01.")));
    // Gains carry an explicit plus sign; the first four characters are the label, a blank and that
    // sign.
    QCOMPARE(rows.data(rows.index(0), EarningsListModel::ProfitRole).toString().left(4), QStringLiteral("利润 +"));
}

void TestCreditViews::earningsSearchWaitsAndStaleAnswersAreDropped()
{
    Shop shop;
    // Every third sale goes to 甲, which makes 50, and the other 100 go to 乙.
    for (int i = 0; i < 150; ++i)
        shop.sale(1, QStringLiteral("B%1").arg(i), i % 3 == 0 ? QStringLiteral("甲") : QStringLiteral("乙"), 10, 4, i);
    EarningsController controller;
    QCOMPARE(controller.searchDelay(), 350);
    controller.setDatabase(&shop.app);
    controller.reload();
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(controller.model()->count(), 100);

    // The default pause has been checked above; a shorter one keeps the test quick while leaving
    // room for the 20 ms check inside it.
    controller.setSearchDelay(100);
    controller.setSearchText(QStringLiteral("甲"));
    // Nothing before the pause ends.
    QTest::qWait(20);
    QVERIFY(!controller.loading());
    QCOMPARE(controller.model()->count(), 100);
    QTRY_COMPARE(controller.model()->count(), 50);
    QVERIFY(!controller.loading());
    QVERIFY(!controller.hasMore());
    // The totals follow the filter: 50 × 10 income and 50 × 6 profit.
    QCOMPARE(controller.incomeText(), QStringLiteral("500.00¥"));
    QCOMPARE(controller.profitText(), QStringLiteral("300.00¥"));
    QCOMPARE(controller.currentFilter().keyword, QStringLiteral("甲"));

    // A next page asked for under the old filter lands after the filter changed: dropped.
    controller.setSearchText({});
    // Reloading directly brings the full list back without waiting for the search pause. A second
    // page must exist for the next step.
    controller.reload();
    QTRY_VERIFY(!controller.loading());
    QVERIFY(controller.hasMore());
    // The semaphore starts empty, so each read stops in the hook until release() is called. This
    // keeps the page request unanswered while the filter changes.
    QSemaphore hold;
    shop.pool.setBeforeRead([&hold] { hold.acquire(); });
    controller.loadMore();
    controller.setChosenParties({QStringLiteral("乙")});
    // Two permits, one for the held page and one for the read started by the new filter. With only
    // one, a read would stay blocked and the pool would never finish.
    hold.release(2);
    QTRY_VERIFY(!controller.loading());
    // The pool has to be done, and late answers need their chance to arrive, before the checks can
    // show that the old page was dropped.
    shop.pool.waitForDone();
    TestSupport::settle();
    // The hook refers to hold, which is destroyed before shop, so it is removed while hold still
    // exists.
    shop.pool.setBeforeRead({});
    // Exactly the 100 sales of 乙. The old page would have added up to 50 rows, some of them from
    // 甲.
    QCOMPARE(controller.model()->count(), 100);
    for (const EarningsItem& item : controller.model()->items())
        QCOMPARE(item.customerName, QStringLiteral("乙"));
    // Dropping the old answer must still clear its flag, or loading further pages would stay
    // blocked.
    QVERIFY(!controller.loadingMore());
}

void TestCreditViews::earningsChoicesGrowWithTheLoadedRows()
{
    Shop shop;
    shop.sale(1, QStringLiteral("A1"), QStringLiteral("甲"), 10, 4, 1);
    // A customer made only of blanks counts as none and is missing from the party choices below.
    shop.sale(1, QStringLiteral("B1"), QStringLiteral(" "), 10, 4, 2);
    shop.sale(1, QStringLiteral("B2"), QStringLiteral("乙"), 10, 4, 3);
    EarningsController controller;
    controller.setDatabase(&shop.app);
    controller.setClock([] { return QDate(2026, 2, 14); });
    controller.reload();
    QTRY_VERIFY(!controller.loading());
    // Each kind is offered once, although B1 and B2 share one. The order follows character codes,
    // with 乙 before 甲.
    QCOMPARE(controller.kindOptions(), QStringList({"乙类", "甲类"}));
    QCOMPARE(controller.goodsOptions(), QStringList({"A1", "B1", "B2"}));
    QCOMPARE(controller.partyOptions(), QStringList({"乙", "甲"}));
    controller.openPicker(QStringLiteral("kinds"));
    QCOMPARE(controller.picker()->rowCount(), 2);
    // Choosing a kind reloads by itself, without the pause used for typed text; only A1 is left.
    controller.setChosenKinds({QStringLiteral("甲类")});
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(controller.model()->count(), 1);
    // Choices stay when the list narrows; a chosen customer is offered even before it is met.
    QCOMPARE(controller.goodsOptions(), QStringList({"A1", "B1", "B2"}));
    controller.setChosenParties({QStringLiteral("丙")});
    QVERIFY(controller.partyOptions().contains(QStringLiteral("丙")));
    QVERIFY(controller.hasAnyFilter());
    // The month comes from the clock set above. The range runs to the month's last day, February
    // 28, not to the current day, the 14th.
    controller.chooseThisMonth();
    QCOMPARE(controller.fromDateText(), QStringLiteral("2026-02-01"));
    QCOMPARE(controller.toDateText(), QStringLiteral("2026-02-28"));
    QCOMPARE(controller.timeLabelZh(), QStringLiteral("2026-02"));
    controller.clearFilters();
    QVERIFY(!controller.hasAnyFilter());
    QTRY_VERIFY(!controller.loading());
    // Clearing the filters reloads too, so all three sales return without a call to reload().
    QCOMPARE(controller.model()->count(), 3);
}

// Supplies main() for this test program; the moc output follows because the class is declared in
// this source file.
QTEST_MAIN(TestCreditViews)
#include "tst_credit_views.moc"
