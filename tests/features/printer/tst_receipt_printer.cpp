#include "features/cashier/data/checkout_repository.h"
#include "features/scanner/data/barcode_reading.h"
#include "printer/goods_labels.h"
#include "printer/receipts.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include "../../core/printer/fake_printer.h"

#include <QBluetoothLocalDevice>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// A statically linked QML plugin is only pulled in when something refers to it; without this line
// the QML created below could not find the app's own types.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

namespace {

// Goes through CashierItem::toJson() so that a stored line has the same shape as one written by
// the app's own type. Both prices are set to the same value, which leaves no discount on the line.
QVariantMap item(const QString& name, double count, double price)
{
    CashierItem line;
    line.goodsKind = QStringLiteral("饮料");
    line.goodsName = name;
    line.count = count;
    line.sellUnitPrice = line.discountPrice = price;
    return line.toJson();
}

// Receipt text reaches the fake as GB18030 bytes, so a search with the UTF-8 bytes of the same
// words would not find them.
QByteArray gb(const QString& text)
{
    return EscPosEncoder::gb18030(text);
}

// The item list is deliberately empty: the page gets little more than an id, and the receipt can
// match expectedReceipt() only if the lines are read from the database.
QVariant orderMap(const QString& id)
{
    return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("items"), QVariantList{}}};
}

// The length is given because the third byte is zero. Built from the literal alone, the array
// would end there and hold two bytes, and contains() would then match far too easily.
const QByteArray kDrawerKick("\x1b\x70\x00\x19\xfa", 5);

} // namespace

// The receipt printer as the screens use it, over a real shop file and a fake
// network printer on loopback.
class TestReceiptPrinter : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void printCallsWithoutPrinterAskToConnect();
    void printsTheStoredOrder();
    void missingOrderIsReported();
    void afterSale_data();
    void afterSale();
    void jobsQueueAndBusyHoldsUntilTheLast();
    void unreachablePrinterIsReported();
    void settingsAreKeptAndChecked();
    void labelSheetScansBack_data();
    void labelSheetScansBack();
    void printerPageSetsUpAndPrintsATestPage();
    void orderDetailPagePrints();
    void labelDialogPrintsOrAsksForAPrinter();
    void drawerOpensEvenWhenTheReceiptCannotBeMade();

private:
    // A missing item yields a text such as "<bluetoothError not shown>", so a failed comparison
    // names the item instead of dereferencing a null pointer.
    QString textOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
    }
    // A missing item counts as disabled. A test that expects "disabled" therefore has to check
    // with find() that the item is there at all.
    bool enabledOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isEnabled();
    }
    ReceiptPrinter& printer() { return m_context->receiptPrinter; }
    // Builds the receipt without ReceiptPrinter, from the order stored under the same 1 that
    // initTestCase() saves with. The paper width is read from the printer at the time of the call,
    // so call this after setPaperWidth(). A tendered amount of -1 stands for "not known" and gives
    // no change line. An unknown order gives an empty array.
    QByteArray expectedReceipt(const QString& id, bool combination, double tendered)
    {
        const auto order = Receipts::readOrder(m_context->database, id, 1, combination);
        if (!order)
            return {};
        return encodeReceipt(Receipts::forOrder(*order, combination, tendered, {QStringLiteral("星光便利店"), false, false}),
                             PaperWidth::forMillimetres(printer().paperWidth()));
    }
    // Waits for `jobs` finished signals; answers the last one's arguments.
    QList<QVariant> waitFinished(QSignalSpy& spy, int jobs = 1)
    {
        // The count runs from the creation of the spy, not from this call, so a second job on the
        // same spy is awaited with 2. Jobs already finished are accepted at once. After 30 seconds
        // the answer is an empty list, whose value(0).toBool() is false just like a failed job;
        // tests that expect a failure therefore check the message too.
        if (!QTest::qWaitFor([&] { return spy.count() >= jobs; }, 30000))
            return {};
        return spy.last();
    }

    // Replaced by init() before each run, so its port and its counts belong to one run only.
    std::unique_ptr<FakePrinter> m_fake;
    // Set once in initTestCase() together with m_comboId; both orders stay unchanged in the
    // database for all tests.
    QString m_orderId;
    QString m_comboId;
};

