/*
 * Checks how SmrTime turns moments into text and text into whole seconds, comparing the results
 * with fixed expectations. The time zone is set before the tests run, because the expected texts
 * are local times and would differ on a machine in another zone. Where a test has a _data
 * function, that function fills a table and the test of the same name runs once per row, fetching
 * its columns by name.
 */
#include <QDateTime>
#include <QTest>

#include <ctime>

#include "utils/smr_time.h"

class TestSmrTime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void forms_data();
    void forms();
    void nowSeconds_isCurrentSecond();
    void toSeconds_data();
    void toSeconds();
    void formatSeconds_data();
    void formatSeconds();
};

// QtTest runs this before the other tests and skips them if it fails, so a zone that did not take
// hold is reported once, not as many wrong texts.
void TestSmrTime::initTestCase()
{
    // A fixed UTC+8 zone without daylight saving, so local times are known.
    qputenv("TZ", "CST-8");
    // qputenv changes only the environment; tzset makes the C library read it again. POSIX zone
    // strings count hours west of Greenwich, so -8 means eight hours ahead.
    tzset();
    QCOMPARE(QDateTime::fromSecsSinceEpoch(0).time().hour(), 8);
}

void TestSmrTime::forms_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("storage");

    QTest::newRow("local example")
        << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 45)) << "2024-03-05 09:07:02.045"
        << "2024.03.05 09:07";
    // 1709600822045 is 01:07:02.045 UTC; eight hours more give the same texts as the row above.
    QTest::newRow("utc moment shown in local time")
        << QDateTime::fromMSecsSinceEpoch(1709600822045LL, Qt::UTC) << "2024-03-05 09:07:02.045"
        << "2024.03.05 09:07";
    // 20:00 plus eight hours is 04:00 the next day, so the conversion has to carry into day, month
    // and year.
    QTest::newRow("utc evening is the next local day")
        << QDateTime(QDate(2023, 12, 31), QTime(20, 0), Qt::UTC) << "2024-01-01 04:00:00.000"
        << "2024.01.01 04:00";
    // The storage form cuts seconds off and does not round: 23:59:59.999 stays 23:59.
    QTest::newRow("end of day") << QDateTime(QDate(2024, 11, 30), QTime(23, 59, 59, 999))
                                << "2024-11-30 23:59:59.999" << "2024.11.30 23:59";
    QTest::newRow("three-digit year not padded")
        << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5, 6)) << "999-01-02 03:04:05.006"
        << "999.01.02 03:04";
    QTest::newRow("one-digit year not padded")
        << QDateTime(QDate(5, 6, 7), QTime(8, 9, 10, 11)) << "5-06-07 08:09:10.011" << "5.06.07 08:09";
    QTest::newRow("invalid") << QDateTime() << "" << "";
}

void TestSmrTime::forms()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, record);
    QFETCH(QString, storage);
    QCOMPARE(SmrTime::recordTime(time), record);
    QCOMPARE(SmrTime::storageTime(time), storage);
}

void TestSmrTime::nowSeconds_isCurrentSecond()
{
    // The clock may tick between the calls, so the result is bracketed by two readings instead of
    // compared with one.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 now = SmrTime::nowSeconds();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QVERIFY(before <= now);
    QVERIFY(now <= after);
}

void TestSmrTime::toSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("13 digits are milliseconds") << "1700000000123" << qint64(1700000000);
    QTest::newRow("13 digits, half second rounds up") << "1700000000500" << qint64(1700000001);
    QTest::newRow("13 digits after trimming") << " 1700000000999\n" << qint64(1700000001);
    // The unit follows from the trimmed length, not from the count of digits: these 13 characters
    // are read as 1700000000.50 ms, which is 1700000.0005 s and rounds to 1700000.
    QTest::newRow("13 characters with a point are milliseconds too")
        << "1700000000.50" << qint64(1700000);
    QTest::newRow("10 digits are seconds") << "1700000000" << qint64(1700000000);
    QTest::newRow("14 digits are seconds") << "17000000001234" << qint64(17000000001234);
    QTest::newRow("fraction rounds up") << "1700000000.6" << qint64(1700000001);
    QTest::newRow("half rounds away from zero") << "1700000000.5" << qint64(1700000001);
    QTest::newRow("fraction rounds down") << "1700000000.4" << qint64(1700000000);
    QTest::newRow("surrounding spaces") << "  12  " << qint64(12);
    QTest::newRow("exponent") << "1.7e9" << qint64(1700000000);
    QTest::newRow("plus sign") << "+12" << qint64(12);
    QTest::newRow("positive but rounds to zero") << "0.4" << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
    // From here on the input is negative or unusable, and the result is 0, the same as for a real
    // zero.
    QTest::newRow("negative") << "-5" << qint64(0);
    QTest::newRow("not a number") << "abc" << qint64(0);
    QTest::newRow("number then text") << "12abc" << qint64(0);
    QTest::newRow("hexadecimal") << "0x10" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("blank") << " \t " << qint64(0);
    QTest::newRow("inf") << "inf" << qint64(0);
    QTest::newRow("Infinity") << "Infinity" << qint64(0);
    QTest::newRow("nan") << "nan" << qint64(0);
    QTest::newRow("overflows a double") << "1e400" << qint64(0);
    QTest::newRow("beyond 64 bits") << "1e300" << qint64(0);
}

void TestSmrTime::toSeconds()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(SmrTime::toSeconds(text), expected);
}

void TestSmrTime::formatSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("seconds") << "1709600822" << "2024.03.05 09:07";
    QTest::newRow("13-digit milliseconds") << "1709600822045" << "2024.03.05 09:07";
    QTest::newRow("trimmed") << "\n 1709600822 " << "2024.03.05 09:07";
    // Rounding happens before the seconds are cut: 09:07:59.9996 becomes 09:08:00.000, so the
    // minute changes.
    QTest::newRow("fraction rounded to the millisecond")
        << "1709600879.9996" << "2024.03.05 09:08";
    QTest::newRow("first second after the epoch") << "1" << "1970.01.01 08:00";
    QTest::newRow("latest date there is") << "8.64e12" << "275760.09.13 08:00";
    // This is ten seconds past the limit in the row above, and already gives the dash.
    QTest::newRow("beyond the latest date") << "8.64000000001e12" << "-";
    QTest::newRow("huge") << "9999999999999999" << "-";
    QTest::newRow("huge exponent") << "1e300" << "-";
    QTest::newRow("empty") << "" << "-";
    QTest::newRow("blank") << "   " << "-";
    QTest::newRow("zero") << "0" << "-";
    QTest::newRow("negative") << "-1709600822" << "-";
    QTest::newRow("not a number") << "abc" << "-";
    QTest::newRow("inf") << "inf" << "-";
    QTest::newRow("nan") << "nan" << "-";
}

void TestSmrTime::formatSeconds()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SmrTime::formatSeconds(text), expected);
}

QTEST_APPLESS_MAIN(TestSmrTime)
#include "tst_smr_time.moc"
