/*
 * Pins down the exact bytes sent to ESC/POS printers, from single commands up to whole receipts
 * and goods labels. Small cases compare with values written in the tables. Full receipts are laid
 * out for a paper width, encoded and compared with stored golden files, so a change to the sample
 * data, the layout or the encoder shows up there. The sample order also feeds the check that
 * printed lines fit the roll.
 */
#include "printer/escpos_encoder.h"
#include "printer/goods_labels.h"
#include "printer/receipt_layout.h"
#include "printer/receipts.h"

#include "support/golden_bytes.h"

#include <QTest>

#include <functional>

namespace {

// Amounts travel as strings. The discount is fixed at 100.0 and the discounted price equals the
// unit price, so the total passed in has to be count × price, as in 1.25 × 6.8 = 8.5.
QVariantMap line(const QString& name, const QString& count, const QString& price, const QString& total)
{
    return {{QStringLiteral("goodsKind"), QStringLiteral("饮料")}, {QStringLiteral("goodsName"), name},
            {QStringLiteral("qrCode"), QString()},                {QStringLiteral("count"), count},
            {QStringLiteral("sellUnitPrice"), price},             {QStringLiteral("discountRate"), QStringLiteral("100.0")},
            {QStringLiteral("discountPrice"), price},             {QStringLiteral("lineTotal"), total}};
}

// The totals are typed in, not computed, and have to agree with the lines: 7.0 + 36.0 + 8.5 =
// 51.5, and 2 + 1 + 1.25 = 4.25 pieces. 95 % of 51.5 is 48.925, kept as 48.92 with 2.58 off. The
// second name is 41 columns wide, which tries the layout with a long name.
CheckoutOrder sampleOrder()
{
    CheckoutOrder order;
    order.id = QStringLiteral("HZT1704169800123");
    order.timeIso = QStringLiteral("2024-01-02 12:30:00.123");
    order.items << line(QStringLiteral("可口可乐 330ml"), QStringLiteral("2.0"), QStringLiteral("3.5"), QStringLiteral("7.0"))
                << line(QStringLiteral("农夫山泉天然饮用水550ml整箱二十四瓶装特惠"), QStringLiteral("1.0"),
                        QStringLiteral("36.0"), QStringLiteral("36.0"))
                << line(QStringLiteral("Bananas (loose)"), QStringLiteral("1.25"), QStringLiteral("6.8"), QStringLiteral("8.5"));
    order.totalMoney = 51.5;
    order.count = 4.25;
    order.discountRate = 95;
    order.preferential = 2.58;
    order.actualAmount = 48.92;
    order.remark = QStringLiteral("会员日");
    order.salesman = QStringLiteral("小王");
    return order;
}

QVariantMap sampleRecord()
{
    return {{QStringLiteral("id"), 42},
            {QStringLiteral("goodsKind"), QStringLiteral("文具")},
            {QStringLiteral("goodsName"), QStringLiteral("中性笔 0.5mm 黑色")},
            {QStringLiteral("count"), 120.0},
            {QStringLiteral("unit"), QStringLiteral("支")},
            {QStringLiteral("price"), 180.0},
            {QStringLiteral("party"), QStringLiteral("晨光文具批发")},
            {QStringLiteral("time"), QStringLiteral("2024.01.02 09:15")},
            {QStringLiteral("mark"), QStringLiteral("开学备货")},
            {QStringLiteral("qrCode"), QStringLiteral("6901234567892")}};
}

ReceiptContext zh()
{
    return {QStringLiteral("星光便利店"), false, false};
}

QString golden(const QString& name)
{
    return QStringLiteral(STOCKMERE_FIXTURES_DIR "/receipts/") + name + QStringLiteral(".bin");
}

} // namespace