void TestReceiptPrinter::initTestCase()
{
    // The tests compare Chinese messages and labels literally, so the locale has to be fixed
    // before any text is made.
    QVERIFY(setUpScreen({.chineseLocale = true}));
    UserModel user;
    user.managerId = QStringLiteral("m1");
    user.userName = QStringLiteral("owner");
    user.shopName = QStringLiteral("星光便利店");
    user.userToken = QStringLiteral("token");
    user.isLogin = true;
    // restore() loads what save() has just stored, so the order matters. The shop name checked
    // below is the one expectedReceipt() puts at the head of its receipts.
    m_context->authStorage.save(user);
    m_context->authModel.restore();
    QCOMPARE(m_context->authModel.shopName(), QStringLiteral("星光便利店"));

    CheckoutRepository orders(m_context->database);
    CheckoutOrder order;
    order.id = m_orderId = QStringLiteral("HZT1704169800123");
    order.timeIso = QStringLiteral("2024-01-02T12:30:00.000");
    order.items << item(QStringLiteral("可口可乐"), 2, 3.5) << item(QStringLiteral("矿泉水"), 1, 2);
    // 2 × 3.5 + 1 × 2 = 9, and 2 + 1 = 3 pieces. The change amounts checked later are worked out
    // from this 9.
    order.totalMoney = order.actualAmount = 9;
    order.count = 3;
    orders.saveOrder(order, 1);
    // A copy with the same lines and total, so the two receipts differ through the id, the remark
    // and the kind of sale. The third argument of saveOrder() files it as a combination sale.
    CheckoutOrder combo = order;
    combo.id = m_comboId = QStringLiteral("HZT1704169900456");
    combo.remark = QStringLiteral("早餐套餐");
    orders.saveOrder(combo, 1, true);
    // Starts the run with an empty handler. labelSheetScansBack() installs one of its own for a
    // single save and then puts the empty one back.
    printer().setRevealHandler({});
}

void TestReceiptPrinter::cleanupTestCase()
{
    tearDownScreen();
}

// Qt Test calls this before every test function and before every row of a data-driven one. The
// printer address has to be cleared because it may still name the port of the fake just replaced,
// and several tests rely on starting with no printer configured.
void TestReceiptPrinter::init()
{
    m_fake = std::make_unique<FakePrinter>();
    printer().clearPrinter();
    printer().setPaperWidth(58);
    printer().setPrintAfterSale(false);
    printer().setDrawerAttached(false);
    // labelSheetScansBack() turns this on for one of its rows; left on, it would change how later
    // labels are coded.
    m_context->settingsModel.setToggle(QStringLiteral("defaultQRCode"), false);
}

void TestReceiptPrinter::printCallsWithoutPrinterAskToConnect()
{
    QVERIFY(!printer().configured());
    QSignalSpy notConnected(&printer(), &ReceiptPrinter::notConnected);
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    // -1 means that no tendered amount is known.
    printer().printCheckoutOrder(m_orderId, -1);
    printer().printCombinationOrder(m_comboId);
    printer().openDrawer();
    printer().printRecord({}, false);
    printer().printTestPage();
    printer().printLabels({QVariantMap{{QStringLiteral("goodsName"), QStringLiteral("可乐")}}}, 1);
    // One signal for each of the six calls above, counted without running the event loop, so each
    // call has to refuse before it returns.
    QCOMPARE(notConnected.count(), 6);
    // After a sale nothing is asked: the sale is done, the printer optional.
    printer().setPrintAfterSale(true);
    printer().afterSale(m_orderId, true, 10);
    QCOMPARE(notConnected.count(), 6);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!printer().busy());
}

