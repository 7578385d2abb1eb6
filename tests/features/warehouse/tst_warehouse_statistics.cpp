/*
 * Checks the warehouse record pages, month summary, best sellers and earnings list against real
 * SQLite files in a temporary folder. A test fills the main file through LocalDatabase::open(),
 * may lay numbered archive files beside it, then reads through WarehouseRepository or Earnings and
 * compares names or sums. Page tests give each record a numbered name, so a repeat, a gap or a
 * wrong order shows up in the list. Expected values are written by hand or come from plain SQL
 * that is kept off the indexes. Archives have to be written and closed before the repository reads
 * them, and some tests keep one repository across several reads because it remembers archive
 * counts.
 */
#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/schema.h"
#include "features/warehouse/data/earnings.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/test_support.h"
#include "utils/number_text.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

#include <iterator>
#include <tuple>

namespace {

// Stock-out rows numbered from `first`, each stored a minute earlier than the
// one before, so "newest first" is the order of their numbers.
void insertNumberedStockOuts(SQLite::Database& db, int first, int count)
{
    // The name and time are the two bound values. Kind and count stay fixed, so a filter can tell
    // these rows apart by name or time alone.
    SQLite::Statement insert(db, "insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsCount) "
                                 "values ('k', ?, ?, '1')");
    // Row 399, the highest number the paging tests use, lands 6 hours 39 minutes earlier, at 05:21
    // of the same day. The zero-padded format makes text order equal time order, which sorting on
    // this text column relies on.
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        // SQLite refuses new bindings on a statement that has been stepped, so the reset has to
        // come before the binds on every round after the first.
        insert.reset();
        insert.bind(1, QStringLiteral("r%1").arg(first + i).toStdString());
        insert.bind(2, start.addSecs(-60 * (first + i)).toString(QStringLiteral("yyyy.MM.dd HH:mm")).toStdString());
        insert.exec();
    }
}

// Builds one archive file and closes it on return, so that the code under test opens a finished
// file. The rows carry the same numbered names as the main file, and `first` decides where this
// file continues the count.
void makeArchive(const QString& path, int first, int count)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(createTableStatement(TableFamily::exwarehouse, 1));
    // One transaction for all rows spares a separate commit for each insert. If an insert throws,
    // the connection closes without a commit and the rows are rolled back.
    db.exec("BEGIN");
    insertNumberedStockOuts(db, first, count);
    db.exec("COMMIT");
}

// Main: r0…r179; newest archive: r180…r379; older archive: r380…r399; passed
// over: a damaged archive and one without the table.
bool fillMainAndArchives(const QTemporaryDir& dir, LocalDatabase& database)
{
    // No table is created here because open() hands over a main file that already has it. The
    // archives rank by the number in their name and not by its text: 12 is newer than 3, although
    // "12" sorts before "3" as text. Numbers 5 and 7 lie between the two good ones, so a walk in
    // either direction has to get past them.
    insertNumberedStockOuts(database.open(), 0, 180);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_12.db")), 180, 200);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_3.db")), 380, 20);
    // The connection is a temporary, so this file is closed at the end of the statement.
    SQLite::Database(dir.filePath(QStringLiteral("fmdb_archive_5.db")).toStdString(),
                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE).exec("create table other (x)");
    // These bytes hold no SQLite header, so reading the file as a database fails. A failed write
    // is returned to the caller, whose QVERIFY then stops the test before it compares anything.
    return TestSupport::writeAll(dir.filePath(QStringLiteral("fmdb_archive_7.db")), QByteArray(4096, 'x'));
}

// Keeps the order of the records, which is what the page tests compare.
QStringList names(const QList<WarehouseRecord>& records)
{
    QStringList result;
    for (const WarehouseRecord& record : records)
        result << record.goodsName;
    return result;
}

// Both ends are included: numbered(0, 99) is a full page of 100 names. A `first` above `last`
// gives an empty list.
QStringList numbered(int first, int last)
{
    QStringList result;
    for (int i = first; i <= last; ++i)
        result << QStringLiteral("r%1").arg(i);
    return result;
}

// `count` stock outs named prefix + number, written in a scrambled order so
// that row ids do not follow the times; a dozen times only, so most records
// share theirs with others, and some times are blank or missing.
void insertTiedStockOuts(SQLite::Database& db, const QString& prefix, int count)
{
    static const char* const kinds[] = {"饮料", "零食", "K1", "日用"};
    SQLite::Statement insert(db, "insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, "
                                 "BG_goodsMark, BG_customerName, BG_goodsCount) values (?, ?, ?, ?, ?, '1')");
    db.exec("BEGIN");
    // A fixed seed gives the same rows on every run. The unsigned multiplication wraps at 32 bits,
    // which is well defined. The picks below use shifted bits because the lowest bits of such a
    // generator repeat after very few steps.
    quint32 state = 7;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        // Visits each number from 0 to count - 1 once, as long as `count` is not a multiple of 37.
        // With 230 rows, i = 0 gives 11, i = 1 gives 48 and i = 6 gives 233 % 230 = 3. A multiple
        // of 37 would repeat names, and the lists could no longer show a duplicate.
        const int number = int((quint64(i) * 37 + 11) % quint64(count));
        // Slots 0 to 11 are the twelve times, three hours on each of four days: slot 7 becomes
        // 2026.03.03 11:00. Slot 12 stores an empty text and slot 13 a null, two values that
        // SQLite sorts differently.
        const int slot = int((state >> 16) % 14);
        insert.reset();
        insert.bind(1, kinds[(state >> 8) % 4]);
        insert.bind(2, (prefix + QString::number(number)).toStdString());
        if (slot == 12)
            insert.bind(3, "");
        else if (slot == 13)
            insert.bind(3);
        else
            insert.bind(3, QStringLiteral("2026.03.%1 1%2:00").arg(1 + slot / 3, 2, 10, QLatin1Char('0')).arg(slot % 3).toStdString());
        insert.bind(4, (state >> 20) % 5 == 0 ? "赠品" : "");
        // A customer is null in about a third of the rows, so a filter on the customer meets nulls
        // as well as names.
        if ((state >> 24) % 3 == 0)
            insert.bind(5);
        else
            insert.bind(5, "张三");
        insert.exec();
    }
    db.exec("COMMIT");
}