class TestEscPosReceipts : public QObject {
    Q_OBJECT

private slots:
    // A row holds a function instead of data; commands() runs it on a fresh encoder, so no state
    // leaks from one row into the next.
    void commands_data()
    {
        QTest::addColumn<std::function<void(EscPosEncoder&)>>("build");
        QTest::addColumn<QByteArray>("hex");
        using F = std::function<void(EscPosEncoder&)>;
        QTest::newRow("init: reset, Chinese mode") << F([](EscPosEncoder& e) { e.init(); }) << QByteArray("1b401c26");
        QTest::newRow("centre") << F([](EscPosEncoder& e) { e.align(EscPosEncoder::Align::Center); }) << QByteArray("1b6101");
        QTest::newRow("right") << F([](EscPosEncoder& e) { e.align(EscPosEncoder::Align::Right); }) << QByteArray("1b6102");
        QTest::newRow("bold on, off") << F([](EscPosEncoder& e) { e.bold(true).bold(false); }) << QByteArray("1b45011b4500");
        QTest::newRow("double size, both fonts") << F([](EscPosEncoder& e) { e.doubleSize(true); })
                                                 << QByteArray("1d21111c210c");
        QTest::newRow("feed") << F([](EscPosEncoder& e) { e.feed(3); }) << QByteArray("1b6403");
        QTest::newRow("cut") << F([](EscPosEncoder& e) { e.cut(); }) << QByteArray("1d564203");
        QTest::newRow("drawer pulse on pin 2") << F([](EscPosEncoder& e) { e.drawerKick(); }) << QByteArray("1b700019fa");
        QTest::newRow("GB18030 text") << F([](EscPosEncoder& e) { e.line(QStringLiteral("中文A1")); })
                                      << QByteArray("d6d0cec441310a");
        // Each control character turns into a blank (20) and the printable characters stay: A,
        // blank, @, blank, V, blank, B. Without this, ESC @ inside a text would act as the reset
        // command.
        QTest::newRow("control characters never reach the printer")
            << F([](EscPosEncoder& e) { e.text(QStringLiteral("A\x1b@\x1d" "V\tB")); }) << QByteArray("4120402056204" "2");
        // The length byte of the store command is 05: the two data bytes of AB plus three of the
        // command's own. The 06 in the second command is the size argument.
        QTest::newRow("QR: model, size, level, store, print")
            << F([](EscPosEncoder& e) { e.qrCode("AB", 6); })
            << QByteArray("1d286b0400314132001d286b03003143061d286b03003145311d286b050031503041421d286b0300315130" "0a");
        // Height 80 is the byte 50, and 08 counts the data bytes that follow. The symbol has 7 ×
        // 11 + 33 = 110 modules, so 3 dots each take 330 of the 384 available, while 4 would need
        // 440. The digit pairs 12 and 34 become the bytes 0c and 22.
        QTest::newRow("CODE128 with code set C for the digits")
            << F([](EscPosEncoder& e) { QVERIFY(e.code128("AB1234", 384, 80)); })
            << QByteArray("1d68501d77031d48021d6b4908" "7b424142" "7b430c22" "0a");
    }

    void commands()
    {
        QFETCH(std::function<void(EscPosEncoder&)>, build);
        QFETCH(QByteArray, hex);
        EscPosEncoder encoder;
        build(encoder);
        QCOMPARE(encoder.bytes().toHex(), hex);
    }

