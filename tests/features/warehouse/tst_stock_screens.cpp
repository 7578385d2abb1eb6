/*
 * Drives the stock panel through the object names of its items and checks the outcome on screen
 * and, for bookings, in the dashboard or the database. Before each test, init books the same four
 * goods into a warehouse number not used before and loads a dashboard for it; openPanel then
 * builds the panel on that dashboard. Bookings and dialog transitions finish later than the click
 * that starts them, so their results are polled with the QTRY macros. The numbers expected by the
 * tests follow from the quantities booked in init, so a change there has to be carried into them.
 */
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// Pulls the statically linked QML module into the executable; without the reference the linker may
// drop the plugin and its types would not be found.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

using TestSupport::await;

// The stock sections as a shopkeeper uses them: the real panel, its dialogs
// and page, typed into with keys, over a real shop database.
class TestStockScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void searchFiltersAndTakesAScannerBurst();
    void stockOutDialogRefusesAndKeepsEntries_data();
    void stockOutDialogRefusesAndKeepsEntries();
    void stockOutBooksOnceAndTheListFollows();
    void restockDialogBooks();
    void stockInPageBooksNewGoods();

private:
    // Popups are QObjects and not visual items, so they are looked up in the object tree under the
    // panel instead of with find.
    QObject* popup(const char* name) const { return m_panel->findChild<QObject*>(QLatin1String(name)); }
    // Reads the dashboard's own inventory and not the database, so polling it also proves that the
    // dashboard was refreshed after a booking. The -1 for an unknown name keeps missing goods
    // apart from goods with a stock of 0.
    double stockOf(const QString& name)
    {
        for (const WarehouseRecord& goods : m_dashboard->inventory()) {
            if (goods.goodsName == name)
                return goods.count;
        }
        return -1;
    }
    void openPanel(const QString& section);

    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<QQuickItem> m_panel;
    // Last warehouse number handed out. It is not reset between tests, which is what keeps one
    // test's records out of the next one's counts.
    int m_warehouse = 0;
};

void TestStockScreens::initTestCase()
{
    QVERIFY(setUpScreen({.toastHostReady = false}));
}

void TestStockScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestStockScreens::init()
{
    // A fresh shop for every test: the next warehouse of the same file.
    ++m_warehouse;
    // QtTest calls init once per data row, so the present tests use eight numbers: four rows of
    // the refusal test and four tests without data. Past 10 the check fails before anything is
    // booked.
    QVERIFY(m_warehouse <= 10);
    const int w = m_warehouse;
    WarehouseRepository shop(m_context->database);
    // Only this call passes the code that the scanner test types later; its stock of 5 is the
    // limit for the refusal rows and the start for the restock sum.
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, w, 5, 2, 3, false, {}, QStringLiteral("6901234567892"));
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, w, 4, 2, 3, false, QStringLiteral("Fragile 易碎"));
    // Two specs of one goods: the first one, with 2 pieces, is the field specQty_0 in the refusal
    // test.
    shop.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {},
                        {{QStringLiteral("红"), QStringLiteral("L"), 2, QStringLiteral("10"), {}},
                         {QStringLiteral("蓝"), QStringLiteral("M"), 3, QStringLiteral("10"), {}}},
                        {}, 30, w);
    // The two serial codes are the stock here, so the phone starts at 2.
    shop.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {}, {QStringLiteral("A1"), QStringLiteral("A2")},
                      QStringLiteral("900"), 1200, {}, w);
    m_dashboard = std::make_unique<DashboardController>();
    m_dashboard->setProperty("database", QVariant::fromValue(&m_context->appDatabase));
    m_dashboard->setProperty("settings", QVariant::fromValue(&m_context->settingsModel));
    // Blocks until the load is done, so the inventory is filled before openPanel hands the
    // dashboard to the panel.
    await(m_dashboard->load(w, 7));
}

void TestStockScreens::cleanup()
{
    // The panel holds a plain pointer to the dashboard and has to go first. The wait then lets
    // reads still queued in the pool end before the next test starts.
    m_panel.reset();
    m_dashboard.reset();
    m_context->readPool.waitForDone();
}

void TestStockScreens::openPanel(const QString& section)
{
    m_panel = create("WarehouseOperationPanel {}", QSize(1100, 760),
                     {{QStringLiteral("dashboard"), QVariant::fromValue(m_dashboard.get())},
                      {QStringLiteral("section"), section}});
    QVERIFY2(m_panel, qPrintable(m_createError));
    // The rows are created some time after the panel itself; waiting for one of the seeded goods
    // lets the tests use find on rows at once.
    QTRY_VERIFY(find(QStringLiteral("goodsRow_可乐")));
}

