/*
 * Runs tables of typed text through three InputKit functions. applyPriceFormatters drops what does
 * not belong in a price and always returns a text; applyNumberRule also turns full-width digits
 * and other decimal signs into ASCII, but may refuse the edit; parseTyped makes a double of the
 * text. The first two also return a caret, which has to follow the characters removed before it.
 */
#include "utils/input_kit.h"

#include <QtTest>

class TestInputKit : public QObject {
    Q_OBJECT

private slots:
    void priceFormatters_data();
    void priceFormatters();
    void numberRule_data();
    void numberRule();
    void parseTyped_data();
    void parseTyped();
};

void TestInputKit::priceFormatters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("newCursor");

    // The caret moves left by the characters removed in front of it: two zeros go, so 5 becomes 3.
    QTest::newRow("007.5") << "007.5" << 5 << "7.5" << 3;
    QTest::newRow("000") << "000" << 3 << "0" << 1;
    QTest::newRow("0.5 stays") << "0.5" << 3 << "0.5" << 3;
    // One zero stays in front of the point, so only the other goes; .5 below gets none added.
    QTest::newRow("00.5") << "00.5" << 4 << "0.5" << 3;
    QTest::newRow(".5 stays") << ".5" << 2 << ".5" << 2;
    QTest::newRow("single zero") << "0" << 1 << "0" << 1;
    QTest::newRow("05") << "05" << 2 << "5" << 1;
    // Two zeros are removed, but the caret cannot go below 0.
    QTest::newRow("caret at start clamps") << "007" << 0 << "7" << 0;
    QTest::newRow("letter dropped") << "1a2" << 2 << "12" << 1;
    // Dropping the letter comes first: 0x08 becomes 008 with the caret at 3, then two leading
    // zeros go and leave it at 1.
    QTest::newRow("letters and zeros") << "0x08" << 4 << "8" << 1;
    QTest::newRow("minus and comma dropped") << "-1,5" << 4 << "15" << 2;
    // Only ASCII digits count here, whereas applyNumberRule converts full-width ones.
    QTest::newRow("full-width digit dropped") << "1２" << 2 << "1" << 1;
    QTest::newRow("empty") << "" << 0 << "" << 0;
}

void TestInputKit::priceFormatters()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, text);
    QFETCH(int, newCursor);
    const TextEditValue result = InputKit::applyPriceFormatters({typed, cursor});
    QCOMPARE(result.text, text);
    QCOMPARE(result.cursor, newCursor);
}

void TestInputKit::numberRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text"); // "refused" when the edit is rejected
    QTest::newRow("comma is the point") << "12,5" << true << -1 << "12.5";
    QTest::newRow("full-width comma") << "12，5" << true << -1 << "12.5";
    QTest::newRow("full-width digits") << "１２．５" << true << -1 << "12.5";
    QTest::newRow("chinese full stop") << "3。25" << true << 2 << "3.25";
    QTest::newRow("blanks around") << " 7 " << true << -1 << "7";
    QTest::newRow("ideographic space") << "\u30008" << false << 0 << "8";
    QTest::newRow("second point refused") << "1.2.3" << true << -1 << "refused";
    QTest::newRow("comma after point refused") << "1.2,3" << true << -1 << "refused";
    QTest::newRow("third place refused") << "1.234" << true << 2 << "refused";
    QTest::newRow("two places kept") << "1.23" << true << 2 << "1.23";
    // With decimal false, the 3 places have no effect.
    QTest::newRow("point in whole numbers refused") << "2.5" << false << 3 << "refused";
    // The comma counts as a point and is refused; dropping it like a letter would turn 2,5 into
    // 25.
    QTest::newRow("comma in whole numbers refused") << "2,5" << false << 3 << "refused";
    QTest::newRow("no places means whole") << "2.5" << true << 0 << "refused";
    QTest::newRow("whole number leading zeros") << "0012" << false << 0 << "12";
    QTest::newRow("lone point stays") << "." << true << -1 << ".";
    QTest::newRow("letters dropped") << "1a2" << false << 0 << "12";
    QTest::newRow("00.5") << "00.5" << true << 3 << "0.5";
}

void TestInputKit::numberRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, decimal);
    QFETCH(int, places);
    QFETCH(QString, text);
    // The caret starts at the end of the typed text, so it must also be at the end of the result,
    // however many characters went.
    const auto result = InputKit::applyNumberRule({typed, int(typed.size())}, {decimal, places});
    QCOMPARE(result ? result->text : QStringLiteral("refused"), text);
    if (result)
        QCOMPARE(result->cursor, int(result->text.size()));
}

void TestInputKit::parseTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "2.5" << 2.5;
    QTest::newRow("comma") << "2,5" << 2.5;
    QTest::newRow("full-width") << "３" << 3.0;
    // Text without a finite number gives 0 and no error, so the result alone does not tell it from
    // a typed 0.
    QTest::newRow("blank") << "  " << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("infinity") << "inf" << 0.0;
}

void TestInputKit::parseTyped()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(InputKit::parseTyped(text), value);
}

QTEST_APPLESS_MAIN(TestInputKit)
#include "tst_input_kit.moc"
