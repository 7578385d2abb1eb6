#include "utils/input_kit.h"

#include <QtTest>

class TestInputKit : public QObject {
    Q_OBJECT

private slots:
    void priceFormatters_data();
    void priceFormatters();
};

void TestInputKit::priceFormatters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("newCursor");

    QTest::newRow("007.5") << "007.5" << 5 << "7.5" << 3;
    QTest::newRow("000") << "000" << 3 << "0" << 1;
    QTest::newRow("0.5 stays") << "0.5" << 3 << "0.5" << 3;
    QTest::newRow("00.5") << "00.5" << 4 << "0.5" << 3;
    QTest::newRow(".5 stays") << ".5" << 2 << ".5" << 2;
    QTest::newRow("single zero") << "0" << 1 << "0" << 1;
    QTest::newRow("05") << "05" << 2 << "5" << 1;
    QTest::newRow("caret at start clamps") << "007" << 0 << "7" << 0;
    QTest::newRow("letter dropped") << "1a2" << 2 << "12" << 1;
    QTest::newRow("letters and zeros") << "0x08" << 4 << "8" << 1;
    QTest::newRow("minus and comma dropped") << "-1,5" << 4 << "15" << 2;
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

QTEST_APPLESS_MAIN(TestInputKit)
#include "tst_input_kit.moc"