void TestStockScreens::searchFiltersAndTakesAScannerBurst()
{
    openPanel(QStringLiteral("stockOut"));
    QObject* panel = m_panel->property("panel").value<QObject*>();
    auto* model = panel->property("model").value<QObject*>();
    // One entry per goods, not per spec or code: the shirt's two specs and the phone's two codes
    // each count as one.
    QCOMPARE(model->property("goodsCount").toInt(), 4);
    QQuickItem* search = find(QStringLiteral("inventorySearch"));
    QVERIFY(search);
    // Only the remark holds it, in another case.
    typeAtCursor(search, QStringLiteral("fragile"));
    QCOMPARE(model->property("goodsCount").toInt(), 1);
    QVERIFY(find(QStringLiteral("goodsRow_雪碧")));
    press(QStringLiteral("inventorySearchClear"));
    QCOMPARE(search->property("text").toString(), QString());
    QCOMPARE(model->property("goodsCount").toInt(), 4);
    // A keyboard-wedge scanner types the code and Enter in one burst.
    typeAtCursor(search, QStringLiteral("6901234567892\r"));
    QCOMPARE(model->property("goodsCount").toInt(), 1);
    QVERIFY(find(QStringLiteral("goodsRow_可乐")));
    // A kind whose goods are all filtered out is selected on the rail without scrolling.
    QVERIFY(find(QStringLiteral("railRow_服装")));
    QMetaObject::invokeMethod(m_panel.get(), "scrollToKind", Q_ARG(QVariant, QStringLiteral("服装")));
    QCOMPARE(panel->property("selectedKind").toString(), QStringLiteral("服装"));
    // The list must stay at the top, as the filtered list has no row of that kind to scroll to.
    QCOMPARE(find(QStringLiteral("goodsList"))->property("contentY").toDouble(), 0.0);
}

void TestStockScreens::stockOutDialogRefusesAndKeepsEntries_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("field"); // the quantity field typed into
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leave"); // leave the field before confirming, else Enter in it
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("kept"); // the quantity left in the field
    QTest::newRow("above stock, Enter in the field")
        << "可乐" << "stockOutQuantity" << "9" << false << "出库数量超过库存" << "9";
    // Same 9 against a stock of 5 as the row above, but here focus leaves the field first. The
    // field is emptied, so confirming sees a quantity of 0 and gives the other refusal.
    QTest::newRow("above stock, cleared on leaving")
        << "可乐" << "stockOutQuantity" << "9" << true << "商品数量为 0，无法出库" << "";
    QTest::newRow("spec above its stock") << "衬衫" << "specQty_0" << "3" << false << "红 · L 库存不足" << "3";
    // An empty field name means nothing is typed, and the dialog is confirmed as it opened.
    QTest::newRow("no code chosen") << "手机" << "" << "" << true << "商品数量为 0，无法出库" << "";
}

void TestStockScreens::stockOutDialogRefusesAndKeepsEntries()
{
    QFETCH(QString, goods);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, leave);
    QFETCH(QString, refusal);
    QFETCH(QString, kept);
    openPanel(QStringLiteral("stockOut"));
    QQuickItem* row = find(QStringLiteral("goodsRow_") + goods);
    QVERIFY(row);
    QMetaObject::invokeMethod(findIn(row, QStringLiteral("goodsAction")), "clicked");
    QObject* dialog = popup("stockOutDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* quantity = field.isEmpty() ? nullptr : textField(find(field));
    if (quantity) {
        typeAtCursor(quantity, typed);
        if (!leave)
            QTest::keyClick(m_window.get(), Qt::Key_Return);
    }
    if (leave || !quantity) {
        // Leaving the field applies its maximum.
        typeAtCursor(textField(find(QStringLiteral("stockOutRemark"))), QStringLiteral("x"));
        press(QStringLiteral("stockOutConfirm"));
    }
    // The failure text may not exist yet when polling starts; the empty string lets the comparison
    // retry instead of reading a null item.
    const auto failure = [this] {
        QQuickItem* text = find(QStringLiteral("stockOutFailure"));
        return text ? text->property("text").toString() : QString();
    };
    QTRY_COMPARE(failure(), refusal);
    QVERIFY(dialog->property("visible").toBool());
    if (quantity)
        QCOMPARE(quantity->property("text").toString(), kept);
    // A refusal must leave no stock-out record, whatever the dialog shows.
    QCOMPARE(WarehouseRepository(m_context->database).fetchStockOut({}, m_warehouse).size(), 0);
}