// The names one file gives for a filter, by a plain sort of the whole table.
QStringList sortedNames(const QString& path, const StatisticsFilter& filter)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // The condition comes from StatisticsFilter itself, so comparisons with this list are about
    // order and completeness. What a filter ought to match is written out by hand in filters().
    const StatisticsFilter::Where where = filter.buildSqlWhere(true);
    // "not indexed" makes SQLite scan and sort, so the expected order does not lean on an index
    // the repository uses. The row id settles equal times, later written first; in this descending
    // order null times come last, after the empty ones. The condition is joined on directly, so it
    // has to bring its own leading space.
    SQLite::Statement query(db, "select BG_goodsName from exwarehouse_1 not indexed" + where.sql.toStdString()
                                    + " order by BG_goodsStorageTime desc, BG_bg_id desc");
    // SQL parameters count from 1, and the list is in the order of the placeholders.
    int index = 1;
    for (const QString& parameter : where.parameters)
        query.bind(index++, parameter.toStdString());
    QStringList names;
    while (query.executeStep())
        names << QString::fromStdString(query.getColumn(0).getString());
    return names;
}

// Every page of a filter, from offset 0 until a page comes back empty.
QStringList allPages(WarehouseRepository& repo, const StatisticsFilter& filter)
{
    QStringList result;
    // The offset moves by a full page whatever came back, so a page cut short before the end would
    // leave a gap in the result. For 460 records the offsets 0 to 400 give four pages of 100 and
    // one of 60, and offset 500 ends the loop.
    for (int offset = 0;; offset += WarehouseRepository::kPageSize) {
        const QStringList page = names(repo.fetchStockOut(filter, 1, offset));
        if (page.isEmpty())
            return result;
        result += page;
    }
}