void TestReceiptPrinter::printsTheStoredOrder()
{
    // The setters answer with a map: "ok" tells whether the address was taken, "zh" and "en" carry
    // the reason when it was not.
    QVERIFY(printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_fake->port())).value("ok").toBool());
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    printer().printCheckoutOrder(m_orderId, 20);
    // The call returns while the job is still under way, and busy() has to be true from that
    // moment, not only once the connection stands.
    QVERIFY(printer().busy());
    const QList<QVariant> done = waitFinished(finished);
    QCOMPARE(done.value(0).toBool(), true);
    QCOMPARE(done.value(1).toString(), QStringLiteral("小票已打印"));
    // The finished signal and the fake's reading of the socket are separate events. Comparing the
    // bytes before the connection is seen closed could catch only part of the receipt.
    QTRY_COMPARE(m_fake->closed(), 1);
    const QByteArray expected = expectedReceipt(m_orderId, false, 20);
    QCOMPARE(m_fake->received(), expected);
    QVERIFY(expected.contains(gb(QStringLiteral("星光便利店"))));
    QVERIFY(expected.contains(gb(QStringLiteral("可口可乐"))));
    // 20 tendered − 9 due = 11.00. The run of spaces pushes the amount to the right edge of the 58
    // mm paper set in init(), so this literal depends on that width.
    QVERIFY(expected.contains(gb(QStringLiteral("找零                       11.00"))));

    // A combination sale's order id is found in its own table, by either call.
    m_fake->clear();
    // expectedReceipt() reads the width back from the printer, so the expected bytes below follow
    // this change.
    printer().setPaperWidth(80);
    printer().printCheckoutOrder(m_comboId, -1);
    QCOMPARE(waitFinished(finished, 2).value(0).toBool(), true);
    // clear() drops the received bytes but not the count of closed connections, so the second job
    // brings it to 2.
    QTRY_COMPARE(m_fake->closed(), 2);
    QCOMPARE(m_fake->received(), expectedReceipt(m_comboId, true, -1));
    QVERIFY(m_fake->received().contains(gb(QStringLiteral("组合销售小票"))));
    QVERIFY(!m_fake->received().contains(gb(QStringLiteral("找零"))));
}

void TestReceiptPrinter::missingOrderIsReported()
{
    printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_fake->port()));
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    // The order is looked up before anything is sent, so the failure is already in the spy when
    // the call returns and the fake sees no connection. The signal's arguments are success,
    // Chinese text and English text, in that order.
    printer().printCheckoutOrder(QStringLiteral("HZT0"), -1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.last().value(0).toBool(), false);
    QCOMPARE(finished.last().value(1).toString(), QStringLiteral("找不到订单 HZT0"));
    QCOMPARE(finished.last().value(2).toString(), QStringLiteral("Order HZT0 not found"));
    QVERIFY(!printer().busy());
    QCOMPARE(m_fake->connections(), 0);
}

// The two expected columns follow from the first three: a receipt is wanted exactly when
// printAfterSale is set, and a kick when the sale is cash and a drawer is attached. The credit
// sale has a drawer but no cash, so its drawer stays shut.
void TestReceiptPrinter::afterSale_data()
{
    QTest::addColumn<bool>("printAfterSale");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<bool>("kick");
    QTest::newRow("print, cash, drawer: both") << true << true << true << true << true;
    QTest::newRow("print, credit sale, drawer: no kick") << true << true << false << true << false;
    QTest::newRow("no print, cash, drawer: kick alone") << false << true << true << false << true;
    QTest::newRow("print, cash, no drawer") << true << false << true << true << false;
    QTest::newRow("neither: nothing sent") << false << false << true << false << false;
}

