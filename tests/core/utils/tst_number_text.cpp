/*
 * Checks how numbers are printed, rounded and parsed, always with a point as the decimal sign.
 * initTestCase first makes sure of the comma-decimal locale, then tables cover the printed forms,
 * rounding and parsing. Halves are judged by the shortest decimal digits that identify the double,
 * not by its exact binary value, and go away from zero. A randomized test then compares
 * roundDecimals bit by bit with the output of fixedText read back.
 */
#include "utils/number_text.h"
#include "support/test_support.h"

#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void forms_data();
    void forms();
    void rounding_data();
    void rounding();
    void roundingReadsBackWhatIsPrinted();
    void compact_data();
    void compact();
    void parsing_data();
    void parsing();
};

void TestNumberText::initTestCase()
{
    // QtTest runs this slot once before the others and skips them if it fails, so the tables are
    // not run under the wrong locale.
    QVERIFY2(TestSupport::commaLocaleAsRequested(), "the comma-decimal locale is not installed (scripts/install-deps)");
}

// For whole numbers, formatted, quantity and plain show no decimals and doubleText adds ".0". For
// fractions, formatted has two decimals, and plain and doubleText have as many as the value needs.
// averageCost has three in both cases.
void TestNumberText::forms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("doubleText");
    QTest::addColumn<QString>("averageCost");

    QTest::newRow("12") << 12.0 << "12" << "12" << "12" << "12.0" << "12.000";
    QTest::newRow("-4") << -4.0 << "-4" << "-4" << "-4" << "-4.0" << "-4.000";
    QTest::newRow("2.5") << 2.5 << "2.50" << "2.50" << "2.5" << "2.5" << "2.500";
    // quantity shows a third decimal only where it is not zero: 2.50 above, 1.234 here, and 12.346
    // for 12.3456 below.
    QTest::newRow("1.234") << 1.234 << "1.23" << "1.234" << "1.234" << "1.234" << "1.234";
    QTest::newRow("2.999") << 2.999 << "3.00" << "2.999" << "2.999" << "2.999" << "2.999";
    QTest::newRow("0.1") << 0.1 << "0.10" << "0.10" << "0.1" << "0.1" << "0.100";
    QTest::newRow("12.3456") << 12.3456 << "12.35" << "12.346" << "12.3456" << "12.3456" << "12.346";
    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00; the shortest digits give 1.01.
    QTest::newRow("1.005 as typed") << 1.005 << "1.01" << "1.005" << "1.005" << "1.005" << "1.005";
    QTest::newRow("-0.125") << -0.125 << "-0.13" << "-0.125" << "-0.125" << "-0.125" << "-0.125";
    // At two decimals the value becomes zero and loses its sign too; the other forms still have a
    // digit to show and keep the minus.
    QTest::newRow("-0.001 has no minus zero") << -0.001 << "0.00" << "-0.001" << "-0.001" << "-0.001" << "-0.001";
    QTest::newRow("zero") << 0.0 << "0" << "0" << "0" << "0.0" << "0.000";
    // At this size even formatted and quantity change to an exponent, while averageCost writes out
    // every digit.
    QTest::newRow("1e21") << 1e21 << "1e+21" << "1e+21" << "1e+21" << "1e+21" << "1000000000000000000000.000";
}

void TestNumberText::forms()
{
    QFETCH(double, value);
    QFETCH(QString, formatted);
    QFETCH(QString, quantity);
    QFETCH(QString, plain);
    QFETCH(QString, doubleText);
    QFETCH(QString, averageCost);
    QCOMPARE(NumberText::formattedNumber(value), formatted);
    QCOMPARE(NumberText::formattedQuantity(value), quantity);
    QCOMPARE(NumberText::plainNumber(value), plain);
    QCOMPARE(QString::fromStdString(NumberText::doubleText(value)), doubleText);
    QCOMPARE(NumberText::averageCostText(value), averageCost);
}

void TestNumberText::compact_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 3.0 << 3 << "3";
    QTest::newRow("trailing zero") << 2.5 << 2 << "2.5";
    QTest::newRow("rounded to places") << 1.23456 << 3 << "1.235";
    // Rounding comes before trailing zeros are dropped: 2.9999 becomes 3.00 and then 3.
    QTest::newRow("rounds to whole") << 2.9999 << 2 << "3";
    // 2.5 is exactly halfway in binary as well, so this shows the half going to 3 and not to the
    // even 2.
    QTest::newRow("no places") << 2.5 << 0 << "3";
}

void TestNumberText::compact()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QString, text);
    QCOMPARE(NumberText::compactNumber(value, places), text);
}