// SQLite opens a file whose format says "write version 3" for reading only,
// whoever runs the test (file modes do not stop root).
void makeReadOnlyForSqlite(const QString& path)
{
    QFile file(path);
    // A failed QVERIFY returns from this helper and not from the test that called it. The test is
    // marked as failed but runs on.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Byte 18 of the header is the write version. The read version in the byte after it is left
    // alone, which is why the file can still be read. The file must already be a closed database,
    // or there is no header to change.
    QVERIFY(file.seek(18));
    QVERIFY(file.write("\x03", 1) == 1);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first to
// get the rows for the test of the same name. The tests share no members: whichever needs a
// database makes its own folder, so they can be run singly or reordered.
class TestWarehouseStatistics : public QObject {
    Q_OBJECT

private slots:
    void pagesRunOnIntoTheArchives_data();
    void pagesRunOnIntoTheArchives();
    void oldestFirstPagesStartInTheOldestArchive_data();
    void oldestFirstPagesStartInTheOldestArchive();
    void recordsOfOneMinuteKeepTheirOrderAcrossPages();
    void archiveFailingPartWayAddsNothingToThePage();
    void pagesGiveEveryRecordOnceInOneOrder_data();
    void pagesGiveEveryRecordOnceInOneOrder();
    void archivesWithoutIndexesAreStillRead();
    void pageReadsLeaveNoLockBehind();
    void monthFiguresMatchTheFormerStatements_data();
    void monthFiguresMatchTheFormerStatements();
    void filters_data();
    void filters();
    void summaryFiguresOfAHandBuiltMonth();
    void bestSellers();
    void bestSellersTakeTheNewestThousandByTimeThenId();
    void earningsListEveryStockOut();
};

void TestWarehouseStatistics::pagesRunOnIntoTheArchives_data()
{
    // Column names and types have to match the QFETCH lines of the test, which looks them up by
    // name at run time.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("expected");
    // Main: r0…r179; newest archive: r180…r379; older archive: r380…r399.
    QTest::newRow("first page") << 0 << numbered(0, 99);
    // 80 + 100 = 180 is exactly the main file's count, so the page is full without a record from
    // an archive.
    QTest::newRow("page ending at the main file's end") << 80 << numbered(80, 179);
    // The offset uses up the main file and leaves nothing to skip in the archive, the boundary
    // where an error of one would show.
    QTest::newRow("next page continues in the archive") << 180 << numbered(180, 279);
    // Main gives its last 80 records, r100 to r179, and the archive fills up the page with 20.
    QTest::newRow("page across the main file and the archive") << 100 << numbered(100, 199);
    // 250 less the 180 of the main file leaves 70 to skip, so the archive starts at r180 + 70 =
    // r250.
    QTest::newRow("offset 250 skips 70 archive records") << 250 << numbered(250, 349);
    // 350 - 180 = 170 are skipped in the newer archive. Its last 30 records and all 20 of the
    // older one make a page of 50.
    QTest::newRow("into the older archive") << 350 << numbered(350, 399);
    // The three files hold 180 + 200 + 20 = 400 records, so this is the first offset with nothing
    // behind it.
    QTest::newRow("past the end") << 400 << QStringList{};
}

void TestWarehouseStatistics::pagesRunOnIntoTheArchives()
{
    QFETCH(int, offset);
    QFETCH(QStringList, expected);
    // The folder is declared before the database, so it is destroyed after it: the connection
    // closes its files before they are deleted.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    QVERIFY(fillMainAndArchives(dir, database));

    WarehouseRepository repo(database);
    QCOMPARE(names(repo.fetchStockOut({}, 1, offset)), expected);
}

void TestWarehouseStatistics::oldestFirstPagesStartInTheOldestArchive_data()
{
    QTest::addColumn<QString>("keyword"); // a keyword makes every row a test (the other walk)
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("first"); // oldest first: r399 down to r0
    QTest::addColumn<int>("size");
    // Every name begins with r, so that keyword lets all 400 records through and the same expected
    // figures hold with and without it. The keyword in the row name keeps the names distinct.
    for (const char* keyword : {"", "r"}) {
        // Older archive: r399…r380; newer archive: r379…r180; main: r179…r0.
        QTest::addRow("first page, older archive into newer [%s]", keyword) << keyword << 0 << 399 << 100;
        // The older archive uses up 20 of the offset, so 80 are skipped in the newer one: r379 -
        // 80 = r299.
        QTest::addRow("inside the newer archive [%s]", keyword) << keyword << 100 << 299 << 100;
        // 200 - 20 = 180 are skipped in the newer archive. It still gives r199 to r180, and main
        // adds 80, r179 to r100.
        QTest::addRow("across the newer archive and main [%s]", keyword) << keyword << 200 << 199 << 100;
        // Both archives use up 220 of the offset, so 130 are skipped in main: r179 - 130 = r49,
        // with 50 records left down to r0.
        QTest::addRow("last page in main [%s]", keyword) << keyword << 350 << 49 << 50;
        // A size of 0 leaves the expected list empty, so the -1 is never turned into a name.
        QTest::addRow("past the end [%s]", keyword) << keyword << 400 << -1 << 0;
    }
}

void TestWarehouseStatistics::oldestFirstPagesStartInTheOldestArchive()
{
    QFETCH(QString, keyword);
    QFETCH(int, offset);
    QFETCH(int, first);
    QFETCH(int, size);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    QVERIFY(fillMainAndArchives(dir, database));
    StatisticsFilter filter;
    filter.keyword = keyword;
    filter.ascending = true;
    QStringList expected;
    // Counts down from `first` for `size` names, since the oldest record has the highest number.
    for (int i = first; i > first - size; --i)
        expected << QStringLiteral("r%1").arg(i);
    WarehouseRepository repo(database);
    QCOMPARE(names(repo.fetchStockOut(filter, 1, offset)), expected);
    // The same pages newest first still hold (archive counts are kept between them).
    filter.ascending = false;
    QCOMPARE(names(repo.fetchStockOut(filter, 1, 0)), numbered(0, 99));
}

void TestWarehouseStatistics::recordsOfOneMinuteKeepTheirOrderAcrossPages()
{
    // One stock taking writes hundreds of records within the same minute; in
    // the main file and in an archive, "load more" must neither repeat nor skip.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    // All rows get one and the same time, so the order can come only from the row ids, which
    // follow the order of the inserts.
    const auto fill = [](SQLite::Database& db, int first, int count) {
        SQLite::Statement insert(db, "insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime) "
                                     "values ('k', ?, '2026.03.01 12:00')");
        for (int i = first; i < first + count; ++i) {
            insert.reset();
            insert.bind(1, QStringLiteral("s%1").arg(i).toStdString());
            insert.exec();
        }
    };
    fill(database.open(), 0, 150);
    {
        // The inner block closes the archive before the repository opens it.
        SQLite::Database archive(dir.filePath(QStringLiteral("fmdb_archive_1.db")).toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        archive.exec(createTableStatement(TableFamily::exwarehouse, 1));
        fill(archive, 150, 130);
    }
    WarehouseRepository repo(database);
    QStringList pages;
    // 150 + 130 = 280 records make pages of 100, 100 and 80. The second page takes 50 from each
    // file, so equal times are split both inside a file and between files.
    for (int offset = 0; offset < 300; offset += 100)
        pages += names(repo.fetchStockOut({}, 1, offset));
    // Newest first: the last written of the minute leads, in each file.
    QStringList expected;
    for (int i = 149; i >= 0; --i)
        expected << QStringLiteral("s%1").arg(i);
    // The archive's names have the higher numbers and still come after the main file's. Row ids
    // start afresh in each file, so they order records within a file and say nothing between two
    // files.
    for (int i = 279; i >= 150; --i)
        expected << QStringLiteral("s%1").arg(i);
    QCOMPARE(pages, expected);
}

void TestWarehouseStatistics::archiveFailingPartWayAddsNothingToThePage()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    insertNumberedStockOuts(database.open(), 0, 50);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_12.db")), 50, 100);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_3.db")), 150, 100);
    {
        // The newer archive reads in index order and fails at its 31st record,
        // after 30 rows have come back.
        SQLite::Database archive(dir.filePath(QStringLiteral("fmdb_archive_12.db")).toStdString(),
                                 SQLite::OPEN_READWRITE);
        // Without this index SQLite would have to read and sort all rows before giving the first,
        // and the error would come before any record. With it, r50 to r79 are handed out before
        // r80 fails.
        archive.exec("create index stored on exwarehouse_1 (BG_goodsStorageTime)");
        // The new column is computed when a row is read, so adding it succeeds and the error waits
        // for r80. abs() of the smallest 64-bit integer overflows, which SQLite reports as an
        // error. The value is written as a subtraction because its positive half does not fit an
        // integer literal.
        archive.exec("alter table exwarehouse_1 add column damaged as "
                     "(case when BG_goodsName = 'r80' then abs(-9223372036854775807 - 1) else 0 end)");
    }
    WarehouseRepository repo(database);
    // The damaged archive is passed over whole: the page is the main file and
    // the first 50 of the older archive, never more than 100 records.
    QCOMPARE(names(repo.fetchStockOut({}, 1, 0)), numbered(0, 49) + numbered(150, 199));
    // The earnings page has to keep to the same limit with the same broken archive. Its offset
    // comes before the 1, the other way round from fetchStockOut.
    QCOMPARE(Earnings::fetchPage(database, {}, 0, 1).items.size(), 100);
}

void TestWarehouseStatistics::pagesGiveEveryRecordOnceInOneOrder_data()
{
    QTest::addColumn<StatisticsFilter>("filter");
    QTest::newRow("no filter") << StatisticsFilter{};
    // Days 2 and 3 are slots 3 to 8 of insertTiedStockOuts, six of the fourteen a record can get.
    StatisticsFilter dates;
    dates.startDate = QDate(2026, 3, 2);
    dates.endDate = QDate(2026, 3, 3);
    QTest::newRow("date range") << dates;
    // This word occurs in the data only as a kind, so the row finds records only if the keyword is
    // compared with kinds as well as names.
    StatisticsFilter keyword;
    keyword.keyword = QStringLiteral("饮料");
    QTest::newRow("keyword") << keyword;
    StatisticsFilter percent;
    percent.keyword = QStringLiteral("%");
    QTest::newRow("keyword %") << percent;
    // Only the kind K1 fits: the underscore stands for one character, and LIKE ignores the case of
    // ASCII letters. No name or remark in the data contains a k.
    StatisticsFilter underscore;
    underscore.keyword = QStringLiteral("k_");
    QTest::newRow("keyword _, any case") << underscore;
    StatisticsFilter kinds;
    kinds.kinds = {QStringLiteral("零食"), QStringLiteral("K1")};
    QTest::newRow("kinds") << kinds;
    // Starts as a copy of the keyword filter, so a record has to pass three conditions at once and
    // matches lie scattered among the ties.
    StatisticsFilter mixed = keyword;
    mixed.startDate = QDate(2026, 3, 3);
    mixed.parties = {QStringLiteral("张三")};
    QTest::newRow("keyword, date and customer") << mixed;
}