void TestReceiptPrinter::afterSale()
{
    QFETCH(bool, printAfterSale);
    QFETCH(bool, drawer);
    QFETCH(bool, cash);
    QFETCH(bool, receipt);
    QFETCH(bool, kick);
    printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_fake->port()));
    printer().setPrintAfterSale(printAfterSale);
    printer().setDrawerAttached(drawer);
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    // A cash sale passes 10 for the order of 9, which gives change of 1; the credit sale passes -1
    // and must show no change line.
    printer().afterSale(m_orderId, cash, cash ? 10 : -1);
    // With nothing to send there is no job and no finished signal, so this row has to be settled
    // here; waitFinished() would run into its 30 seconds.
    if (!receipt && !kick) {
        QCOMPARE(finished.count(), 0);
        QVERIFY(!printer().busy());
        QCOMPARE(m_fake->connections(), 0);
        return;
    }
    QCOMPARE(waitFinished(finished).value(0).toBool(), true);
    // The row that wants both kick and receipt also expects one connection: they travel as a
    // single job.
    QTRY_COMPARE(m_fake->closed(), 1);
    const QByteArray bytes = m_fake->received();
    QCOMPARE(bytes.contains(kDrawerKick), kick);
    QCOMPARE(bytes.contains(gb(QStringLiteral("销售小票"))), receipt);
    // The drawer opens first, while the receipt prints; the change is on the receipt.
    if (kick && receipt)
        QVERIFY(bytes.indexOf(kDrawerKick) < bytes.indexOf(gb(QStringLiteral("销售小票"))));
    if (receipt)
        QCOMPARE(bytes.contains(gb(QStringLiteral("找零"))), cash);
}

// Three jobs are asked for before the event loop has run, so the second and third have to wait for
// the first. busy() must not drop in the gaps between them.
void TestReceiptPrinter::jobsQueueAndBusyHoldsUntilTheLast()
{
    printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_fake->port()));
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    QSignalSpy busy(&printer(), &ReceiptPrinter::busyChanged);
    printer().printCheckoutOrder(m_orderId, -1);
    printer().openDrawer();
    printer().printTestPage();
    QVERIFY(printer().busy());
    // The 3 passed in is the number of jobs, while size() counts the arguments of the last signal:
    // success, Chinese text and English text. A timeout gives an empty list and fails here.
    QVERIFY(waitFinished(finished, 3).size() == 3);
    QVERIFY(!printer().busy());
    QCOMPARE(busy.count(), 2); // on once, off once
    for (const QList<QVariant>& job : finished)
        QVERIFY(job.value(0).toBool());
    // Index 1 is the drawer job, the second one asked for, so the signals also come in the order
    // of the calls.
    QCOMPARE(finished.at(1).value(1).toString(), QStringLiteral("钱箱已打开"));
    QTRY_COMPARE(m_fake->closed(), 3);
    // In the order asked, one connection each.
    const QByteArray bytes = m_fake->received();
    // received() joins the bytes of all three connections. The receipt has to stand at the very
    // start, and the kick has to come before the text of the test page.
    QVERIFY(bytes.startsWith(expectedReceipt(m_orderId, false, -1)));
    QVERIFY(bytes.indexOf(kDrawerKick) < bytes.indexOf(gb(QStringLiteral("打印测试页"))));
}

void TestReceiptPrinter::unreachablePrinterIsReported()
{
    // Nobody listens on this port, so the connection is refused at once and the test need not sit
    // out a timeout.
    printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    printer().printCheckoutOrder(m_orderId, -1);
    const QList<QVariant> done = waitFinished(finished);
    QCOMPARE(done.value(0).toBool(), false);
    QVERIFY2(done.value(1).toString().startsWith(QStringLiteral("打印机拒绝连接")), qPrintable(done.value(1).toString()));
    QVERIFY(!printer().busy());
    // A device that fails the write says so too.
    QVERIFY(printer().setDevicePrinter(QStringLiteral("/dev/full")).value("ok").toBool());
    // On Linux /dev/full can be opened but fails every write as if the disk were full, so this job
    // gets as far as writing. The device has replaced the network printer as the target, since the
    // same call now fails on the device.
    printer().openDrawer();
    QCOMPARE(waitFinished(finished, 2).value(0).toBool(), false);
    QVERIFY(finished.last().value(1).toString().startsWith(QStringLiteral("写入打印设备 /dev/full 失败")));
}

