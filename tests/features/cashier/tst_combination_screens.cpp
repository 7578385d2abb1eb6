/*
 * Drives the real QML panels with key presses and checks the toast, the tiles, the stored data and
 * what a fake printer received. The screen is set up once and its database is shared by the tests,
 * so openPanel() gives each test a warehouse of its own with known stock. From there a test
 * usually adds a combination or order through the edit dialog and then sells it or books it in.
 * Dialogs open and database work ends some time after a key press, which is why most steps wait
 * with a QTRY macro before the next one.
 */
#include "../../core/printer/fake_printer.h"
#include "features/cashier/data/combination_repository.h"
#include "features/cashier/data/pre_stock_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "printer/escpos_encoder.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// Makes the statically linked QML module known to the program; without it the panel types could
// not be found by name.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The combination and pre-stock panels as a shop uses them: the real panel,
// its edit dialog, goods picker, quantity and sell dialogs, driven with keys.
class TestCombinationScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void editDialogSaves_data();
    void editDialogSaves();
    void sellDialogSellsOnce();
    void bookingMovesOrderToDone();
    void serialCodesChosenAtSale();

private:
    // Dialogs are looked up by object name among the panel's QObject children, while find() is
    // used for the items on screen. The result is null when no child has that name.
    QObject* popup(const char* name) const { return m_panel->findChild<QObject*>(QLatin1String(name)); }
    QObject* list() const { return m_panel->property("controller").value<QObject*>(); }
    // A missing item gives a text that names it, so a comparison fails with a readable message
    // instead of following a null pointer.
    QString textOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? textField(item)->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    void openPanel(bool preStock)
    {
        // Each panel gets the next warehouse number, so stock and orders of earlier tests stay out
        // of sight and the counts start afresh.
        ++m_warehouse;
        QVERIFY(m_warehouse <= 10);
        const int w = m_warehouse;
        WarehouseRepository shop(m_context->database);
        // Starting stock: 5 colas sold at 3 and 4 bags of chips sold at 4. The expected stocks and
        // prices in the tests follow from these.
        shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, w, 5, 2, 3, false, {}, QStringLiteral("690001"));
        shop.addStockIn(QStringLiteral("零食"), QStringLiteral("薯片"), {}, w, 4, 2, 4);
        // A message left by the previous test could otherwise satisfy a wait for the same text.
        m_context->toast.hide();
        m_panel = create(preStock ? "PreStockPanel {}" : "CombinationPanel {}", QSize(1100, 760),
                         {{QStringLiteral("warehouseId"), w}});
        QVERIFY2(m_panel, qPrintable(m_createError));
        QTRY_VERIFY(!list()->property("loading").toBool());
    }
    double stock(const QString& name)
    {
        // Reads the database anew instead of asking the panel, so the result shows what was stored
        // and not what is displayed. Goods that are not listed give -1.
        for (const WarehouseRecord& goods : WarehouseRepository(m_context->database).fetchInventory(m_warehouse)) {
            if (goods.goodsName == name)
                return goods.count;
        }
        return -1;
    }
    // Through the edit dialog as a user: name, one goods with its quantity, save.
    void addThroughDialog(const QString& name, const QString& search, const QString& goods, const QString& quantity)
    {
        press(QStringLiteral("comboNewButton"));
        QObject* dialog = popup("comboEditDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        typeInto(textField(find(QStringLiteral("comboNameField"))), name);
        press(QStringLiteral("comboAddGoods"));
        QObject* picker = dialog->property("picker").value<QObject*>();
        QTRY_VERIFY(picker->property("opened").toBool());
        // The characters that follow go to whatever item has the focus, so typing must wait for
        // the search field.
        QTRY_VERIFY(find(QStringLiteral("comboPickerSearch"))->hasActiveFocus());
        // Each character is sent as text with an unknown key, because Chinese characters have no
        // key code of their own.
        for (const QChar c : search)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        // The search has to narrow the list to a single goods before its row is pressed.
        QTRY_COMPARE(find(QStringLiteral("comboPickerList"))->property("count").toInt(), 1);
        press(QStringLiteral("comboPickerRow_") + goods);
        QObject* quantityDialog = dialog->property("quantityDialog").value<QObject*>();
        QTRY_VERIFY(quantityDialog->property("opened").toBool());
        QCOMPARE(textOf(QStringLiteral("comboQtyField")), QStringLiteral("1"));
        // 0 keeps the dialog open.
        typeInto(textField(find(QStringLiteral("comboQtyField"))), QStringLiteral("0"));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(quantityDialog->property("visible").toBool());
        typeInto(textField(find(QStringLiteral("comboQtyField"))), quantity);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(!quantityDialog->property("visible").toBool());
        press(QStringLiteral("comboSave"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(m_context->toast.text(), QStringLiteral("已保存"));
    }

    // Owned here and released in cleanup(), before cleanupTestCase() takes the screen down.
    std::unique_ptr<QQuickItem> m_panel;
    int m_warehouse = 0;
};

void TestCombinationScreens::initTestCase()
{
    QVERIFY(setUpScreen({.chineseLocale = true}));
}

void TestCombinationScreens::cleanupTestCase()
{
    tearDownScreen();
}

// Qt Test runs this after each test function and data row, failed ones included, so a test that
// stops halfway still lets go of its printer and panel. The panel goes before the wait, so it can
// start no further reads.
void TestCombinationScreens::cleanup()
{
    m_context->receiptPrinter.clearPrinter();
    m_panel.reset();
    m_context->readPool.waitForDone();
}

void TestCombinationScreens::editDialogSaves_data()
{
    QTest::addColumn<bool>("preStock");
    QTest::newRow("combination") << false;
    QTest::newRow("pre-stock order") << true;
}

void TestCombinationScreens::editDialogSaves()
{
    QFETCH(bool, preStock);
    openPanel(preStock);
    QVERIFY(find(QStringLiteral("comboEmpty")));
    press(QStringLiteral("comboNewButton"));
    QObject* dialog = popup("comboEditDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Worded for combinations in both panels.
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("新建组合"));
    QVERIFY(find(QStringLiteral("comboNoLines")));
    // The form reports one problem at a time: first the missing name, then, once a name is typed,
    // the missing goods. The dialog stays open for both.
    press(QStringLiteral("comboSave"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("请输入组合名称"));
    typeInto(textField(find(QStringLiteral("comboNameField"))), QStringLiteral("套餐"));
    press(QStringLiteral("comboSave"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("请至少添加一个商品"));
    QVERIFY(dialog->property("visible").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());

    // 2.5 colas at 3 make the 7.50 shown on the tile.
    addThroughDialog(QStringLiteral("套餐"), QStringLiteral("690001"), QStringLiteral("可乐"), QStringLiteral("2.5"));
    QTRY_COMPARE(find(QStringLiteral("comboTiles"))->property("count").toInt(), 1);
    QCOMPARE(textOf(QStringLiteral("comboTileSummary")), QStringLiteral("1 种商品  ¥7.50"));
    // Orders come as pairs of the done mark and the order. value(0) gives an empty order when none
    // was stored, so that case fails on the name below and not on an index out of range.
    const QList<CombinationModel> stored = preStock
        ? QList<CombinationModel> {PreStockRepository(m_context->database).fetchOrders(m_warehouse).value(0).second}
        : CombinationRepository(m_context->database).fetchCombinations(m_warehouse);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].name, QStringLiteral("套餐"));
    QCOMPARE(stored[0].goods.size(), 1);
    QCOMPARE(stored[0].goods[0].count, 2.5);
    QCOMPARE(stored[0].goods[0].unitPrice, 3.0);

    // Editing: the dialog opens on a copy; a removed line comes back after a cancel.
    press(QStringLiteral("comboEdit"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("编辑组合"));
    QCOMPARE(textOf(QStringLiteral("comboNameField")), QStringLiteral("套餐"));
    press(QStringLiteral("comboRemoveLine_0"));
    QTRY_VERIFY(find(QStringLiteral("comboNoLines")));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // The removal was made only in the dialog's copy, so the tile still shows the line and its
    // price.
    QCOMPARE(textOf(QStringLiteral("comboTileSummary")), QStringLiteral("1 种商品  ¥7.50"));
}

void TestCombinationScreens::sellDialogSellsOnce()
{
    openPanel(false);
    addThroughDialog(QStringLiteral("双瓶"), QStringLiteral("可乐"), QStringLiteral("可乐"), QStringLiteral("2"));
    QTRY_COMPARE(find(QStringLiteral("comboTiles"))->property("count").toInt(), 1);
    QObject* sell = m_panel->property("sellDialog").value<QObject*>();
    press(QStringLiteral("comboMainAction"));
    QTRY_VERIFY(sell->property("opened").toBool());
    QCOMPARE(sell->property("title").toString(), QStringLiteral("销售：双瓶"));
    QQuickItem* sets = textField(find(QStringLiteral("comboSetsField")));
    QTRY_VERIFY(sets->hasActiveFocus());
    // Empty or 0: nothing happens and the dialog stays.
    for (const QString& typed : {QStringLiteral("0"), QString()}) {
        // The old text is deleted before typing, so the second round leaves the field empty.
        QMetaObject::invokeMethod(sets, "selectAll");
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        typeInto(sets, typed);
        press(QStringLiteral("comboSellConfirm"));
        QVERIFY(sell->property("visible").toBool());
    }
    m_context->toast.hide();
    // A printer that prints after every sale and opens the drawer, for this warehouse's orders.
    FakePrinter printer;
    QVERIFY(m_context->receiptPrinter.setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(printer.port()))
                .value("ok").toBool());
    m_context->receiptPrinter.setPrintAfterSale(true);
    m_context->receiptPrinter.setDrawerAttached(true);
    // The app's current warehouse has to match the one the panel sells from for the receipt to be
    // printed.
    QVERIFY(m_context->warehouseModel.switchTo(m_warehouse));
    typeInto(sets, QStringLiteral("2"));
    // A scanner's double Enter: one sale.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Sent without waiting, so the second Enter arrives while the first sale may still be running.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("组合销售成功"));
    QTRY_VERIFY(!list()->property("busy").toBool());
    // Two sets of 2 colas take 4 from 5; a second sale would have been refused for lack of stock,
    // so the history is checked as well.
    QCOMPARE(stock(QStringLiteral("可乐")), 1.0);
    const QList<CheckoutOrder> sold = CombinationRepository(m_context->database).fetchSalesHistory(m_warehouse);
    QCOMPARE(sold.size(), 1);
    // One receipt of that order, paid in cash: the drawer opens first.
    QTRY_COMPARE(printer.closed(), 1);
    // The received bytes must begin with the printer's reset followed by the drawer pulse, before
    // any text of the receipt.
    QVERIFY(printer.received().startsWith(EscPosEncoder().init().drawerKick().bytes()));
    QVERIFY(printer.received().contains(sold.first().id.toLatin1()));
    // The name is compared in GB18030, the encoding in which the receipt's text is sent.
    QVERIFY(printer.received().contains(EscPosEncoder::gb18030(QStringLiteral("双瓶"))));

    // Short stock now: the message names the goods, nothing is booked.
    press(QStringLiteral("comboMainAction"));
    QTRY_VERIFY(sell->property("opened").toBool());
    // Confirmed without typing: the message asks for 2 colas, so the field is back at 1 set and
    // did not keep the 2 from the last sale.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("库存不足：可乐（需 2，剩 1）"));
    QCOMPARE(stock(QStringLiteral("可乐")), 1.0);
    QCOMPARE(printer.connections(), 1); // nothing printed for a refused sale
    m_context->receiptPrinter.clearPrinter();

    QObject* history = m_panel->property("historyPage").value<QObject*>();
    press(QStringLiteral("comboHistoryButton"));
    QTRY_VERIFY(history->property("opened").toBool());
    // Only the completed sale is listed; the refused one left no order behind.
    QTRY_COMPARE(find(QStringLiteral("historyList"))->property("count").toInt(), 1);
    QVERIFY(textOf(QStringLiteral("historySubtitle")).endsWith(QStringLiteral("   双瓶")));
}

void TestCombinationScreens::bookingMovesOrderToDone()
{
    openPanel(true);
    addThroughDialog(QStringLiteral("到货"), QStringLiteral("薯片"), QStringLiteral("薯片"), QStringLiteral("6"));
    QTRY_COMPARE(find(QStringLiteral("comboTiles"))->property("count").toInt(), 1);
    press(QStringLiteral("comboMainAction"));
    QObject* book = popup("preStockBookDialog");
    QTRY_VERIFY(book->property("opened").toBool());
    QCOMPARE(book->property("message").toString(), QStringLiteral("是否将「到货」的全部商品入库？"));
    // Pressed twice before the dialog is gone: booked once.
    QMetaObject::invokeMethod(book, "confirmed");
    QMetaObject::invokeMethod(book, "confirmed");
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("入库成功"));
    QTRY_VERIFY(!list()->property("busy").toBool());
    // The 4 bags in stock plus the 6 ordered; a second booking would give 16.
    QCOMPARE(stock(QStringLiteral("薯片")), 10.0);
    QTRY_COMPARE(find(QStringLiteral("comboTiles"))->property("count").toInt(), 0);
    QCOMPARE(textOf(QStringLiteral("comboEmpty")), QStringLiteral("暂无待入库单，点击「新建预入库」"));
    press(QStringLiteral("filterDone"));
    QTRY_COMPARE(find(QStringLiteral("comboTiles"))->property("count").toInt(), 1);
    QVERIFY(find(QStringLiteral("comboDoneChip")));
    // A finished order shows the done mark and no longer offers the button that would book it
    // again.
    QVERIFY(!find(QStringLiteral("comboMainAction")));
}

void TestCombinationScreens::serialCodesChosenAtSale()
{
    openPanel(false);
    // Put in stock after the panel has loaded, so the goods picker has to show goods that are
    // newer than the panel.
    WarehouseRepository(m_context->database)
        .addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {}, {QStringLiteral("A1"), QStringLiteral("A2")},
                      QStringLiteral("900"), 1200, {}, m_warehouse);
    addThroughDialog(QStringLiteral("手机套装"), QStringLiteral("手机"), QStringLiteral("手机"), QStringLiteral("1"));
    QTRY_COMPARE(find(QStringLiteral("comboTiles"))->property("count").toInt(), 1);
    press(QStringLiteral("comboMainAction"));
    QObject* sell = m_panel->property("sellDialog").value<QObject*>();
    QTRY_VERIFY(sell->property("opened").toBool());
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // A serial goods asks which codes are handed over before anything is booked.
    QObject* codes = m_panel->property("codesDialog").value<QObject*>();
    QTRY_VERIFY(codes->property("opened").toBool());
    // One set needs one code, so the choice cannot be confirmed while nothing is ticked.
    QVERIFY(!find(QStringLiteral("comboCodesConfirm"))->isEnabled());
    QQuickItem* box = find(QStringLiteral("comboCode_A2"));
    QVERIFY(box);
    // Calling toggle from code changes the box but does not raise its toggled signal, which in Qt
    // Quick Controls stands for a user's action; the signal is therefore raised by hand.
    QMetaObject::invokeMethod(box, "toggle");
    QMetaObject::invokeMethod(box, "toggled");
    QTRY_VERIFY(find(QStringLiteral("comboCodesConfirm"))->isEnabled());
    press(QStringLiteral("comboCodesConfirm"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("组合销售成功"));
    QTRY_VERIFY(!list()->property("busy").toBool());
    QCOMPARE(stock(QStringLiteral("手机")), 1.0);
    // The code ticked left the stock; the other stays.
    CombinationRepository combos(m_context->database);
    const QList<CombinationModel> stored = combos.fetchCombinations(m_warehouse);
    // Asking for the needs of one more set is a way to read which codes the stock still holds.
    const QList<CombinationRepository::SerialNeed> held = combos.serialNeeds(stored.value(0), 1, m_warehouse);
    QCOMPARE(held.size(), 1);
    QCOMPARE(held[0].codes, QStringList {QStringLiteral("A1")});
}

// Real panels in a window need a full GUI application, so the guiless main would not do here.
QTEST_MAIN(TestCombinationScreens)
#include "tst_combination_screens.moc"
