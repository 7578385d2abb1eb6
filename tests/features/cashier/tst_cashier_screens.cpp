/*
 * Sends key and button input to the QML cashier and checks what the assistant sees against the
 * controller's properties and the stored order. The base class supplies the window, the shop and
 * helpers such as scan, press and find. The screen is set up once for the whole run, while the
 * shop is opened and closed around each data row, so carts and histories can be compared with
 * fixed counts. Input passes from the window through the panel or a dialog to the cashier, and
 * popups and list rows follow with a delay, so those are waited for.
 */
#include "features/cashier/cashier_screen_test.h"
#include "features/cashier/data/checkout_repository.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// A statically linked QML plugin has to be imported by name, otherwise the linker may drop it and
// the QML module cannot be loaded. The macro belongs outside any namespace.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The cashier as a shop assistant uses it: the real panel, its picker and
// settlement dialog, driven with keys over a real shop database.
class TestCashierScreens : public CashierScreenTest {
    Q_OBJECT

private slots:
    // Qt Test calls these four by name: the first two once around the whole run, init and cleanup
    // around every data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void scannerBurstAddsByCode_data();
    void scannerBurstAddsByCode();
    void pickerAddsGoods_data();
    void pickerAddsGoods();
    void settlementDialogSettlesOnce_data();
    void settlementDialogSettlesOnce();
};

void TestCashierScreens::initTestCase()
{
    // The texts compared below are Chinese, so the locale is fixed and not taken from the machine.
    // If the setup fails here, the tests themselves are not run.
    QVERIFY(setUpScreen({.chineseLocale = true}));
}

void TestCashierScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestCashierScreens::init()
{
    openShop();
}

void TestCashierScreens::cleanup()
{
    // Runs after a failed row too, so one failure does not leave its shop open for the next row.
    closeShop();
}

void TestCashierScreens::scannerBurstAddsByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("goods"); // the line the burst makes, empty: none
    QTest::newRow("goods barcode") << "6901234567892" << "可乐";
    QTest::newRow("serial code") << "A2" << "手机";
    QTest::newRow("unknown code") << "123456" << "";
}

void TestCashierScreens::scannerBurstAddsByCode()
{
    QFETCH(QString, code);
    QFETCH(QString, goods);
    // A keyboard-wedge scanner types the code and Enter, with no field focused.
    scan(code);
    // Return here and the keypad's Enter further down: both keys must end a scanned code.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    if (goods.isEmpty()) {
        // An unknown code leaves the cart empty but is not silent: a message tells the assistant.
        // The row ends here, as there is nothing to scan twice.
        QCOMPARE(cashier()->property("lineCount").toInt(), 0);
        QCOMPARE(m_context->toast.text(), QStringLiteral("未找到该条码对应的库存商品"));
        QVERIFY(find(QStringLiteral("cartEmpty")));
        return;
    }
    QCOMPARE(cashier()->property("lineCount").toInt(), 1);
    // The controller's count is right at once, while the row on screen may be created a little
    // later, hence the wait.
    QTRY_COMPARE(cartText(0, QStringLiteral("cartRowName")), goods);
    QCOMPARE(cartText(0, QStringLiteral("cartRowCount")), QStringLiteral("×1"));
    // The same code again: one more of a goods, nothing more for a serial code.
    scan(code);
    QTest::keyClick(m_window.get(), Qt::Key_Enter);
    QCOMPARE(cashier()->property("lineCount").toInt(), 1);
    // A serial code stands for one single piece, so a second scan cannot make it two.
    QCOMPARE(cartText(0, QStringLiteral("cartRowCount")), code == QLatin1String("A2") ? QStringLiteral("×1") : QStringLiteral("×2"));
}

void TestCashierScreens::pickerAddsGoods_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("code"); // a serial goods' code ticked, empty: a plain goods
    // Part of the name is enough for a match; the next row searches by the goods' kind instead of
    // the name.
    QTest::newRow("plain goods") << "雪" << "雪碧" << "";
    QTest::newRow("serial goods") << "数码" << "手机" << "A2";
}