void TestReceiptPrinter::settingsAreKeptAndChecked()
{
    // 99999 lies above the highest port, 65535. A refused address must leave the printer
    // unconfigured.
    QVariantMap answer = printer().setNetworkPrinter(QStringLiteral("10.0.0.9:99999"));
    QCOMPARE(answer.value("ok").toBool(), false);
    QCOMPARE(answer.value("zh").toString(), QStringLiteral("端口应为 1-65535 的数字"));
    QVERIFY(!printer().configured());
    answer = printer().setDevicePrinter(QStringLiteral("lp0"));
    QCOMPARE(answer.value("ok").toBool(), false);
    QVERIFY(!answer.value("en").toString().isEmpty());

    QVERIFY(printer().setNetworkPrinter(QStringLiteral("192.168.1.50")).value("ok").toBool());
    // An address without a port is completed with 9100.
    QCOMPARE(printer().printerText(), QStringLiteral("192.168.1.50:9100"));
    printer().setPaperWidth(80);
    printer().setPrintAfterSale(true);
    printer().setDrawerAttached(true);
    // A second printer object over the same folder sees only what the first one has stored. No
    // save call stands in between, so each setter has to write its value by itself.
    ReceiptPrinter reread(m_support.path(), m_context->database, m_context->authModel, m_context->warehouseModel,
                          m_context->settingsModel, m_context->localeModel);
    QCOMPARE(reread.settings(), printer().settings());
    QVERIFY(reread.configured());
    QCOMPARE(reread.paperWidth(), 80);
    QVERIFY(reread.printAfterSale() && reread.drawerAttached());
}

void TestReceiptPrinter::labelSheetScansBack_data()
{
    QTest::addColumn<bool>("qr");
    QTest::newRow("generated codes as CODE128") << false;
    QTest::newRow("generated codes as QR codes") << true;
}

void TestReceiptPrinter::labelSheetScansBack()
{
    QFETCH(bool, qr);
    // The scan needs an external program to turn the PDF into pictures; where it is missing the
    // test is skipped instead of failing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    m_context->settingsModel.setToggle(QStringLiteral("defaultQRCode"), qr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    // 23 labels: a full sheet of 21 and two on the second page.
    QVariantList goods;
    for (int i = 0; i < 11; ++i) {
        // Only the first article has a bar code of its own. The other ten leave it empty and so
        // get a generated code.
        goods << QVariantMap{{QStringLiteral("goodsKind"), QStringLiteral("散装")},
                             {QStringLiteral("goodsName"), QStringLiteral("瓜子 %1 号").arg(i)},
                             {QStringLiteral("salePrice"), 12.5 + i},
                             {QStringLiteral("qrCode"), i == 0 ? QStringLiteral("6901234567892") : QString()}};
    }
    // Two serial numbers joined by ¥ are not one bar code, so this article gets a generated code
    // too. It also has no sale price.
    goods << QVariantMap{{QStringLiteral("goodsKind"), QStringLiteral("手机")},
                         {QStringLiteral("goodsName"), QStringLiteral("序列号商品")},
                         {QStringLiteral("qrCode"), QStringLiteral("SN001¥SN002")}};
    QSignalSpy saved(&printer(), &ReceiptPrinter::labelsSaved);
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    QString revealed;
    printer().setRevealHandler([&revealed](const QString& folder) { revealed = folder; });
    // Labels need no receipt printer.
    printer().saveLabelsPdf(goods, 2, QUrl::fromLocalFile(path));
    QVERIFY(printer().busy());
    QVERIFY(saved.wait(60000));
    // The handler writes to a local variable by reference, so it must not stay installed after
    // this function. It has been given the folder of the file, not the file itself.
    printer().setRevealHandler({});
    QCOMPARE(saved.first().value(0).toString(), path);
    QCOMPARE(revealed, dir.path());
    QVERIFY(finished.last().value(0).toBool());
    QVERIFY(!printer().busy());

    QProcess render;
    // Rendered as grey pictures at 200 dots per inch, one PNG file for each page.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), path, dir.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    // Sorting by name puts page 1 before page 2, which matters because the decoded codes are
    // compared in order.
    QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    // Eleven articles from the loop and the serial one, two copies each, make 24 labels, which is
    // more than one sheet holds.
    QCOMPARE(pages.size(), 2);

    QStringList expected;
    for (const QVariant& entry : goods) {
        const QVariantMap map = entry.toMap();
        const QString own = map.value(QStringLiteral("qrCode")).toString();
        // An article keeps its own code unless that is empty or holds a ¥ (0xa5): "6901234567892"
        // stays, "SN001¥SN002" is replaced by a generated code. The code is added twice because
        // the two copies lie next to each other on the sheet.
        const QString code = own.isEmpty() || own.contains(QChar(0xa5))
            ? GoodsLabels::generatedCode(map.value(QStringLiteral("goodsKind")).toString(),
                                         map.value(QStringLiteral("goodsName")).toString())
            : own;
        expected << code << code;
    }
    QStringList decoded;
    for (const QString& page : pages) {
        const QImage image(dir.filePath(page));
        QVERIFY(!image.isNull());
        // Label by label, in sheet order.
        const double dotsPerMm = image.width() / 210.0;
        for (int slot = 0; slot < GoodsLabels::SheetGeometry::columns * GoodsLabels::SheetGeometry::rows; ++slot) {
            using G = GoodsLabels::SheetGeometry;
            // Slots run along the rows: slot 0 is top left, and slot G::columns starts the second
            // row. Cutting out one label at a time keeps the codes in sheet order and ties each
            // one to its place.
            const QRect box(qRound((G::left + (slot % G::columns) * G::pitchX) * dotsPerMm),
                            qRound((G::top + (slot / G::columns) * G::pitchY) * dotsPerMm),
                            qRound(G::labelWidth * dotsPerMm), qRound(G::labelHeight * dotsPerMm));
            const QStringList found = BarcodeReading::decode(image.copy(box));
            // Free slots at the end of the last page hold no code. A printed label that cannot be
            // read is passed over here as well, but then the list is too short and the last
            // comparison fails.
            if (found.isEmpty())
                continue;
            QCOMPARE(found.size(), 1);
            decoded << found.first();
        }
    }
    QCOMPARE(decoded, expected);
}

