#include "../../core/printer/fake_printer.h"
#include "features/cashier/cashier_screen_test.h"
#include "features/cashier/data/checkout_repository.h"
#include "printer/escpos_encoder.h"

#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QtTest>

#include <SQLiteCpp/Statement.h>

Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// Paying at the cashier: the cash handed over and the change, the shop's
// default of settling on credit, and the sale announced for the receipt,
// all by keyboard in the real settlement dialog.
class TestSettlementScreens : public CashierScreenTest {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(setUpScreen({.chineseLocale = true})); }
    void cleanupTestCase() { tearDownScreen(); }
    void init();
    void cleanup();
    void cashTenderedByKeyboard_data();
    void cashTenderedByKeyboard();

private:
    std::unique_ptr<FakePrinter> m_printer;
};

// A receipt printer on the network that prints after every sale, with a
// cash drawer; the shop's warehouse is the active one, whose orders it prints.
void TestSettlementScreens::init()
{
    openShop();
    m_printer = std::make_unique<FakePrinter>();
    ReceiptPrinter& printer = m_context->receiptPrinter;
    QVERIFY(printer.setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_printer->port())).value("ok").toBool());
    printer.setPrintAfterSale(true);
    printer.setDrawerAttached(true);
    QVERIFY(m_context->warehouseModel.switchTo(m_warehouse));
}

void TestSettlementScreens::cleanup()
{
    m_context->settingsModel.setToggle(QStringLiteral("debtDefault"), false);
    m_context->settingsModel.setCurrency(QStringLiteral("¥"));
    m_context->receiptPrinter.clearPrinter();
    closeShop();
    m_printer.reset();
}

void TestSettlementScreens::cashTenderedByKeyboard_data()
{
    QTest::addColumn<bool>("debtDefault");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("tendered"); // typed into the cash field, which has the focus
    QTest::addColumn<QString>("changeLine"); // what the change line reads, "" hidden
    QTest::addColumn<QString>("refusal"); // the message on Enter, "" settled
    QTest::addColumn<QString>("receiptPayment"); // the receipt's payment lines, "" nothing printed
    QTest::newRow("cash, a note") << false << "¥" << "150" << "找零 ¥50.00" << ""
                                  << "现金|收现金 150.00|找零 50.00";
    QTest::newRow("cash, exact") << false << "$" << "" << "找零 $0.00" << "" << "现金|收现金 100.00|找零 0.00";
    QTest::newRow("cash, too little") << false << "¥" << "80" << "还差 ¥20.00" << "实收现金不足，还差 ¥20.00" << "";
    QTest::newRow("on credit by default") << true << "¥" << "" << "" << "" << "实收金额 100.00";
}

void TestSettlementScreens::cashTenderedByKeyboard()
{
    QFETCH(bool, debtDefault);
    QFETCH(QString, currency);
    QFETCH(QString, tendered);
    QFETCH(QString, changeLine);
    QFETCH(QString, refusal);
    m_context->settingsModel.setToggle(QStringLiteral("debtDefault"), debtDefault);
    m_context->settingsModel.setCurrency(currency);
    QSignalSpy sold(cashier(), SIGNAL(saleCompleted(QString, bool, double)));
    scan(QStringLiteral("100100"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    press(QStringLiteral("checkoutButton"));
    QObject* dialog = popup("settlementDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* debt = find(QStringLiteral("settlementDebt"));
    QVERIFY(debt);
    QCOMPARE(debt->property("checked").toBool(), debtDefault);

    QQuickItem* store = textField(find(QStringLiteral("settlementStore")));
    if (debtDefault) {
        // No cash on credit: neither the field nor the change line.
        QVERIFY(!find(QStringLiteral("settlementTendered")));
        QVERIFY(!find(QStringLiteral("settlementChange")));
        QVERIFY(QuickTestSupport::focus(store));
    } else {
        // The cash field has the keys at once; Tab goes on to the store, then the salesperson.
        QQuickItem* cash = textField(find(QStringLiteral("settlementTendered")));
        QTRY_VERIFY(cash->hasActiveFocus());
        QCOMPARE(cash->property("text").toString(), QString());
        QuickTestSupport::typeKeys(m_window.get(), tendered);
        const QString change = find(QStringLiteral("settlementChange"))->property("text").toString();
        QCOMPARE(changeLine.section(QLatin1Char(' '), 1), change);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(store->hasActiveFocus());
    }
    QuickTestSupport::typeKeys(m_window.get(), QStringLiteral("Main"));
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTRY_VERIFY(textField(find(QStringLiteral("settlementSalesman")))->hasActiveFocus());
    QuickTestSupport::typeKeys(m_window.get(), QStringLiteral("Li\r"));

    const int records = CheckoutRepository(m_context->database).fetchHistory(m_warehouse).size();
    if (!refusal.isEmpty()) {
        // Short cash: told by how much, the dialog stays, nothing is booked.
        QCOMPARE(m_context->toast.text(), refusal);
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(sold.size(), 0);
        QCOMPARE(records, 0);
        QCOMPARE(m_printer->connections(), 0);
        QCOMPARE(cashier()->property("lineCount").toInt(), 1);
        // Esc leaves it, the cart as it was.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(cashier()->property("lineCount").toInt(), 1);
        QCOMPARE(WarehouseRepository(m_context->database).fetchProductDetail(QStringLiteral("礼品"), QStringLiteral("礼盒"), m_warehouse)->count, 3.0);
        return;
    }
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("结算成功"));
    QCOMPARE(sold.size(), 1);
    // The sale reached the printer: its receipt, the drawer opened for cash only.
    QTRY_COMPARE(m_printer->closed(), 1);
    const QByteArray printed = m_printer->received();
    QVERIFY(printed.contains(sold.first().at(0).toString().toLatin1()));
    QCOMPARE(printed.startsWith(EscPosEncoder().init().drawerKick().bytes()), !debtDefault);
    QCOMPARE(printed.contains(EscPosEncoder::gb18030(QStringLiteral("收现金"))), !debtDefault);
    QFETCH(QString, receiptPayment);
    for (const QString& line : receiptPayment.split(QLatin1Char('|'))) {
        // Label and amount, the gap between them as the paper's width makes it.
        const QStringList parts = line.split(QLatin1Char(' '));
        const qsizetype at = printed.indexOf(EscPosEncoder::gb18030(parts.first()));
        QVERIFY2(at >= 0, qPrintable(line));
        if (parts.size() > 1)
            QVERIFY2(printed.mid(at, 64).contains(parts.last().toLatin1()), qPrintable(line));
    }
    QCOMPARE(sold.first().at(1).toBool(), !debtDefault);
    QCOMPARE(sold.first().at(2).toDouble(), debtDefault ? -1.0 : tendered.isEmpty() ? 100.0 : tendered.toDouble());
    const QList<CheckoutOrder> orders = CheckoutRepository(m_context->database).fetchHistory(m_warehouse);
    QCOMPARE(orders.size(), qsizetype(1));
    QCOMPARE(orders.first().id, sold.first().at(0).toString());
    // What was handed over is not an amount of the order.
    QCOMPARE(orders.first().actualAmount, 100.0);
    // Settled on credit, the stock out is an open receivable; in cash it is not.
    SQLite::Statement credit(m_context->database.open(),
                             "select count(*) from exwarehouse_" + std::to_string(m_warehouse) + " where BG_creditMark = '1'");
    QVERIFY(credit.executeStep());
    QCOMPARE(credit.getColumn(0).getInt(), debtDefault ? 1 : 0);
}

QTEST_MAIN(TestSettlementScreens)
#include "tst_settlement_screens.moc"