    // Code set C packs two digits into one symbol. The order id has 13 digits, so the first stays
    // in B and the rest form 70 41 69 80 01 23, in hex 46 29 45 50 01 17. Start, four B
    // characters, the switch to C and six pairs make 12 symbols, and the check symbol is the
    // thirteenth.
    void code128Data_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<int>("modules");
        // (symbols + check) × 11 + stop 13 + quiet zones 20
        QTest::newRow("order id: letters in B, twelve digits in C")
            << QByteArray("HZT1704169800123") << QByteArray("{BHZT1{C\x46\x29\x45\x50\x01\x17") << 13 * 11 + 33;
        QTest::newRow("two digits alone") << QByteArray("12") << QByteArray("{C\x0c") << 3 * 11 + 33;
        QTest::newRow("three digits stay in B") << QByteArray("123") << QByteArray("{B123") << 5 * 11 + 33;
        // The brace introduces a code set in the data, so a literal one is doubled. It still
        // prints as one symbol: start, A, brace, B and check make 5.
        QTest::newRow("a brace is escaped") << QByteArray("A{B") << QByteArray("{BA{{B") << 5 * 11 + 33;
    }

    void code128Data()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, encoded);
        QFETCH(int, modules);
        int counted = 0;
        QCOMPARE(EscPosEncoder::code128Data(data, &counted), encoded);
        QCOMPARE(counted, modules);
    }

    // A refusal returns false and writes nothing, which the last check confirms. The first text is
    // not ASCII. The 40 letters make 42 × 11 + 33 = 495 modules, so 990 dots at 2 dots each.
    void code128Refusals()
    {
        EscPosEncoder encoder;
        QVERIFY(!encoder.code128(QByteArray("条码"), 576));
        // 40 letters need 2 dots × 500 modules: more than a 58 mm roll.
        QVERIFY(!encoder.code128(QByteArray(40, 'A'), 384));
        QVERIFY(encoder.bytes().isEmpty());
    }

    // fit() cuts at the width, while wrap() goes on with the remainder. At width 5 two wide
    // characters use 4 columns and a third would end at 6, so one column stays empty. An empty
    // text still wraps to one empty piece, not to an empty list.
    void columns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<QStringList>("wrapped");
        QTest::newRow("ASCII") << QStringLiteral("Cola 330ml") << 6 << QStringLiteral("Cola 3")
                               << QStringList{QStringLiteral("Cola 3"), QStringLiteral("30ml")};
        QTest::newRow("CJK counts two") << QStringLiteral("可口可乐") << 5 << QStringLiteral("可口")
                                        << QStringList{QStringLiteral("可口"), QStringLiteral("可乐")};
        QTest::newRow("never half a wide character") << QStringLiteral("A中B") << 2 << QStringLiteral("A")
                                                     << QStringList{QStringLiteral("A"), QStringLiteral("中"), QStringLiteral("B")};
        QTest::newRow("empty") << QString() << 4 << QString() << QStringList{QString()};
    }

    void columns()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, fitted);
        QFETCH(QStringList, wrapped);
        QCOMPARE(ReceiptText::fit(text, width), fitted);
        QCOMPARE(ReceiptText::wrap(text, width), wrapped);
        for (const QString& piece : ReceiptText::wrap(text, width))
            QVERIFY(EscPosEncoder::columns(piece) <= width);
    }

    // The gap is what the two texts leave over: 12 - 4 - 5 = 3 blanks. In the second case 6 + 10
    // exceeds 12, so the value gets its own line behind 12 - 10 = 2 blanks.
    void leftRight()
    {
        QCOMPARE(ReceiptText::leftRight(QStringLiteral("合计"), QStringLiteral("12.00"), 12),
                 QStringList{QStringLiteral("合计   12.00")});
        // Too wide for one line: the value goes flush right below.
        QCOMPARE(ReceiptText::leftRight(QStringLiteral("客户："), QStringLiteral("一二三四五"), 12),
                 QStringList({QStringLiteral("客户："), QStringLiteral("  一二三四五")}));
    }

    void goldenReceipts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        for (const int mm : {58, 80}) {
            const PaperWidth paper = PaperWidth::forMillimetres(mm);
            const QString w = QString::number(mm);
            QTest::addRow("checkout %d mm, cash and change", mm)
                << QStringLiteral("checkout_cash_") + w
                << encodeReceipt(Receipts::forOrder(sampleOrder(), false, 50, zh()), paper);
            CheckoutOrder combo = sampleOrder();
            combo.items = {line(QStringLiteral("早餐套餐 豆浆"), QStringLiteral("6.0"), QStringLiteral("2.5"), QStringLiteral("15.0"))};
            combo.totalMoney = combo.actualAmount = 15;
            combo.count = 6;
            combo.discountRate = 100;
            combo.preferential = 0;
            combo.remark = QStringLiteral("早餐套餐");
            combo.salesman.clear();
            QTest::addRow("combination sale %d mm", mm)
                << QStringLiteral("combination_") + w << encodeReceipt(Receipts::forOrder(combo, true, -1, zh()), paper);
            QTest::addRow("stock-in slip %d mm", mm)
                << QStringLiteral("stock_in_") + w << encodeReceipt(Receipts::forRecord(sampleRecord(), false, zh()), paper);
            QTest::addRow("stock-out slip %d mm", mm)
                << QStringLiteral("stock_out_") + w << encodeReceipt(Receipts::forRecord(sampleRecord(), true, zh()), paper);
        }
        CheckoutOrder credit = sampleOrder();
        credit.debt = true;
        QTest::newRow("English labels, credit sale, QR code")
            << QStringLiteral("checkout_credit_en_58")
            << encodeReceipt(Receipts::forOrder(credit, false, -1, {QStringLiteral("Corner Shop"), true, true}),
                             PaperWidth::forMillimetres(58));
        // One item has a barcode and the other has none, so the file covers both an own code and a
        // generated QR code. The prices mix a double and an int.
        const QList<GoodsLabel> labels = GoodsLabels::labelsFor(
            {QVariantMap{{QStringLiteral("goodsKind"), QStringLiteral("饮料")}, {QStringLiteral("goodsName"), QStringLiteral("可口可乐")},
                         {QStringLiteral("salePrice"), 3.5}, {QStringLiteral("qrCode"), QStringLiteral("6901234567892")}},
             QVariantMap{{QStringLiteral("goodsKind"), QStringLiteral("散装")}, {QStringLiteral("goodsName"), QStringLiteral("瓜子")},
                         {QStringLiteral("salePrice"), 12}}},
            1, true, QStringLiteral("¥"));
        QTest::newRow("labels 58 mm") << QStringLiteral("labels_58") << GoodsLabels::escPos(labels, PaperWidth::forMillimetres(58));
    }

    void goldenReceipts()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(GoldenBytes::matches(golden(name), bytes));
    }

    // Every printed line fits the roll, whatever the names.
    void linesFitTheRoll_data()
    {
        QTest::addColumn<int>("mm");
        QTest::newRow("58 mm") << 58;
        QTest::newRow("80 mm") << 80;
    }

    void linesFitTheRoll()
    {
        QFETCH(int, mm);
        const PaperWidth paper = PaperWidth::forMillimetres(mm);
        const QByteArray bytes = encodeReceipt(Receipts::forOrder(sampleOrder(), false, 50, zh()), paper);
        const QString text = GoldenBytes::dump(bytes);
        int checked = 0;
        // The dump shows a line feed as a visible backslash and n followed by a real line break,
        // so splitting there gives one piece per printed line.
        for (QString printed : text.split(QStringLiteral("\\n\n"))) {
            // Commands are not printed; the shop name is double size.
            const bool doubled = printed.contains(QStringLiteral("\\x1d!\\x11"));
            // Strips commands with their argument, which the dump shows as an escape or as a plain
            // character. The double-size test above has to come first, since this removes its
            // marker too.
            printed.remove(QRegularExpression(QStringLiteral(R"(\\x1b[a-zE!d](\\x[0-9a-f]{2}|.)|\\x1d[!hwHV](\\x[0-9a-f]{2}|.)|\\x1c[&!](\\x[0-9a-f]{2})?|\\x1b@)")));
            if (printed.contains(QLatin1String("\\x")))
                continue; // barcodes
            QVERIFY2(EscPosEncoder::columns(printed) * (doubled ? 2 : 1) <= paper.columns, qPrintable(printed));
            ++checked;
        }
        // Without a lower bound the test would also pass if the split or the filter left nothing
        // to measure.
        QVERIFY(checked > 15);
    }

    // An own barcode wins over a generated code, after trimming, and the switch matters just for
    // generated ones. A value that CODE128 cannot hold becomes QR even with the switch off, and
    // codes joined by ¥ count as having no barcode.
    void labelCodes_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("generatedAsQr");
        QTest::addColumn<bool>("generated");
        QTest::addColumn<bool>("asQr");
        QTest::newRow("own barcode: CODE128 whatever the switch") << QStringLiteral(" 6901234567892 ") << true << false << false;
        QTest::newRow("own code that CODE128 cannot hold: QR") << QStringLiteral("条码-1") << false << false << true;
        QTest::newRow("no barcode, switch off: generated CODE128") << QString() << false << true << false;
        QTest::newRow("no barcode, switch on: generated QR") << QString() << true << true << true;
        QTest::newRow("serial codes are not one barcode") << QStringLiteral("SN1¥SN2") << false << true << false;
    }

    void labelCodes()
    {
        QFETCH(QString, barcode);
        QFETCH(bool, generatedAsQr);
        QFETCH(bool, generated);
        QFETCH(bool, asQr);
        const QVariantMap goods{{QStringLiteral("goodsKind"), QStringLiteral("饮料")},
                                {QStringLiteral("goodsName"), QStringLiteral(" 可乐 ")},
                                {QStringLiteral("salePrice"), 3.456},
                                {QStringLiteral("qrCode"), barcode}};
        const QList<GoodsLabel> labels = GoodsLabels::labelsFor({goods}, 1, generatedAsQr, QStringLiteral("¥"));
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().name, QStringLiteral("可乐"));
        QCOMPARE(labels.first().price, QStringLiteral("¥3.46"));
        // The expected code is built from the trimmed name, so blanks around the name must not
        // change it.
        QCOMPARE(labels.first().code, generated ? GoodsLabels::generatedCode(QStringLiteral("饮料"), QStringLiteral("可乐"))
                                                : barcode.trimmed());
        QCOMPARE(labels.first().asQr, asQr);
    }

    // Copies are held between 1 and 999 per item: 0 still gives both items once, and 5000 is cut
    // to 999. Copies of one item stay together, so with three each, index 3 is the first b.
    void labelCopiesAreBounded()
    {
        const QVariantList goods{QVariantMap{{QStringLiteral("goodsName"), QStringLiteral("a")}},
                                 QVariantMap{{QStringLiteral("goodsName"), QStringLiteral("b")}}};
        QCOMPARE(GoodsLabels::labelsFor(goods, 0, false, {}).size(), 2);
        QCOMPARE(GoodsLabels::labelsFor(goods, 3, false, {}).size(), 6);
        QCOMPARE(GoodsLabels::labelsFor(goods, 5000, false, {}).size(), 2 * 999);
        QCOMPARE(GoodsLabels::labelsFor(goods, 3, false, {}).at(3).name, QStringLiteral("b"));
    }

    void generatedCodeIsStable()
    {
        const QString code = GoodsLabels::generatedCode(QStringLiteral("散装"), QStringLiteral("瓜子"));
        QCOMPARE(code, GoodsLabels::generatedCode(QStringLiteral("散装"), QStringLiteral("瓜子")));
        QVERIFY(code != GoodsLabels::generatedCode(QStringLiteral("散装"), QStringLiteral("花生")));
        // Moves one character from the name to the kind. Joined, both pairs read the same, so the
        // code has to depend on where the kind ends.
        QVERIFY(code != GoodsLabels::generatedCode(QStringLiteral("散装瓜"), QStringLiteral("子")));
        // SM and ten hex digits are plain ASCII, so the code fits CODE128 whatever script the
        // goods name uses.
        QVERIFY(QRegularExpression(QStringLiteral("^SM[0-9A-F]{10}$")).match(code).hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestEscPosReceipts)
#include "tst_escpos_receipts.moc"