void TestReceiptPrinter::printerPageSetsUpAndPrintsATestPage()
{
    auto page = create("BluetoothPrinterPage {}", m_window->size());
    QVERIFY2(page, qPrintable(m_createError));
    // No adapter here: the page says so at once and offers a new scan.
    if (QBluetoothLocalDevice::allDevices().isEmpty()) {
        QTRY_COMPARE(textOf(QStringLiteral("bluetoothError")), QStringLiteral("当前设备不支持蓝牙"));
        QVERIFY(find(QStringLiteral("printerRescan")));
        QCOMPARE(textOf(QStringLiteral("bluetoothEmpty")),
                 QStringLiteral("未发现设备，点击右上角重新扫描"));
    }
    QCOMPARE(textOf(QStringLiteral("bluetoothHint")), QStringLiteral("请先开启系统蓝牙"));
    QCOMPARE(textOf(QStringLiteral("printerCurrent")), QStringLiteral("尚未设置打印机"));
    // Needed before the next check, because enabledOf() also answers false for a button that is
    // not there.
    QVERIFY(find(QStringLiteral("printTestPage")));
    QVERIFY(!enabledOf(QStringLiteral("printTestPage")));

    // A bad address keeps the page as it was.
    QVERIFY(find(QStringLiteral("printerAddress")));
    typeInto(textField(find(QStringLiteral("printerAddress"))), QStringLiteral("10.0.0.2:abc"));
    press(QStringLiteral("printerSave"));
    QVERIFY(!printer().configured());
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("端口应为 1-65535 的数字"));

    // The "\r" ends the entry with the Return key, so the address is taken without pressing
    // printerSave, which the first attempt used.
    typeInto(textField(find(QStringLiteral("printerAddress"))), QStringLiteral("127.0.0.1:%1\r").arg(m_fake->port()));
    QTRY_VERIFY(printer().configured());
    QCOMPARE(textOf(QStringLiteral("printerCurrent")),
             QStringLiteral("当前打印机：127.0.0.1:%1").arg(m_fake->port()));
    tap(QStringLiteral("paper80"));
    QTRY_COMPARE(printer().paperWidth(), 80);
    tap(QStringLiteral("printAfterSale"));
    QTRY_VERIFY(printer().printAfterSale());
    tap(QStringLiteral("drawerAttached"));
    QTRY_VERIFY(printer().drawerAttached());
    // A fresh store reads the settings from the folder, which shows that each tap above was saved
    // and not merely held in memory.
    QCOMPARE(PrinterSettingsStore(m_support.path()).load(), printer().settings());

    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    press(QStringLiteral("printTestPage"));
    // The button is off while the job runs and comes back once it has finished, which the page
    // needs to learn from the printer.
    QVERIFY(!enabledOf(QStringLiteral("printTestPage")));
    QVERIFY(!waitFinished(finished).isEmpty());
    QTRY_VERIFY(enabledOf(QStringLiteral("printTestPage")));
    QCOMPARE(finished.last().value(1).toString(), QStringLiteral("测试页已发送到打印机"));
    QTRY_COMPARE(m_fake->closed(), 1);
    QVERIFY(m_fake->received().contains(gb(QStringLiteral("打印测试页"))));
    // The 80 mm paper chosen above has 48 columns, so its dividing line is 48 dashes long.
    QVERIFY(m_fake->received().contains(QByteArray(48, '-')));
    press(QStringLiteral("openDrawer"));
    QVERIFY(!waitFinished(finished, 2).isEmpty());
    QTRY_COMPARE(m_fake->closed(), 2);
    // A drawer job is these four leading bytes and the kick, nothing more. endsWith() is used
    // because the test page is still in the fake's buffer.
    QVERIFY(m_fake->received().endsWith(QByteArray("\x1b@\x1c&", 4) + kDrawerKick));
}