void TestNumberText::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    QTest::addColumn<QString>("plain");
    // The sum is really 0.30000000000000004; rounding has to return the double nearest 0.3.
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 2 << 0.3 << "0.3";
    QTest::newRow("0.3 - 0.1") << 0.3 - 0.1 << 3 << 0.2 << "0.2";
    QTest::newRow("3 × 0.1") << 3 * 0.1 << 2 << 0.3 << "0.3";
    QTest::newRow("1.1 × 1.1") << 1.1 * 1.1 << 2 << 1.21 << "1.21";
    QTest::newRow("half away from zero") << 2.345 << 2 << 2.35 << "2.35";
    QTest::newRow("negative half") << -2.345 << 2 << -2.35 << "-2.35";
    QTest::newRow("carry") << 9.9996 << 3 << 10.0 << "10";
    QTest::newRow("12.5 to three decimals") << 12.5 << 3 << 12.5 << "12.5";
    QTest::newRow("12.3456 to two") << 12.3456 << 2 << 12.35 << "12.35";
    // Already whole, so it comes back unchanged. 1e20 is still printed in full, unlike 1e21 in the
    // forms table.
    QTest::newRow("integral untouched") << 1e20 << 2 << 1e20 << "100000000000000000000";
    // The double nearest 2.675 lies below it; its shortest digits "2.675" decide.
    QTest::newRow("2.675, shortest digits decide") << 2.675 << 2 << 2.68 << "2.68";
    QTest::newRow("1.005, shortest digits decide") << 1.005 << 2 << 1.01 << "1.01";
    // 12.3 × 2 = 24.6 and 23.45 - 24.6 = -1.15, plus binary noise that must not reach the text.
    QTest::newRow("23.45 - 12.3 × 2") << 23.45 - 12.3 * 2 << 2 << -1.15 << "-1.15";
    QTest::newRow("tiny negative rounds to zero") << -0.001 << 2 << 0.0 << "0";
}

void TestNumberText::rounding()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    QFETCH(QString, plain);
    const double result = NumberText::roundDecimals(value, decimals);
    QCOMPARE(result, rounded);
    // -0.0 compares equal to 0.0, so the sign bit is checked separately: only a result expected
    // below zero may carry it.
    QVERIFY(!std::signbit(result) || rounded < 0);
    // QCOMPARE allows doubles a small relative difference; the printed text reveals noise that it
    // would let through.
    QCOMPARE(NumberText::plainNumber(result), plain);
}

void TestNumberText::roundingReadsBackWhatIsPrinted()
{
    // Rounding takes shortcuts around printing; the result must still be, to
    // the last bit, the printed text read back (whole numbers stay as they
    // are, -0 too). Values of every size, shop arithmetic of two-decimal
    // figures, and near-halves.
    std::mt19937_64 random(20261214);
    // The engine above has a fixed seed, so a failure repeats from run to run with the same
    // standard library. These are hundredths, for amounts from -50000.00 to 50000.00.
    std::uniform_int_distribution<long long> cents(-5'000'000, 5'000'000);
    std::uniform_int_distribution<int> exponent(-12, 15);
    std::uniform_real_distribution<double> unit(-1, 1);
    auto check = [](double value, int decimals) {
        const QByteArray text = NumberText::fixedText(value, decimals).toLatin1();
        double expected = value;
        // Fractions take their expected value from the printed text. from_chars ignores the
        // locale, so the point is read as the decimal sign even under a comma locale.
        if (value != std::trunc(value))
            std::from_chars(text.constData(), text.constData() + text.size(), expected);
        const double result = NumberText::roundDecimals(value, decimals);
        // Comparing bytes leaves no tolerance and tells -0 from 0, which == would not.
        if (std::memcmp(&result, &expected, sizeof result) != 0)
            QFAIL(qPrintable(QStringLiteral("%1 to %2 places: %3, printed %4")
                                 .arg(value, 0, 'g', 17).arg(decimals).arg(result, 0, 'g', 17).arg(QString::fromLatin1(text))));
    };
    for (int i = 0; i < 20000; ++i) {
        const double a = double(cents(random)) / 100;
        // The remainder keeps its sign, so b runs from -99.99 to 99.99 and c from -4.999 to 4.999.
        const double b = double(cents(random) % 10000) / 100;
        const double c = double(cents(random) % 5000) / 1000;
        check(a, 2);
        check(a - b * c, 2);
        check(b * c, 3);
        // For a whole a this lands on a half of the third place: 12 / 1000 + 0.0005 = 0.0125.
        check(a / 1000 + 0.0005, 3);
        // The double next to a + 0.005, one step toward zero, comes as close to that sum as
        // possible without being it.
        check(std::nextafter(a + 0.005, 0.0), 2);
        // Sizes range up to 1e15 and far below 1e-12, and i % 7 goes through 0 to 6 places.
        check(unit(random) * std::pow(10.0, exponent(random)), i % 7);
    }
}

void TestNumberText::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<double>("value");
    // The text equals that of the next row; isNull is what makes the test pass a null pointer.
    QTest::newRow("null") << "" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("spaces around") << "  2.5 \t" << false << 2.5;
    QTest::newRow("integer") << "12" << false << 12.0;
    QTest::newRow("negative") << "-3.25" << false << -3.25;
    QTest::newRow("plus sign") << "+5" << false << 5.0;
    QTest::newRow("exponent") << "1e3" << false << 1000.0;
    QTest::newRow("leading point") << ".5" << false << 0.5;
    QTest::newRow("words") << "abc" << false << 0.0;
    // The whole text must be a number: 12kg gives 0 and not 12.
    QTest::newRow("trailing junk") << "12kg" << false << 0.0;
    // The comma is no decimal sign here, and the 1 in front of it is not used either.
    QTest::newRow("comma") << "1,5" << false << 0.0;
    // nan and inf count as words and give 0, so these spellings cannot bring a value that is not
    // finite into later sums.
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
}

void TestNumberText::parsing()
{
    QFETCH(QString, text);
    QFETCH(bool, isNull);
    QFETCH(double, value);
    // Held in a variable so that the bytes outlive the pointer taken from them.
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(NumberText::parseStoredDouble(isNull ? nullptr : utf8.constData()), value);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
#include "support/test_support.h"
