/*
 * Drives the credit, party and earnings screens through their QML items and checks both what they
 * show and what reaches the database. Each test inserts its rows first, then calls open() to build
 * the view, finds items by object name and presses or types into them. Lists fill asynchronously,
 * so the first look at a row after opening a view is a retrying check, while stored values are
 * compared directly. The tests share one context, database and toast, which init() resets;
 * cleanup() drops the view and waits for the reads still running.
 */
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "support/shop_rows.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// A statically linked QML plugin has to be referenced from the program, or the linker may drop it
// and its types stay unknown to the engine.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

using TestSupport::firstValue;
using TestSupport::insertCredit;
using TestSupport::insertRow;

// The credit, party and earnings views as a shopkeeper uses them: the real
// QML over a real shop database, pressed by name.
class TestCreditScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void creditSettledOnScreenMovesToTheSettledPage();
    void partPaymentAboveTheRestIsRefused();
    void clearingARatingAsksFirst();
    void partyPageOpensAndGoesBack();
    void earningsLoadPageByPage();

private:
    // Popups are QObjects but not QQuickItems, so they are looked up as plain objects below the
    // view. open() must have run first, and the result is null when no object has that name.
    QObject* popup(const char* name) const { return m_view->findChild<QObject*>(QLatin1String(name)); }
    // A tab is chosen by checking its button, as a tap does.
    void chooseTab(const QString& name)
    {
        QQuickItem* tab = find(name);
        QVERIFY2(tab, qPrintable(name));
        tab->setProperty("checked", true);
    }
    void open(const char* view);
    // A missing item gives a marker instead of a null access, so a comparison fails with a
    // readable text and a retrying one can wait for the item to appear.
    QString text(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    std::unique_ptr<QQuickItem> m_view;
};

void TestCreditScreens::initTestCase()
{
    // When this check fails, Qt Test runs none of the test functions.
    QVERIFY(setUpScreen());
}

void TestCreditScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestCreditScreens::init()
{
    // Every test on a clean warehouse 1.
    SQLite::Database& db = m_context->database.open();
    // Rows left by an earlier test would change counts and totals. These are the tables the tests
    // write to; a test that fills another one has to add it here.
    for (const char* table : {"exwarehouse_1", "statisticsStorage_1", "customer_1", "suppliers_1"})
        db.exec(std::string("delete from ") + table);
    m_context->toast.hide();
}

void TestCreditScreens::cleanup()
{
    // The view goes before the wait, so it cannot ask for more reads, and no read is still running
    // when the next init() deletes rows.
    m_view.reset();
    m_context->readPool.waitForDone();
}

void TestCreditScreens::open(const char* view)
{
    // The bare type name becomes an object declaration, such as "EarningsView {}".
    m_view = create(QByteArray(view) + " {}", QSize(1180, 760));
    QVERIFY2(m_view, qPrintable(m_createError));
}

void TestCreditScreens::creditSettledOnScreenMovesToTheSettledPage()
{
    // The first credit has 100 - 30 = 70 left and the second 8 - 0 = 8, which gives the open total
    // of 78.00 below.
    insertCredit(m_context->database, true, "c1", "可乐", "张三", "100", "30", "2026.03.02 10:00");
    insertCredit(m_context->database, true, "c2", "雪碧", "李四", "8", "0");
    open("CreditManagementView");
    // Waiting for the second tile means both rows are in before the total is read.
    QTRY_VERIFY(find(QStringLiteral("creditTile_1")));
    QCOMPARE(text(QStringLiteral("creditTotal")), QStringLiteral("待收款总额：78.00￥"));
    // Every tile has its own settleButton, so the search starts inside the wanted tile.
    press(findIn(find(QStringLiteral("creditTile_0")), QStringLiteral("settleButton")), QStringLiteral("settle"));
    QObject* dialog = popup("creditSettleDialog");
    // A popup's opened turns true only when its enter transition has finished, hence the retry
    // before pressing inside it.
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("收款操作"));
    QCOMPARE(text(QStringLiteral("settleLine")), QStringLiteral("可乐　待收款 70.00￥"));
    press(QStringLiteral("settleWholeChoice"));
    QObject* confirm = popup("settleWholeDialog");
    QTRY_VERIFY(confirm->property("opened").toBool());
    QQuickItem* yes = find(QStringLiteral("confirmDialogConfirm"));
    // A double press settles once.
    press(yes, QStringLiteral("confirm"));
    // Emitting the signal directly reaches the handler even if the closing dialog no longer takes
    // mouse input.
    QMetaObject::invokeMethod(yes, "clicked");
    QCOMPARE(m_context->toast.text(), QStringLiteral("已全部收款 70.00￥"));
    // Gone from the open list at once.
    QVERIFY(!find(QStringLiteral("creditTile_1")));
    QCOMPARE(text(QStringLiteral("creditOpenCount")), QStringLiteral("未结清 1 笔"));
    QCOMPARE(firstValue(m_context->database, "select count(*) from exwarehouse_1 where BG_paymentMark = '1'"),
             QStringLiteral("1"));
    // Settling leaves a bracketed note in the remark, so a second run would show up as a second
    // note.
    QCOMPARE(firstValue(m_context->database, "select BG_goodsMark from exwarehouse_1 where BG_recallGoodsId = 'c1'")
                 .count(QStringLiteral("[已收款:")),
             1);

    press(QStringLiteral("settledRecordsButton"));
    QTRY_VERIFY(find(QStringLiteral("settledRow_0")));
    // The settled total counts the full 100, with the 30 paid earlier, not just the 70 collected
    // now.
    QCOMPARE(text(QStringLiteral("settledTotal")), QStringLiteral("已收款总额：100.00￥"));
    QCOMPARE(text(QStringLiteral("settledCount")), QStringLiteral("共 1 笔"));
    press(QStringLiteral("settledPageBack"));
    QTRY_VERIFY(find(QStringLiteral("creditTile_0")));
}