void TestCashierScreens::pickerAddsGoods()
{
    QFETCH(QString, search);
    QFETCH(QString, goods);
    QFETCH(QString, code);
    press(QStringLiteral("cashierAddButton"));
    QObject* dialog = popup("goodsPickerDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* field = find(QStringLiteral("pickerSearch"));
    // The field must have the focus from the start, since the test types without clicking into it.
    QVERIFY(field && field->hasActiveFocus());
    // Typed straight away: the search has the keys, not the scanner.
    for (const QChar c : search)
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    // The list has to shrink to the one match before its row is pressed.
    QTRY_COMPARE(find(QStringLiteral("pickerList"))->property("count").toInt(), 1);
    press(QStringLiteral("pickerRow_") + goods);
    if (!code.isEmpty()) {
        QObject* codes = dialog->property("serialDialog").value<QObject*>();
        QTRY_VERIFY(codes->property("opened").toBool());
        // Nothing is ticked yet, so there is nothing to confirm.
        QVERIFY(!find(QStringLiteral("pickerCodesConfirm"))->isEnabled());
        QQuickItem* box = find(QStringLiteral("pickerCode_") + code);
        QVERIFY(box);
        // Calling toggle changes the box but does not send the toggled signal, which Qt Quick
        // Controls keeps for user input. The signal is therefore raised by hand, so that its
        // handler runs.
        QMetaObject::invokeMethod(box, "toggle");
        QMetaObject::invokeMethod(box, "toggled");
        press(QStringLiteral("pickerCodesConfirm"));
        QTRY_VERIFY(!codes->property("visible").toBool());
    }
    // Choosing a goods closes the picker by itself; for serial goods this comes after the code
    // dialog.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(cashier()->property("lineCount").toInt(), 1);
    QTRY_COMPARE(cartText(0, QStringLiteral("cartRowName")), goods);
    QCOMPARE(cartText(0, QStringLiteral("cartRowCount")), QStringLiteral("×1"));
    if (!code.isEmpty()) {
        // Space on the focused row opens its details, where the chosen serial code is shown.
        QMetaObject::invokeMethod(find(QStringLiteral("cartRow_0")), "forceActiveFocus");
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QTRY_COMPARE(cartText(0, QStringLiteral("cartSerials")), QStringLiteral("SN: ") + code);
    }
}

void TestCashierScreens::settlementDialogSettlesOnce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("preferential");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<double>("settledActual");
    QTest::addColumn<double>("settledRate");
    QTest::addColumn<bool>("byEnter"); // confirmed with Enter, else a double press of the button
    // The field being typed in keeps its text, so 30 is not rewritten as 30.00, while the
    // calculated amount shows two decimals: 100 - 30 = 70.00.
    QTest::newRow("discount amount") << "settlementPreferential" << "30" << "30" << "100" << "70.00" << 70.0 << 100.0 << true;
    QTest::newRow("percentage") << "settlementRate" << "80" << "20.00" << "80" << "80.00" << 80.0 << 80.0 << false;
    // Typed key by key: "15" still follows (85.00), "150" is above the total and moves nothing.
    QTest::newRow("actual above the total") << "settlementActual" << "150" << "85.00" << "100" << "150" << 150.0 << 100.0 << false;
    // An empty rate takes the whole 100.00 off on screen, yet the order is stored with an amount
    // of 0 and a rate of 100.
    QTest::newRow("percentage cleared") << "settlementRate" << "" << "100.00" << "" << "0.00" << 0.0 << 100.0 << false;
}

void TestCashierScreens::settlementDialogSettlesOnce()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, preferential);
    QFETCH(QString, rate);
    QFETCH(QString, actual);
    QFETCH(double, settledActual);
    QFETCH(double, settledRate);
    QFETCH(bool, byEnter);
    // This code belongs to a goods priced at 100, which keeps percentages and amounts easy to
    // follow.
    scan(QStringLiteral("100100"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(cashier()->property("totalMoney").toDouble(), 100.0);
    press(QStringLiteral("checkoutButton"));
    QObject* dialog = popup("settlementDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(textOf(QStringLiteral("settlementActual")), QStringLiteral("100.00"));

    // Typing an empty text would send no key and so cause no edit. One character typed and deleted
    // again makes the field really change to empty.
    if (typed.isEmpty()) {
        QQuickItem* input = textField(find(field));
        typeInto(input, QStringLiteral("5"));
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    } else {
        typeInto(textField(find(field)), typed);
    }
    QCOMPARE(textOf(QStringLiteral("settlementPreferential")), preferential);
    QCOMPARE(textOf(QStringLiteral("settlementRate")), rate);
    QCOMPARE(textOf(QStringLiteral("settlementActual")), actual);

    // No store or salesperson signed in: the dialog asks and stays.
    press(QStringLiteral("settlementConfirm"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("请填写销售门店"));
    QVERIFY(dialog->property("visible").toBool());
    typeInto(textField(find(QStringLiteral("settlementStore"))), QStringLiteral("Main"));
    press(QStringLiteral("settlementConfirm"));
    // The store is asked for before the salesperson, one message at a time, and the dialog stays
    // open until both are filled in.
    QCOMPARE(m_context->toast.text(), QStringLiteral("请填写销售人员"));
    typeInto(textField(find(QStringLiteral("settlementSalesman"))), QStringLiteral("Li"));

    if (byEnter) {
        // The focus is still in the salesperson field, so Enter has to confirm from within a text
        // field.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
    } else {
        // The second click is raised directly as a signal, so it arrives even if the button or
        // dialog has already reacted to the first. It must not make a second order.
        press(QStringLiteral("settlementConfirm"));
        QMetaObject::invokeMethod(find(QStringLiteral("settlementConfirm")), "clicked");
    }
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("结算成功"));
    QVERIFY(cashier()->property("isEmpty").toBool());
    QVERIFY(find(QStringLiteral("cartEmpty")));
    QTRY_COMPARE(cashier()->property("historyCount").toInt(), 1);
    // Reads the database through a repository of its own, so the check does not depend on what the
    // panel has loaded.
    const QList<CheckoutOrder> orders = CheckoutRepository(m_context->database).fetchHistory(m_warehouse);
    QCOMPARE(orders.size(), qsizetype(1));
    QCOMPARE(orders.first().actualAmount, settledActual);
    QCOMPARE(orders.first().discountRate, settledRate);
    QCOMPARE(orders.first().store, QStringLiteral("Main"));
}

// Unlike the controller tests, this one opens a window and therefore needs a full GUI application.
QTEST_MAIN(TestCashierScreens)
#include "tst_cashier_screens.moc"