void TestStockScreens::stockOutBooksOnceAndTheListFollows()
{
    openPanel(QStringLiteral("stockOut"));
    QMetaObject::invokeMethod(findIn(find(QStringLiteral("goodsRow_手机")), QStringLiteral("goodsAction")), "clicked");
    QObject* dialog = popup("stockOutDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* code = find(QStringLiteral("snCheck_A2"));
    QVERIFY(code);
    // Calling toggle changes the checked state from code, for which Qt Quick Controls does not
    // emit toggled; the signal is sent by hand so that its handlers run as after a real tap.
    QMetaObject::invokeMethod(code, "toggle");
    QMetaObject::invokeMethod(code, "toggled");
    QCOMPARE(find(QStringLiteral("stockOutTotalLine"))->property("text").toString().contains(QStringLiteral("：1 ")), true);
    // A double press books once.
    press(QStringLiteral("stockOutConfirm"));
    QMetaObject::invokeMethod(find(QStringLiteral("stockOutConfirm")), "clicked");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Two codes less the chosen A2 leaves 1. The record count below catches a second booking even
    // if the stock were right.
    QTRY_COMPARE(stockOf(QStringLiteral("手机")), 1.0);
    QCOMPARE(WarehouseRepository(m_context->database).fetchStockOut({}, m_warehouse).size(), 1);
    // The row is looked up anew, because the refresh may have replaced the item used to open the
    // dialog.
    QTRY_VERIFY(find(QStringLiteral("goodsRow_手机")));
    QVERIFY(findIn(find(QStringLiteral("goodsRow_手机")), QStringLiteral("goodsStock"))
                ->property("text").toString().startsWith(QStringLiteral("库存: 1.00")));
}

void TestStockScreens::restockDialogBooks()
{
    openPanel(QStringLiteral("stockIn"));
    QMetaObject::invokeMethod(findIn(find(QStringLiteral("goodsRow_可乐")), QStringLiteral("goodsAction")), "clicked");
    QObject* dialog = popup("restockDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* quantity = find(QStringLiteral("restockQuantity"));
    QVERIFY(quantity);
    typeAtCursor(textField(quantity), QStringLiteral("3"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // 5 in stock plus the 3 typed.
    QTRY_COMPARE(stockOf(QStringLiteral("可乐")), 8.0);
}

void TestStockScreens::stockInPageBooksNewGoods()
{
    openPanel(QStringLiteral("stockIn"));
    QObject* page = popup("stockInPage");
    QObject* panel = m_panel->property("panel").value<QObject*>();
    // The arguments are wrapped as QVariant because untyped parameters of QML functions have that
    // type; invokeMethod finds no match with others.
    QMetaObject::invokeMethod(page, "openFor", Q_ARG(QVariant, QStringLiteral("normal")),
                              Q_ARG(QVariant, panel->property("inventoryKinds")),
                              Q_ARG(QVariant, panel->property("kindUsage")));
    QTRY_VERIFY(page->property("opened").toBool());
    QObject* controller = page->findChild<QObject*>(QStringLiteral("stockInController"));
    // Confirming the untouched page shows that a missing kind is refused first; the page stays
    // open and the same entry goes on below.
    press(QStringLiteral("stockInConfirm"));
    QTRY_COMPARE(controller->property("failure").toString(), QStringLiteral("请选择商品种类"));
    controller->setProperty("kind", QStringLiteral("饮料"));
    typeAtCursor(textField(find(QStringLiteral("stockInName"))), QStringLiteral("苏打水"));
    QQuickItem* quantity = textField(find(QStringLiteral("stockInQuantity")));
    // Emptied first, since typing goes in at the cursor and would mix with a preset quantity.
    quantity->setProperty("text", QString());
    // Full-width digits, as a Chinese input method can produce them, must arrive in the field as
    // plain 12.
    typeAtCursor(quantity, QStringLiteral("１２"));
    QCOMPARE(quantity->property("text").toString(), QStringLiteral("12"));
    press(QStringLiteral("stockInConfirm"));
    QMetaObject::invokeMethod(find(QStringLiteral("stockInConfirm")), "clicked");
    QTRY_VERIFY(!page->property("visible").toBool());
    QTRY_COMPARE(stockOf(QStringLiteral("苏打水")), 12.0);
    // Four stock-in records from init plus this one. The spec and serial goods count once each,
    // and the second click on confirm must not add a sixth.
    QCOMPARE(WarehouseRepository(m_context->database).fetchStockIn({}, m_warehouse).size(), qsizetype(5));
    QTRY_VERIFY(find(QStringLiteral("goodsRow_苏打水")));
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below it.
QTEST_MAIN(TestStockScreens)
#include "tst_stock_screens.moc"