void TestWarehouseStatistics::pagesGiveEveryRecordOnceInOneOrder()
{
    // Load more, page after page, across the main file and two archives, with
    // most records sharing their time: the pages together are each file's
    // records in one sorted list, main file first, none twice, none missing.
    QFETCH(StatisticsFilter, filter);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    insertTiedStockOuts(database.open(), QStringLiteral("m"), 230);
    const QString newer = dir.filePath(QStringLiteral("fmdb_archive_2.db"));
    const QString older = dir.filePath(QStringLiteral("fmdb_archive_1.db"));
    // Both tuples have the same type, which the braced list needs. Each archive is closed at the
    // end of its round, before sortedNames or the repository opens it.
    for (const auto& [path, prefix, count] : {std::tuple{newer, "n", 170}, std::tuple{older, "o", 60}}) {
        SQLite::Database archive(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        archive.exec(createTableStatement(TableFamily::exwarehouse, 1));
        insertTiedStockOuts(archive, QString::fromLatin1(prefix), count);
    }
    // Taken file by file and then joined, because the order starts again in each file. One sort
    // over all three would mix archive records in among the main ones.
    const QStringList expected = sortedNames(database.databasePath(), filter) + sortedNames(newer, filter)
        + sortedNames(older, filter);
    // Two empty lists would compare equal and prove nothing, so every filter above has to match
    // some record.
    QVERIFY(!expected.isEmpty());

    WarehouseRepository repo(database);
    // Another filter's walk first: what it remembers of the archives is its own.
    const QStringList everything = sortedNames(database.databasePath(), {}) + sortedNames(newer, {}) + sortedNames(older, {});
    StatisticsFilter other;
    other.keyword = QStringLiteral("日用");
    QCOMPARE(allPages(repo, {}), everything);
    // The result is dropped on purpose: the walk is there only to fill the repository's memory
    // with counts that belong to another filter.
    allPages(repo, other);
    const QStringList first = allPages(repo, filter);
    QCOMPARE(first, expected);
    // The same filter again: the same records in the same order (the archives'
    // counts are remembered now).
    QCOMPARE(allPages(repo, filter), first);
    // And from a reader of its own, as the screens read.
    LocalDatabase reader(dir.path(), LocalDatabase::Access::ReadOnly);
    WarehouseRepository readerRepo(reader);
    QCOMPARE(allPages(readerRepo, filter), first);
}

void TestWarehouseStatistics::archivesWithoutIndexesAreStillRead()
{
    // An archive SQLite may only read gets no indexes and is read all the same;
    // a damaged one is passed over; both say so in the log.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    // The records run on from file to file: r0 to r19 in main, r20 to r49 in archive 3, r50 to r79
    // in archive 1, with the damaged archive 2 in between.
    insertNumberedStockOuts(database.open(), 0, 20);
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_3.db")), 20, 30);
    makeReadOnlyForSqlite(dir.filePath(QStringLiteral("fmdb_archive_3.db")));
    QVERIFY(TestSupport::writeAll(dir.filePath(QStringLiteral("fmdb_archive_2.db")), QByteArray(8192, 'x')));
    makeArchive(dir.filePath(QStringLiteral("fmdb_archive_1.db")), 50, 30);

    // Expected messages have to be announced before they are logged. One that never arrives fails
    // the test, so these lines check the warnings as well as keeping them out of the output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^archive indexes not made.*fmdb_archive_3.*readonly")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^archive indexes not made.*fmdb_archive_2")));
    // Each page passes the damaged one over.
    for (int page = 0; page < 2; ++page)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^skipping unreadable archive.*fmdb_archive_2")));
    WarehouseRepository repo(database);
    // The 80 records do not fill a page, so this read goes through every file, past the damaged
    // one to the last.
    QCOMPARE(names(repo.fetchStockOut({}, 1, 0)), numbered(0, 79));
    StatisticsFilter keyword;
    keyword.keyword = QStringLiteral("r");
    // Main uses up 20 of the offset and archive 3 the other 10, so the page starts inside the file
    // that has no indexes. With 50 records left it too runs to the last file and passes archive 2
    // a second time.
    QCOMPARE(names(repo.fetchStockOut(keyword, 1, 30)), numbered(30, 79));
    // Reading pages adds to a writable archive: the index looked up below is in the file by now,
    // although makeArchive ran only the table statement. This connection is read-only, so it
    // cannot be what made it.
    SQLite::Database indexed(dir.filePath(QStringLiteral("fmdb_archive_1.db")).toStdString(), SQLite::OPEN_READONLY);
    QVERIFY(Db::tableExists(indexed, "exwarehouse_1"));
    SQLite::Statement index(indexed, "select count(*) from sqlite_master where name = 'exwarehouse_1_storage_time'");
    QVERIFY(index.executeStep());
    QCOMPARE(index.getColumn(0).getInt(), 1);
}

void TestWarehouseStatistics::pageReadsLeaveNoLockBehind()
{
    // A page that stops part-way through a file (its ids, the first page's
    // limit) must not keep the file locked: the writer commits at once after.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    insertNumberedStockOuts(database.open(), 0, 300);
    LocalDatabase reader(dir.path(), LocalDatabase::Access::ReadOnly);
    WarehouseRepository repo(reader);
    StatisticsFilter keyword;
    keyword.keyword = QStringLiteral("r1");
    // The keyword matches r1, r10 to r19 and r100 to r199, 111 records in all. After skipping 5
    // there are 106 left, so the page fills up and stops with matches still unread.
    QCOMPARE(repo.fetchStockOut(keyword, 1, 5).size(), 100);
    QCOMPARE(repo.fetchStockOut({}, 1, 0).size(), 100);
    // Of the 300 records 50 are still unread after this page, so this read also ends before the
    // end of the table.
    QCOMPARE(repo.fetchStockOut({}, 1, 150).size(), 100);
    SQLite::Database& db = database.open();
    // With no waiting time a lock left by the reader makes the insert fail at once. With the usual
    // wait it might only be slow.
    db.exec("PRAGMA busy_timeout = 0");
    db.exec("insert into exwarehouse_1 (BG_goodsName) values ('after')");
    QCOMPARE(db.execAndGet("select count(*) from exwarehouse_1").getInt(), 301);
}

void TestWarehouseStatistics::monthFiguresMatchTheFormerStatements_data()
{
    QTest::addColumn<QDateTime>("now");
    // The three dates are the middle, the last evening and the first moment of a month. After
    // September the month's tens digit changes and after December the year, where working out the
    // end of a month is easiest to get wrong.
    QTest::newRow("March") << QDateTime(QDate(2026, 3, 15), QTime(10, 0));
    QTest::newRow("September") << QDateTime(QDate(2026, 9, 30), QTime(23, 0));
    QTest::newRow("December") << QDateTime(QDate(2026, 12, 1), QTime(0, 0));
}

void TestWarehouseStatistics::monthFiguresMatchTheFormerStatements()
{
    // The month sums now run along the creation-time index, the stock-out ones
    // in one statement with the earnings, and read numbers without copying
    // texts. On creation times of every odd form, and null or blank figures,
    // they must give what the former statements gave on a plain scan.
    QFETCH(QDateTime, now);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // Product A has two rows, and the one with the lower sort number counts, so its cost is 9 and
    // not 2.5. S takes its single price, and N has a row without any price. The name "gone", used
    // below, has no row at all.
    db.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsSinglePrice, BG_purchasePrice, BG_sortNum) values "
            "('k', 'A', '', '2.5', '1'), ('k', 'A', null, '9', '0'), ('k', 'S', ' 7', null, null), ('k', 'N', null, null, '0')");
    // The newest row of Z has no price, so the search has to go on to the 30 before it. Y has only
    // a blank price and ends up with none.
    db.exec("insert into snGoodsInfo_1 (BG_snCode, BG_purchasePrice) values ('Z', '30'), ('Z', null), ('Y', ' ')");
    const QString month = now.toString(QStringLiteral("yyyy-MM"));
    // Ten of the sixteen texts start with the month and count. A leading space, a month with its
    // first digit cut out (2026-3-03 for March), other months, the empty text and wide letters do
    // not. The percent sign and the underscore are stored data here, not patterns.
    const QStringList times{month + "-01 10:00:00.000", month, month + "x", month + "-15T08:00", month + "-15t08:00",
                            month + "-20 09:00", month + "%", month + "_", " " + month + "-02",
                            month.left(5) + month.mid(6) + "-03", month + "-31 23:59:59.999", month + "-1",
                            "2026-02-28 23:59", "2027-01-01", "", "ＡＢ"};
    SQLite::Statement in(db, "insert into statisticsStorage_1 (BG_bg_createTime, BG_goodsCount, BG_goodsPrice) values (?, ?, ?)");
    SQLite::Statement out(db, "insert into exwarehouse_1 (BG_bg_createTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                              "BG_goodsPrice, BG_goodsOldPurchasePrice, BG_totalPurchasePrice, BG_goodsMark, BG_isAllot, "
                              "BG_goodsQRCode) values (?, 'k', ?, ?, ?, ?, ?, ?, ?, ?)");
    // Null (nullptr) and blank texts in every column the figures read.
    const auto bind = [](SQLite::Statement& insert, int index, const char* text) {
        if (text)
            insert.bind(index, text);
        else
            insert.bind(index);
    };
    // Text such as "abc" casts to 0 and "1e2" to 100. The spaces round 2.5 have to be ignored, and
    // null and blank count as 0.
    const char* const counts[] = {"1", " 2.5 ", "", "3", nullptr, "1.25", "abc", "4", "0"};
    const char* const prices[] = {"10", "7.5", " ", "12.30", "99", nullptr, "1e2", "5", ""};
    const char* const names[] = {"A", "S", "gone", "N"};
    const char* const oldPrices[] = {"2", " ", nullptr, "", "1.5"};
    const char* const totals[] = {"3", nullptr, "", "0", "abc", "4.5"};
    // The stock-taking mark counts wherever it stands in the remark, so "x[盘出]y" is left out of
    // the earnings too.
    const char* const marks[] = {"[盘出]", nullptr, "", "赠品", "x[盘出]y", ""};
    // Only the exact text "yes" marks a transfer. "YES" differs in case and is reckoned as an
    // ordinary stock out.
    const char* const allots[] = {"yes", nullptr, "", "no", "YES", "", "1"};
    const char* const codes[] = {"Z", nullptr, "Y", ""};
    // Each column picked on its own, so that every mix of nulls and blanks meets.
    quint32 state = 1;
    // The calls share one state, so adding or moving a pick changes all values after it. The
    // comparison still holds, because both sides read the same rows.
    const auto pick = [&state](const auto& texts) {
        state = state * 1103515245u + 12345u;
        return texts[(state >> 16) % std::size(texts)];
    };
    // Sixteen times and one null make 17 slots, and eight rounds give 136 rows in each table. Each
    // time thus meets eight different draws of the other columns.
    for (int i = 0; i < 8 * int(times.size() + 1); ++i) {
        const int slot = i % int(times.size() + 1);
        // Needs a name of its own: `time` points into its bytes and is used by both inserts below.
        const QByteArray timeText = slot < int(times.size()) ? times[slot].toUtf8() : QByteArray();
        const char* time = slot < int(times.size()) ? timeText.constData() : nullptr;
        in.reset();
        bind(in, 1, time);
        bind(in, 2, pick(counts));
        bind(in, 3, pick(prices));
        in.exec();
        out.reset();
        bind(out, 1, time);
        bind(out, 2, pick(names));
        bind(out, 3, pick(counts));
        bind(out, 4, pick(prices));
        bind(out, 5, pick(oldPrices));
        bind(out, 6, pick(totals));
        bind(out, 7, pick(marks));
        bind(out, 8, pick(allots));
        bind(out, 9, pick(codes));
        out.exec();
    }

    // The statements as they were, forced to scan.
    const std::string like = " where BG_bg_createTime like ?";
    const std::string quantity = "cast(coalesce(nullif(trim(BG_goodsCount), ''), '0') as real)";
    // A sum over no rows is null in SQL and is taken as 0 here. The percent sign makes the bound
    // month a prefix pattern.
    auto sum = [&db, &month](const std::string& sql) {
        SQLite::Statement query(db, sql);
        query.bind(1, (month + QLatin1Char('%')).toStdString());
        return query.executeStep() && !query.getColumn(0).isNull() ? query.getColumn(0).getDouble() : 0.0;
    };
    const double inQuantity = sum("select sum(" + quantity + ") from statisticsStorage_1 not indexed" + like);
    // A price needs no trimming here: the cast skips leading spaces and reads a blank text as 0.
    const double inAmount = sum("select sum(cast(coalesce(BG_goodsPrice, '0') as real)) from statisticsStorage_1 not indexed" + like);
    const double outQuantity = sum("select sum(" + quantity + ") from exwarehouse_1 not indexed" + like);
    const double outAmount = sum("select sum(cast(coalesce(BG_goodsPrice, '0') as real)) from exwarehouse_1 not indexed" + like);
    const std::string q = "cast(coalesce(nullif(trim(e.BG_goodsCount), ''), '0') as real)";
    const std::string a = "cast(coalesce(nullif(trim(e.BG_goodsPrice), ''), '0') as real)";
    const std::string t = "cast(coalesce(nullif(trim(e.BG_totalPurchasePrice), ''), '0') as real)";
    // The first case that fits decides. Transfers, stock-taking losses and zero quantities earn 0.
    // Then comes the old unit price: price 10, quantity 3 and old price 2 give 10 - 2 × 3 = 4.
    // Without one, a total cost of 4.5 gives 5.5. Without either, the stock row's cost applies,
    // for A 10 - 9 × 3 = -17. A serial number's price is used only if no stock row exists, since a
    // row without prices already answers with 0.
    const double earnings = sum(
        "select sum(case when coalesce(e.BG_isAllot, '') = 'yes' or coalesce(e.BG_goodsMark, '') like '%盘出%' or " + q
        + " = 0 then 0 when nullif(trim(coalesce(e.BG_goodsOldPurchasePrice, '')), '') is not null then " + a
        + " - cast(trim(e.BG_goodsOldPurchasePrice) as real) * " + q + " when " + t + " > 0 then " + a + " - " + t
        + " else " + a + " - coalesce((select case when nullif(trim(s.BG_goodsSinglePrice), '') is not null then "
          "cast(s.BG_goodsSinglePrice as real) when nullif(trim(s.BG_purchasePrice), '') is not null then "
          "cast(s.BG_purchasePrice as real) else 0 end from storage_1 s where s.BG_goodsKind = e.BG_goodsKind and "
          "s.BG_goodsName = e.BG_goodsName order by cast(coalesce(nullif(trim(s.BG_sortNum), ''), '0') as real) asc "
          "limit 1), (select cast(sn.BG_purchasePrice as real) from snGoodsInfo_1 sn where sn.BG_snCode = "
          "e.BG_goodsQRCode and nullif(trim(sn.BG_purchasePrice), '') is not null order by sn.BG_bg_id desc limit 1), 0) * "
        + q + " end) from exwarehouse_1 e not indexed where e.BG_bg_createTime like ?");
    // Sums of zero on both sides would agree even if no row had been counted.
    QVERIFY(inQuantity > 0 && outAmount > 0 && earnings != 0);

    // The clock is passed in as a function, so the current month is the row's month and not that
    // of the day the test runs.
    WarehouseRepository repo(database, [now] { return now; });
    const WarehouseSummary summary = repo.fetchSummary(7, 1);
    // The expected sums are rounded as well. Adding the same numbers in another row order can
    // change the last bits of a double, and an index may well give another order than a scan.
    QCOMPARE(summary.monthInQuantity, NumberText::roundQuantity(inQuantity));
    QCOMPARE(summary.monthInAmount, NumberText::roundMoney(inAmount));
    QCOMPARE(summary.monthOutQuantity, NumberText::roundQuantity(outQuantity));
    QCOMPARE(summary.monthOutAmount, NumberText::roundMoney(outAmount));
    QCOMPARE(summary.monthEarnings, NumberText::roundMoney(earnings));
}