void TestReceiptPrinter::orderDetailPagePrints()
{
    // The alias hands the page to C++ as a property of the outer item, since an id is not visible
    // outside the QML text.
    auto holder = create("import QtQuick\nItem { property alias page: detail; CheckoutDetailPage { id: detail } }", m_window->size());
    QVERIFY2(holder, qPrintable(m_createError));
    QObject* page = holder->property("page").value<QObject*>();
    QVERIFY(page);
    // Functions written in QML without types take their arguments as QVariant, so the map is
    // passed as one.
    QMetaObject::invokeMethod(page, "openOrder", Q_ARG(QVariant, orderMap(m_orderId)));
    QTRY_VERIFY(find(QStringLiteral("detailPrint")));
    press(QStringLiteral("detailPrint"));
    QTRY_VERIFY(find(QStringLiteral("printerConnect")));
    press(QStringLiteral("printerCancel"));
    QTRY_VERIFY(!find(QStringLiteral("printerConnect")));
    // "去连接" opens the printer page.
    press(QStringLiteral("detailPrint"));
    QTRY_VERIFY(find(QStringLiteral("printerConnect")));
    press(QStringLiteral("printerConnect"));
    QTRY_COMPARE(m_context->router.location(), AppRouter::kPrinter);
    // The question has to be gone before the router goes back, or it would still cover the page
    // when the next print is pressed.
    QTRY_VERIFY(!find(QStringLiteral("printerConnect")));
    m_context->router.pop();
    QMetaObject::invokeMethod(page, "openOrder", Q_ARG(QVariant, orderMap(m_orderId)));

    printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_fake->port()));
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    press(QStringLiteral("detailPrint"));
    QVERIFY(!waitFinished(finished).isEmpty());
    QTRY_COMPARE(m_fake->closed(), 1);
    QCOMPARE(m_fake->received(), expectedReceipt(m_orderId, false, -1));
    // Set before openOrder(), so that the id is looked up as a combination sale.
    page->setProperty("isCombination", true);
    QMetaObject::invokeMethod(page, "openOrder", Q_ARG(QVariant, orderMap(m_comboId)));
    press(QStringLiteral("detailPrint"));
    QVERIFY(!waitFinished(finished, 2).isEmpty());
    QTRY_COMPARE(m_fake->closed(), 2);
    QVERIFY(m_fake->received().endsWith(expectedReceipt(m_comboId, true, -1)));
}