void TestCreditScreens::partPaymentAboveTheRestIsRefused()
{
    insertCredit(m_context->database, true, "c1", "可乐", "张三", "100", "30");
    open("CreditManagementView");
    QTRY_VERIFY(find(QStringLiteral("creditTile_0")));
    press(findIn(find(QStringLiteral("creditTile_0")), QStringLiteral("settleButton")), QStringLiteral("settle"));
    QTRY_VERIFY(popup("creditSettleDialog")->property("opened").toBool());
    press(QStringLiteral("settlePartChoice"));
    QObject* part = popup("settlePartDialog");
    QTRY_VERIFY(part->property("opened").toBool());
    QCOMPARE(part->property("hint").toString(), QStringLiteral("已收款30.00，还需收款70.00"));
    QQuickItem* field = find(QStringLiteral("textInputField"));
    QVERIFY(field);
    // The trailing return submits the entry. It is 0.01 above the rest, which is already too much.
    typeAtCursor(field, QStringLiteral("70.01\r"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("输入金额不对，最多可收款70.00"));
    // The dialog stays with the entry; nothing is written.
    QVERIFY(part->property("visible").toBool());
    QCOMPARE(field->property("text").toString(), QStringLiteral("70.01"));
    // Both columns are joined into one string because firstValue yields a single value. "0|30" is
    // the row exactly as inserted.
    QCOMPARE(firstValue(m_context->database, "select BG_paymentMark || '|' || BG_paymentPrice from exwarehouse_1"),
             QStringLiteral("0|30"));
    // Within the rounding it settles the whole rest.
    field->setProperty("text", QString());
    // An excess of 0.0005 is accepted, and the stored sum becomes 100.00, not 100.0005.
    typeAtCursor(field, QStringLiteral("70.0005\r"));
    QTRY_VERIFY(!part->property("visible").toBool());
    QCOMPARE(m_context->toast.text(), QStringLiteral("已全部收款 70.00￥"));
    QCOMPARE(firstValue(m_context->database, "select BG_paymentMark || '|' || BG_paymentPrice from exwarehouse_1"),
             QStringLiteral("1|100.00"));
    QTRY_VERIFY(find(QStringLiteral("creditsEmpty")));
}

void TestCreditScreens::clearingARatingAsksFirst()
{
    insertRow(m_context->database, "customer_1", {{"BG_cName", "王五"}, {"BG_starValue", "3"}});
    open("PurchaseSalesView");
    QTRY_VERIFY(find(QStringLiteral("tabCustomers")));
    chooseTab(QStringLiteral("tabCustomers"));
    QTRY_VERIFY(find(QStringLiteral("partyRow_王五")));
    QCOMPARE(find(QStringLiteral("tabCustomers"))->property("text").toString(), QStringLiteral("客户 (1)"));
    // Pressing the star that equals the present rating asks to clear it rather than to set it
    // again.
    press(findIn(find(QStringLiteral("partyRow_王五")), QStringLiteral("star_3")), QStringLiteral("star 3"));
    QObject* dialog = popup("starDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("设置等级"));
    QCOMPARE(dialog->property("message").toString(), QStringLiteral("确定清除「王五」的等级吗？"));
    press(QStringLiteral("confirmDialogConfirm"));
    QCOMPARE(firstValue(m_context->database, "select BG_starValue from customer_1"), QString());
    QQuickItem* row = find(QStringLiteral("partyRow_王五"));
    QCOMPARE(row->property("stars").toInt(), 0);
    // A new customer from the special-price tab.
    chooseTab(QStringLiteral("tabSpecialPrices"));
    // This tab lists prices, not parties, yet its add button creates a customer.
    QTRY_VERIFY(find(QStringLiteral("specialPricesEmpty")));
    press(QStringLiteral("addPartyButton"));
    QObject* add = popup("addPartyDialog");
    QTRY_VERIFY(add->property("opened").toBool());
    QCOMPARE(add->property("title").toString(), QStringLiteral("新增客户"));
    QCOMPARE(add->property("hint").toString(), QStringLiteral("请输入客户名称"));
    typeAtCursor(find(QStringLiteral("textInputField")), QStringLiteral("Lee\r"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("已新增客户: Lee"));
    QCOMPARE(firstValue(m_context->database, "select count(*) from customer_1 where BG_cName = 'Lee'"), QStringLiteral("1"));
    // The row is stored at once, but the tab's count follows only after the list is read again.
    QTRY_COMPARE(find(QStringLiteral("tabCustomers"))->property("text").toString(), QStringLiteral("客户 (2)"));
}

void TestCreditScreens::partyPageOpensAndGoesBack()
{
    insertRow(m_context->database, "suppliers_1", {{"BG_cName", "宏达"}, {"BG_phoneNum", "021-1"}});
    insertRow(m_context->database, "statisticsStorage_1",
              {{"BG_goodsKind", "饮料"}, {"BG_goodsName", "可乐"}, {"BG_suppliersName", "宏达"}, {"BG_goodsCount", "24"},
               {"BG_goodsPrice", "48"}, {"BG_goodsStorageTime", "2026.03.01 09:00"}});
    open("PurchaseSalesView");
    QTRY_VERIFY(find(QStringLiteral("partyRow_宏达")));
    // The label is taken as the badge's first child, so putting another item before it in the QML
    // breaks this check.
    QCOMPARE(findIn(find(QStringLiteral("partyRow_宏达")), QStringLiteral("recordBadge"))->childItems().at(0)
                 ->property("text").toString(),
             QStringLiteral("入库 1"));
    press(QStringLiteral("partyRow_宏达"));
    QTRY_VERIFY(find(QStringLiteral("partyRecord_0")));
    QVERIFY(!find(QStringLiteral("partyRow_宏达")));
    QCOMPARE(text(QStringLiteral("partyPageName")), QStringLiteral("宏达"));
    QCOMPARE(text(QStringLiteral("partyPageTitle")), QStringLiteral("入库记录"));
    // The stored price is already the sum for all 24 pieces and is not multiplied by the count.
    QCOMPARE(find(QStringLiteral("partyRecord_0"))->property("amount").toString(), QStringLiteral("48.00 ￥"));
    press(QStringLiteral("partyPageBack"));
    QTRY_VERIFY(find(QStringLiteral("partyRow_宏达")));
}

void TestCreditScreens::earningsLoadPageByPage()
{
    // 130 rows make one full page of 100 and a second of 30. The minutes differ for each row:
    // number 75 gets 01:15.
    for (int i = 0; i < 130; ++i)
        insertRow(m_context->database, "exwarehouse_1",
                  {{"BG_goodsKind", "饮料"}, {"BG_goodsName", QStringLiteral("可乐%1").arg(i)}, {"BG_goodsCount", "1"},
                   {"BG_goodsPrice", "5"}, {"BG_goodsOldPurchasePrice", "3"},
                   {"BG_goodsStorageTime", QStringLiteral("2026.03.01 %1:%2").arg(i / 60, 2, 10, QLatin1Char('0'))
                                               .arg(i % 60, 2, 10, QLatin1Char('0'))}});
    open("EarningsView");
    QObject* controller = m_view->property("controller").value<QObject*>();
    QTRY_COMPARE(text(QStringLiteral("earningsCount")), QStringLiteral("已加载 100 笔"));
    // Totals cover the loaded rows only: 100 × 5 income and 100 × (5 - 3) profit.
    QCOMPARE(text(QStringLiteral("incomeBadgeValue")), QStringLiteral("500.00¥"));
    QCOMPARE(text(QStringLiteral("profitBadgeValue")), QStringLiteral("200.00¥"));
    QVERIFY(find(QStringLiteral("earningsFilterBar")));
    // Scrolled to the end, the next page comes.
    QQuickItem* list = find(QStringLiteral("earningsList"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_COMPARE(text(QStringLiteral("earningsCount")), QStringLiteral("共 130 笔记录"));
    QCOMPARE(text(QStringLiteral("incomeBadgeValue")), QStringLiteral("650.00¥"));
    QTRY_VERIFY(find(QStringLiteral("earningsFooter")));
    QCOMPARE(find(QStringLiteral("earningsFooter"))->property("enabled").toBool(), false);
    // The search reloads after its pause and the totals follow.
    typeAtCursor(find(QStringLiteral("earningsSearch")), QStringLiteral("129"));
    // Right after typing the old count still stands. Only the name ending in 129 matches later,
    // leaving one sale of 5.00.
    QCOMPARE(text(QStringLiteral("earningsCount")), QStringLiteral("共 130 笔记录"));
    QTRY_COMPARE(text(QStringLiteral("earningsCount")), QStringLiteral("共 1 笔记录"));
    QCOMPARE(text(QStringLiteral("incomeBadgeValue")), QStringLiteral("5.00¥"));
    QCOMPARE(controller->property("searchText").toString(), QStringLiteral("129"));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCreditScreens)
#include "tst_credit_screens.moc"