void TestWarehouseStatistics::filters_data()
{
    QTest::addColumn<bool>("stockOut");
    QTest::addColumn<StatisticsFilter>("filter");
    QTest::addColumn<QStringList>("expected");

    // The last record within the day is at 23:59 and the next one at 00:00 of the 6th, so the pair
    // pins the end of the range to the minute.
    StatisticsFilter endOfFifth;
    endOfFifth.endDate = QDate(2026, 3, 5);
    StatisticsFilter fromFifth;
    fromFifth.startDate = QDate(2026, 3, 5);
    // Typed with spaces round it, the sign still matches every record, so those spaces play no
    // part in the match. That includes the record whose kind and other texts are null.
    StatisticsFilter percent;
    percent.keyword = QStringLiteral(" % ");
    // Fits the code xA1Cx: the underscore takes the 1, and the match may lie inside a longer text.
    StatisticsFilter underscore;
    underscore.keyword = QStringLiteral("A_C");
    StatisticsFilter byMark;
    byMark.keyword = QStringLiteral("赠品");
    StatisticsFilter byTag;
    byTag.keyword = QStringLiteral("促销");
    // The order in which kinds are listed does not matter: the result is still newest first.
    StatisticsFilter kinds;
    kinds.kinds = {QStringLiteral("零食"), QStringLiteral("饮料")};
    StatisticsFilter namesAndKind;
    // Kind and name both have to fit. The kind alone would also let 可乐 through.
    namesAndKind.kinds = {QStringLiteral("饮料")};
    namesAndKind.names = {QStringLiteral("雪碧")};
    // The same field serves both tables: it is compared with the customer of a stock out and the
    // supplier of a stock in, so one filter gives two different answers below.
    StatisticsFilter customer;
    customer.parties = {QStringLiteral("张三")};
    // No record contains this text, so nothing is found. Read as part of the SQL, it would make
    // the condition true for all records.
    StatisticsFilter quote;
    quote.keyword = QStringLiteral("' or 1=1 --");

    QTest::newRow("end date includes 23:59") << true << endOfFifth << QStringList{"雪碧", "可乐", "空"};
    QTest::newRow("start date") << true << fromFifth << QStringList{"薯片", "雪碧"};
    QTest::newRow("keyword % matches every record") << true << percent << QStringList{"薯片", "雪碧", "可乐", "空"};
    QTest::newRow("keyword _ keeps its pattern meaning") << true << underscore << QStringList{"雪碧"};
    QTest::newRow("keyword in the remark") << true << byMark << QStringList{"可乐"};
    QTest::newRow("keyword in the tags") << true << byTag << QStringList{"薯片"};
    QTest::newRow("kinds") << true << kinds << QStringList{"薯片", "雪碧", "可乐"};
    QTest::newRow("kind and name") << true << namesAndKind << QStringList{"雪碧"};
    QTest::newRow("customer of stock outs") << true << customer << QStringList{"可乐"};
    QTest::newRow("supplier of stock ins") << false << customer << QStringList{"雪碧"};
    QTest::newRow("quotes are only text") << true << quote << QStringList{};
}