void TestReceiptPrinter::labelDialogPrintsOrAsksForAPrinter()
{
    auto holder = create("import QtQuick\nItem { id: host; property alias dialog: labels; signal asked()\n"
                         "GoodsLabelDialog { id: labels; onConnectRequested: host.asked() } }",
                         m_window->size());
    QVERIFY2(holder, qPrintable(m_createError));
    QObject* dialog = holder->property("dialog").value<QObject*>();
    // The signal asked() is declared in the QML text above, so no C++ member pointer exists for it
    // and the spy needs the string form.
    QSignalSpy asked(holder.get(), SIGNAL(asked()));
    const QVariant goods = QVariantList{QVariantMap{{QStringLiteral("goodsKind"), QStringLiteral("饮料")},
                                                    {QStringLiteral("goodsName"), QStringLiteral("可口可乐")},
                                                    {QStringLiteral("salePrice"), 3.5},
                                                    {QStringLiteral("qrCode"), QStringLiteral("6901234567892")}}};
    // A quantity of 2.6 has to become a whole number of copies, and 3 is expected.
    QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, goods), Q_ARG(QVariant, 2.6));
    QTRY_VERIFY(find(QStringLiteral("labelPrint")));
    QCOMPARE(find(QStringLiteral("labelCopies"))->property("value").toInt(), 3);
    press(QStringLiteral("labelPrint"));
    QCOMPARE(asked.count(), 1);
    // Asking for a printer also closes the dialog, so it has to be opened again below.
    QTRY_VERIFY(!find(QStringLiteral("labelPrint")));

    printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_fake->port()));
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, goods), Q_ARG(QVariant, 2));
    QTRY_VERIFY(find(QStringLiteral("labelPrint")));
    press(QStringLiteral("labelPrint"));
    QCOMPARE(waitFinished(finished).value(1).toString(), QStringLiteral("标签已打印"));
    QTRY_COMPARE(m_fake->closed(), 1);
    // Two labels, each with its name, price and bar code, cut apart.
    const QByteArray bytes = m_fake->received();
    QCOMPARE(bytes.count(gb(QStringLiteral("可口可乐"))), 2);
    QCOMPARE(bytes.count(gb(QStringLiteral("¥3.50"))), 2);
    // This sequence and the next occur once for each label, so two copies give two of each.
    // Neither holds a zero byte, so no length is needed.
    QCOMPARE(bytes.count(QByteArray("\x1d\x6b\x49")), 2);
    QCOMPARE(bytes.count(QByteArray("\x1d\x56\x42")), 2);
    // Still the one request from before the printer was set: a print that goes through must not
    // ask again.
    QCOMPARE(asked.count(), 1);
}

void TestReceiptPrinter::drawerOpensEvenWhenTheReceiptCannotBeMade()
{
    printer().setNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(m_fake->port()));
    printer().setPrintAfterSale(true);
    printer().setDrawerAttached(true);
    QSignalSpy finished(&printer(), &ReceiptPrinter::finished);
    printer().afterSale(QStringLiteral("HZT0"), true, 20);
    // The missing order is reported before the call returns, while the drawer needs a connection
    // and follows as the second signal. A cashier has to get at the cash even when no receipt can
    // be made.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().value(1).toString(), QStringLiteral("找不到订单 HZT0"));
    QCOMPARE(waitFinished(finished, 2).value(1).toString(), QStringLiteral("钱箱已打开"));
    QTRY_COMPARE(m_fake->closed(), 1);
    // Compared as a whole, so no part of a receipt may slip in with the kick.
    QCOMPARE(m_fake->received(), QByteArray("\x1b@\x1c&", 4) + kDrawerKick);
}

// QML items and windows need a GUI application object, which this macro creates. The class is
// declared in this source file, so the moc output has to be included here as well.
QTEST_MAIN(TestReceiptPrinter)
#include "tst_receipt_printer.moc"