void TestWarehouseStatistics::filters()
{
    QFETCH(bool, stockOut);
    QFETCH(StatisticsFilter, filter);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // The times put the newest record third in this list, so the expected order cannot come from
    // the order of the inserts. The last record has nulls in every searched column except its
    // name.
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsMark, BG_goodsQRCode, "
            "BG_goodsTag, BG_customerName) values "
            "('饮料', '可乐', '2026.03.04 10:00', '赠品', '', '', '张三'), "
            "('饮料', '雪碧', '2026.03.05 23:59', '', 'xA1Cx', '', '李四'), "
            "('零食', '薯片', '2026.03.06 00:00', '', '', '促销', ''), "
            "(null, '空', '2026.03.01 00:00', null, null, null, null)");
    db.exec("insert into statisticsStorage_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_suppliersName) values "
            "('饮料', '雪碧', '2026.03.05 08:00', '张三'), ('饮料', '可乐', '2026.03.05 09:00', '李四')");
    WarehouseRepository repo(database);
    // Without an offset the read starts at the first record.
    const QList<WarehouseRecord> records = stockOut ? repo.fetchStockOut(filter, 1) : repo.fetchStockIn(filter, 1);
    QCOMPARE(names(records), expected);
}

void TestWarehouseStatistics::summaryFiguresOfAHandBuiltMonth()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    db.exec("insert into userInfo_1 (BG_userInfoKey, BG_goodsKindStr) values ('1005', '饮料,数码')");
    // A shows that the average cost goes before the purchase price, 2.5 and not 9. D has no
    // average and falls back to its purchase price of 4.
    db.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount, BG_averageCostPrice, BG_purchasePrice, "
            "BG_goodsSinglePrice, BG_goodsQRCode, BG_sortNum) values "
            "('饮料', 'A', '4', '2.500', '9', '', '', '0'), "       // 4 × 2.5 = 10
            "('其他', 'B', '5', '1', '1', '', '', '0'), "           // kind not listed: left out
            "('饮料', 'C', '0', '1', '1', '', '', '0'), "           // nothing in stock: left out
            "('数码', 'S', '2', '', '', '20', 'X¥Y', '0'), "        // X at 30 from its row, Y at 20
            "('饮料', 'D', '3', '', '4', '', '', '0')");            // 3 × 4 = 12
    db.exec("insert into snGoodsInfo_1 (BG_snCode, BG_purchasePrice) values ('X', '30'), ('Z', '30')");
    db.exec("insert into statisticsStorage_1 (BG_bg_createTime, BG_goodsStorageTime, BG_goodsCount, BG_goodsPrice) values "
            "('2026-03-02 10:00:00.000', '2026.03.02 10:00', '3', '30'), "
            "('2026-03-10 10:00:00.000', '2026.03.10 10:00', '2.5', '12.50'), "
            "('2026-02-28 23:00:00.000', '2026.03.01 08:00', '9', '99')"); // created last month
    // Losses and transfers earn nothing but still count as stock out. The March rows give quantity
    // 2 + 1 + 1 + 2 + 1 + 0 = 7, amount 10 + 5 + 7 + 10 + 45 + 99 = 176 and earnings 4 + 2 + 15 =
    // 21. 旧机 has no row in stock, so its cost comes from its code.
    db.exec("insert into exwarehouse_1 (BG_bg_createTime, BG_goodsKind, BG_goodsName, BG_goodsCount, BG_goodsPrice, "
            "BG_goodsOldPurchasePrice, BG_goodsMark, BG_isAllot, BG_goodsQRCode) values "
            "('2026-03-03 10:00:00.000', '饮料', 'A', '2', '10', '3', '', '', ''), "          // 10 − 6 = 4
            "('2026-03-03 11:00:00.000', '饮料', 'A', '1', '5', '3', '[盘出]', '', ''), "     // stock-taking loss: 0
            "('2026-03-04 10:00:00.000', '饮料', 'A', '1', '7', '3', '', 'yes', ''), "        // transfer: 0
            "('2026-03-05 10:00:00.000', '饮料', 'D', '2', '10', '', '', '', ''), "           // 10 − 2 × 4 = 2
            "('2026-03-06 10:00:00.000', '数码', '旧机', '1', '45', ' ', '', '', 'Z'), "      // serial row: 45 − 30 = 15
            "('2026-03-07 10:00:00.000', '饮料', 'A', '0', '99', '3', '', '', ''), "          // no quantity: 0
            "('2026-02-27 10:00:00.000', '饮料', 'A', '5', '50', '3', '', '', '')");          // last month
    // The times are spelled with dots, with dashes and a T, and with slashes and a one-digit
    // month, besides a blank and an unreadable one. The test fixes only how many of the seven rows
    // count, which is four.
    db.exec("insert into freshGoodsStorageList_1 (BG_goodsCount, BG_expirationTime) values "
            "('1', '2026.03.20 00:00'), ('1', '2025.01.01'), ('1', ''), ('1', '2026.04.30 00:00'), "
            "('1', '2026-03-22T10:00'), ('0', '2026/3/16'), ('1', 'soon')");

    WarehouseRepository repo(database, [] { return QDateTime(QDate(2026, 3, 15), QTime(10, 0)); });
    const WarehouseSummary summary = repo.fetchSummary(7, 1);
    // 4 + 2 + 3 pieces from A, S and D.
    QCOMPARE(summary.stockQuantity, 9.0);
    QCOMPARE(summary.inventoryCost, 10.0 + 50 + 12);
    QCOMPARE(summary.monthInQuantity, 5.5);
    QCOMPARE(summary.monthInAmount, 42.5);
    QCOMPARE(summary.monthOutQuantity, 7.0);
    QCOMPARE(summary.monthOutAmount, 176.0);
    QCOMPARE(summary.monthEarnings, 21.0);
    QCOMPARE(summary.nearExpiryCount, 4);

    // A database without the record and batch tables gives zeros, not an error.
    db.exec("drop table exwarehouse_1");
    db.exec("drop table freshGoodsStorageList_1");
    const WarehouseSummary partial = repo.fetchSummary(7, 1);
    QCOMPARE(partial.monthOutAmount, 0.0);
    QCOMPARE(partial.nearExpiryCount, 0);
    QCOMPARE(partial.monthInAmount, 42.5);
}

void TestWarehouseStatistics::bestSellers()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // The prices cover a text with spaces, an empty one and a negative one. B appears under two
    // kinds to show what the sums are grouped by.
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsPrice) values "
            "('k', 'A', '2026.03.01 10:00', '10'), ('k', 'A', '2026.03.02 10:00', ' 5 '), "
            "('k', 'B', '2026.03.01 10:00', '30'), ('j', 'B', '2026.03.01 10:00', '1'), "
            "('k', 'C', '2026.03.01 10:00', ''), ('k', 'D', '2026.03.01 10:00', '-2')");
    WarehouseRepository repo(database);
    const QList<TopSellingProduct> top = repo.fetchTopSellingProducts();
    QStringList seen;
    for (const TopSellingProduct& product : top)
        seen << product.name + QLatin1Char('=') + QString::number(product.total);
    // Sums go by kind and name together, so the two B stay apart, and A is 10 + 5 = 15. The
    // largest comes first. C with 0 and D with -2 are left out, as neither has a positive total.
    QCOMPARE(seen, (QStringList{"B=30", "A=15", "B=1"}));
}

void TestWarehouseStatistics::bestSellersTakeTheNewestThousandByTimeThenId()
{
    // The best sellers sum the newest 1,000 stock outs. Of records of one
    // minute the later written are the newer, as on the record pages: the
    // first written here falls out of the window.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsPrice) values "
            "('k', 'first', '2026.03.01 10:00', '500')");
    db.exec("BEGIN");
    for (int i = 0; i < 999; ++i)
        db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsPrice) values "
                "('k', 'later', '2026.03.01 10:00', '1')");
    // Written after the 999 but dated a month earlier. A window chosen by row id alone would take
    // it in, and its 700 would show in the result.
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsPrice) values "
            "('k', 'oldest', '2026.02.01 10:00', '700')");
    db.exec("COMMIT");
    // Of the 1,002 rows now stored, this one and the 999 of the shared minute fill the window,
    // which leaves out "first" and "oldest".
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsPrice) values "
            "('k', 'newest', '2026.03.02 10:00', '2')");
    const QList<TopSellingProduct> top = WarehouseRepository(database).fetchTopSellingProducts();
    QStringList seen;
    for (const TopSellingProduct& product : top)
        seen << product.name + QLatin1Char('=') + QString::number(product.total);
    QCOMPARE(seen, (QStringList{"later=999", "newest=2"}));
}

void TestWarehouseStatistics::earningsListEveryStockOut()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // exwarehouse has no BG_purchasePrice column in the shared layout; an older file may.
    db.exec("alter table exwarehouse_1 add column BG_purchasePrice text");
    // The row's own purchase price goes before the old one: 10 - 2 × 3 = 4. "abc" is no number, so
    // the next row falls back to 1.5 and gives 10 - 2 × 1.5 = 7. With no cost at all the full 10
    // remains.
    db.exec("insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsCount, BG_goodsPrice, "
            "BG_purchasePrice, BG_goodsOldPurchasePrice, BG_goodsMark, BG_isAllot, BG_customerName) values "
            "('k', 'own cost', '2026.03.05 10:00', '2', '10', ' 3 ', '1', '', '', '张三'), "
            "('k', 'old cost', '2026.03.04 10:00', '2', '10', 'abc', '1.5', '', '', null), "
            "('k', 'no cost', '2026.03.03 10:00', '2', '10', '', '', '', '', ''), "
            "('k', 'loss', '2026.03.02 10:00', '1', '0', '', '4', '[盘出]', '', ''), "
            "('k', 'transfer', '2026.03.01 10:00', '1', '0', '', '4', '', 'yes', '')");
    const EarningsData data = Earnings::fetchPage(database, {}, 0, 1);
    QStringList seen;
    for (const EarningsItem& item : data.items)
        seen << item.goodsName + QLatin1Char('=') + QString::number(item.earnings) + QLatin1Char('|') + item.customerName;
    // Loss and transfer show 0 - 1 × 4 = -4 here, whereas the month summary counts such rows as 0,
    // so the list need not add up to the month's earnings. A null customer comes back as an empty
    // text.
    QCOMPARE(seen, (QStringList{"own cost=4|张三", "old cost=7|", "no cost=10|", "loss=-4|", "transfer=-4|"}));
    // The offset skips four of the five records and leaves one.
    QCOMPARE(Earnings::fetchPage(database, {}, 4, 1).items.size(), 1);
}

// Runs the tests with a core application and needs no display. The class is declared in a source
// file, so its generated meta-object code has to be included below it.
QTEST_GUILESS_MAIN(TestWarehouseStatistics)
#include "tst_warehouse_statistics.moc"
