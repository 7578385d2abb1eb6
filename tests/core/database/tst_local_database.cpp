/*
 * Runs the local database layer against real SQLite files in temporary directories and checks both
 * what its calls return and what is left on disk. Hand-written helpers first build the awkward
 * inputs: a database with few tables, an archive without indexes, a write-protected or damaged
 * file. The tests then open, mark, replace, back up or index through LocalDatabase, and look at
 * the outcome through plain SQLite connections, file bytes or directory listings. A test that
 * touches files makes its own directory, so tests share no state and do not rely on each other's
 * order. Within a test the order does matter: connections to prepared files are closed before the
 * code under test takes the file over.
 */
#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/schema.h"
#include "database/table_names.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

using TestSupport::readAll;
using TestSupport::writeAll;

namespace {

// Names come back sorted, so results can be compared as whole lists. The sqlite_ filter hides
// SQLite's own tables such as sqlite_sequence, which appears with the first AUTOINCREMENT table
// and would upset the exact counts.
QStringList userTables(SQLite::Database& db)
{
    QStringList names;
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (query.executeStep())
        names << QString::fromStdString(query.getColumn(0).getString());
    return names;
}

// "table|index" of every index of the file, sorted.
QStringList indexes(SQLite::Database& db)
{
    QStringList names;
    // Sorting is by the joined text, where '|' comes after digits: "storage_10|..." stands before
    // "storage_1|...". Lists compared with this one have to be sorted as joined strings too, not
    // by warehouse number. Indexes that SQLite makes by itself for UNIQUE constraints are not
    // filtered out and would show up here.
    SQLite::Statement query(db, "SELECT tbl_name || '|' || name FROM sqlite_master WHERE type = 'index' ORDER BY 1");
    while (query.executeStep())
        names << QString::fromStdString(query.getColumn(0).getString());
    return names;
}

int count(SQLite::Database& db, const std::string& sql)
{
    SQLite::Statement query(db, sql);
    query.executeStep();
    return query.getColumn(0).getInt();
}

// A database as an older phone edition leaves it: warehouse 1's goods only, with a row.
void writePhoneEditionDatabase(const QString& path, const char* goodsName)
{
    // The connection lives only as long as this function, so the file is complete and unlocked
    // when the caller hands it on. The insert is declared after it and is therefore finalised
    // first.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(createTableStatement(TableFamily::storage, 1));
    SQLite::Statement insert(db, "INSERT INTO storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount) VALUES (?, ?, ?)");
    insert.bind(1, "饮料");
    insert.bind(2, goodsName);
    // The count is bound as text, and the test that keeps existing rows reads the same "12" back.
    insert.bind(3, "12");
    insert.exec();
}

// An archive as the server writes it: record tables, no indexes, `rows` stock
// outs with long remarks so that they fill many pages.
void writeArchive(const QString& path, bool withStockIns, int rows)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(createTableStatement(TableFamily::exwarehouse, 1));
    if (withStockIns)
        db.exec(createTableStatement(TableFamily::statisticsStorage, 1));
    // One transaction around all inserts; otherwise each row would be a commit of its own with its
    // own journal and disk sync.
    db.exec("BEGIN");
    // hex() doubles the 200 random bytes to 400 characters, so 300 rows carry about 120,000
    // characters of remarks, some 30 pages of 4096 bytes. Row 7 is named 'r7'.
    SQLite::Statement insert(db, "INSERT INTO exwarehouse_1 (BG_goodsName, BG_goodsStorageTime, BG_goodsMark) "
                                 "VALUES ('r' || ?, '2020.01.01 00:00', hex(randomblob(200)))");
    for (int i = 1; i <= rows; ++i) {
        // A statement that has been stepped takes no new binding until it is reset.
        insert.reset();
        insert.bind(1, i);
        insert.exec();
    }
    db.exec("COMMIT");
}

// SQLite opens a file whose format says "write version 3" for reading only,
// whoever runs the test (file modes do not stop root).
void makeReadOnlyForSqlite(const QString& path)
{
    QFile file(path);
    // A failed check here returns from this helper only: the calling test is recorded as failed
    // but runs on with the file unchanged.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Byte 18 of the header holds the write version and byte 19 the read version. Only the first
    // is changed, so the file still opens and its rows can still be read.
    QVERIFY(file.seek(18));
    QVERIFY(file.write("\x03", 1) == 1);
}

// Overwrites page `page` (numbered from 1) of a 4096-byte-page file with garbage.
void damagePage(const QString& path, int page)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Page 12, for example, starts at byte 11 * 4096 = 45056. The fill byte 0x5a is no valid
    // b-tree page type, so SQLite reports corruption once it reads the page as part of a table.
    QVERIFY(file.seek(qint64(page - 1) * 4096));
    QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared here. A slot ending in _data is
// not a test itself: it fills the table of rows for the slot of the same name, which then runs
// once per row.
class TestLocalDatabase : public QObject {
    Q_OBJECT

private slots:
    void tableNameRefusesWarehousesOutsideOneToTen_data();
    void tableNameRefusesWarehousesOutsideOneToTen();
    void missingOrEmptyFileIsCreatedWithWholeSchema_data();
    void missingOrEmptyFileIsCreatedWithWholeSchema();
    void schemaTextMatchesTheStoredForm();
    void independentReaderSeesAHealthyDatabase();
    void partialDatabaseGainsMissingTablesAndKeepsRows();
    void goodsTableWithoutTheTimeColumnStillOpens();
    void failingSchemaStatementRollsBackEverything();
    void openReturnsTheSameConnection();
    void pooledTextsShareRepeatsAndKeepNullApart();
    void changeMarker();
    void changeIsMarkedBeforeItsCommit();
    void unwritableMarkerRollsTheChangeBack();
    void markerLeftoversGoWhenTheDatabaseOpens();
    void storedTextKeepsALeadingByteOrderMark();
    void archiveScanOrdersByNumberAndIgnoresOthers();
    void archiveIndexes_data();
    void archiveIndexes();
    void archiveIndexesAreTriedOncePerStateOfTheFile();
    void uploadCopyLeavesTheRecordIndexesOut();
    void cachedStatementsGoWithTheConnection();
    void replaceInstallsDownloadedDatabaseWithMissingTables();
    void replaceRefusesBadFilesAndKeepsCurrentData_data();
    void replaceRefusesBadFilesAndKeepsCurrentData();
    void replaceRemovesStaleJournalBeforeInstalling();
};

void TestLocalDatabase::tableNameRefusesWarehousesOutsideOneToTen_data()
{
    QTest::addColumn<int>("warehouse");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << 1 << "storage_1";
    QTest::newRow("last") << 10 << "storage_10";
    QTest::newRow("zero") << 0 << "";
    QTest::newRow("eleven") << 11 << "";
    QTest::newRow("negative") << -3 << "";
}

void TestLocalDatabase::tableNameRefusesWarehousesOutsideOneToTen()
{
    QFETCH(int, warehouse);
    QFETCH(QString, expected);
    // A row without an expected name must end in InvalidWarehouseError rather than in a name such
    // as "storage_11"; the range is inclusive at both ends, so 1 and 10 still give names.
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, tableName(TableFamily::storage, warehouse));
    } else {
        QCOMPARE(QString::fromStdString(tableName(TableFamily::storage, warehouse)), expected);
    }
}

void TestLocalDatabase::missingOrEmptyFileIsCreatedWithWholeSchema_data()
{
    QTest::addColumn<bool>("emptyFileFirst");
    QTest::newRow("missing") << false;
    QTest::newRow("zero length") << true;
}

void TestLocalDatabase::missingOrEmptyFileIsCreatedWithWholeSchema()
{
    QFETCH(bool, emptyFileFirst);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    // The file has to be in place before the first open(). SQLite takes a file of zero length for
    // a new, empty database, so both rows must end with the same schema.
    if (emptyFileFirst)
        QVERIFY(writeAll(database.databasePath(), {}));

    SQLite::Database& db = database.open();
    const QStringList tables = userTables(db);
    // 25 table families for each of 10 warehouses. The count rules out extra tables, and the loop
    // below rules out missing or misnamed ones.
    QCOMPARE(tables.size(), 250);
    for (TableFamily family : allTableFamilies()) {
        for (int n = 1; n <= 10; ++n)
            QVERIFY(tables.contains(QString::fromStdString(tableName(family, n))));
    }
    // In "delete" mode changes go through a "-journal" file that is removed at commit, so between
    // transactions the database is one single file. Tests that compare its bytes or list its
    // directory depend on this.
    SQLite::Statement mode(db, "PRAGMA journal_mode");
    QVERIFY(mode.executeStep());
    QCOMPARE(QString::fromStdString(mode.getColumn(0).getString()), QStringLiteral("delete"));
    QCOMPARE(count(db, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"), 0);
    // Six indexes per warehouse, 60 in all: two on the goods table and two on each of the two
    // record tables.
    QStringList expectedIndexes;
    for (int n = 1; n <= 10; ++n) {
        expectedIndexes << QStringLiteral("storage_%1|storage_%1_update_time").arg(n)
                        << QStringLiteral("storage_%1|storage_%1_kind_name").arg(n);
        for (const char* records : {"statisticsStorage", "exwarehouse"})
            expectedIndexes << QStringLiteral("%1_%2|%1_%2_storage_time").arg(QLatin1String(records)).arg(n)
                            << QStringLiteral("%1_%2|%1_%2_create_time").arg(QLatin1String(records)).arg(n);
    }
    // Brings the list into the joined-text order that indexes() returns; the loop built it by
    // warehouse number.
    expectedIndexes.sort();
    QCOMPARE(indexes(db), expectedIndexes);
    // Creating the schema is not a change to upload, so a new database starts without the marker.
    QVERIFY(!database.isDirty());
}

void TestLocalDatabase::schemaTextMatchesTheStoredForm()
{
    // The fixture holds warehouse 1 of every family in the exact text form, in statement order.
    const QString fixture = QString::fromUtf8(readAll(QStringLiteral(STOCKMERE_FIXTURES_DIR "/schema_warehouse_1.sql")));
    // Splitting removes the semicolons, and skipping empty parts drops whatever empty piece
    // follows the last statement. What remains can be compared directly with the generated
    // statements.
    const QStringList expected = fixture.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    QCOMPARE(expected.size(), 25);
    const auto& statements = schemaStatements();
    QCOMPARE(statements.size(), size_t(250));

    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // The same f indexes the families and the fixture's statements, so a family moved in one list
    // but not in the other fails here.
    for (int f = 0; f < kTableFamilyCount; ++f) {
        const TableFamily family = allTableFamilies()[f];
        QCOMPARE(QString::fromStdString(createTableStatement(family, 1)), expected[f]);
        for (int n = 1; n <= 10; ++n) {
            const QString table = QString::fromStdString(tableName(family, n));
            QString statement = expected[f];
            // The quotes are part of the searched text, so only the complete quoted table name
            // changes: for warehouse 7, "storage_1" becomes "storage_7" and column names stay as
            // they are.
            statement.replace(QStringLiteral("\"%1_1\"").arg(familyName(family).data()),
                              QStringLiteral("\"%1\"").arg(table));
            // Only the presence of the statement is checked, not its place in the list. Together
            // with the size of 250 this accounts for the whole list.
            QVERIFY(std::find(statements.begin(), statements.end(), statement.toStdString()) != statements.end());
            // SQLite keeps the statement as written, less the IF NOT EXISTS clause.
            SQLite::Statement query(db, "SELECT sql FROM sqlite_master WHERE name = ?");
            query.bind(1, table.toStdString());
            QVERIFY2(query.executeStep(), qPrintable(table));
            statement.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS"), QStringLiteral("CREATE TABLE"));
            QCOMPARE(QString::fromStdString(query.getColumn(0).getString()), statement);
        }
    }
}

// The sqlite3 shell reads the file while the first connection is still open, so it sees only what
// was really committed to disk, not what that connection holds in memory.
void TestLocalDatabase::independentReaderSeesAHealthyDatabase()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    database.open();
    const QString integrity = TestSupport::sqlite3(database.databasePath(), QStringLiteral("PRAGMA integrity_check;\n"));
    QCOMPARE(integrity.trimmed(), QStringLiteral("ok"));
    const QString schema = TestSupport::sqlite3(database.databasePath(), QStringLiteral(".schema goodsUnit_7\n"));
    // The shell prints IF NOT EXISTS for tables with a quoted name and ends the statement with a
    // semicolon, which makes its output equal to the creating statement plus ';'.
    QCOMPARE(schema.trimmed(), QString::fromStdString(createTableStatement(TableFamily::goodsUnit, 7)) + ';');
    const QString tables = TestSupport::sqlite3(
        database.databasePath(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%';\n"));
    QCOMPARE(tables.trimmed(), QStringLiteral("250"));
}

void TestLocalDatabase::partialDatabaseGainsMissingTablesAndKeepsRows()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    writePhoneEditionDatabase(database.databasePath(), "可乐");

    SQLite::Database& db = database.open();
    // The one table found in the file is kept and the other 249 are added around it.
    QCOMPARE(userTables(db).size(), 250);
    SQLite::Statement row(db, "SELECT BG_goodsName, BG_goodsCount FROM storage_1");
    QVERIFY(row.executeStep());
    QCOMPARE(QString::fromStdString(row.getColumn(0).getString()), QStringLiteral("可乐"));
    QCOMPARE(QString::fromStdString(row.getColumn(1).getString()), QStringLiteral("12"));
    // Exactly one row: the schema step neither duplicated the old row nor added any.
    QVERIFY(!row.executeStep());
}

void TestLocalDatabase::goodsTableWithoutTheTimeColumnStillOpens()
{
    // A file whose goods table of warehouse 2 lacks the indexed column: that
    // index is skipped, the others are made and the rows stay.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    {
        // The block closes this connection before LocalDatabase opens the file.
        SQLite::Database db(database.databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE storage_2 (BG_bg_id integer PRIMARY KEY AUTOINCREMENT, BG_goodsName text)");
        db.exec("INSERT INTO storage_2 (BG_goodsName) VALUES ('可乐')");
    }
    SQLite::Database& db = database.open();
    QCOMPARE(userTables(db).size(), 250);
    const QStringList made = indexes(db);
    // The hand-made table has only an id and a name, so neither of its two indexes can be made: 60
    // - 2 = 58. One index that fails must not stop those of the other tables.
    QCOMPARE(made.size(), 58);
    QVERIFY(!made.contains(QStringLiteral("storage_2|storage_2_update_time")));
    QVERIFY(!made.contains(QStringLiteral("storage_2|storage_2_kind_name")));
    QCOMPARE(count(db, "SELECT count(*) FROM storage_2"), 1);
}

void TestLocalDatabase::failingSchemaStatementRollsBackEverything()
{
    // An index holding a table's name makes that one CREATE TABLE fail half-way through.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    {
        SQLite::Database db(database.databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE keep (v text)");
        db.exec("INSERT INTO keep VALUES ('row')");
        // Tables and indexes share one set of names in SQLite. IF NOT EXISTS only passes over an
        // existing table or view, so creating the table storage_5 is an error here.
        db.exec("CREATE INDEX storage_5 ON keep (v)");
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, LocalDatabase::_ensureSchema(db, true));
        // Tables created before the failing statement are gone again, which shows that the whole
        // schema runs in one transaction.
        QCOMPARE(userTables(db), QStringList{QStringLiteral("keep")});
    }
    // Opening ignores the error and uses the tables the file has.
    SQLite::Database& db = database.open();
    QCOMPARE(userTables(db), QStringList{QStringLiteral("keep")});
    QCOMPARE(count(db, "SELECT count(*) FROM keep"), 1);
}

void TestLocalDatabase::openReturnsTheSameConnection()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    // Other tests keep the reference from open() while LocalDatabase opens again internally; this
    // holds only as long as one connection is reused.
    SQLite::Database* first = &database.open();
    QCOMPARE(&database.open(), first);
}

void TestLocalDatabase::pooledTextsShareRepeatsAndKeepNullApart()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    db.exec("create table t (id integer primary key, v text)");
    const std::string longText(80, 'x');
    // Ids are given in the order of the values, so with "order by id" the positions in the list
    // below match this line: 0 and 1 repeat, 2 is empty, 3 is null, 4 and 5 are long, 6 is a
    // prefix of 0.
    db.exec("insert into t (v) values ('饮料'), ('饮料'), (''), (null), ('" + longText + "'), ('" + longText + "'), ('饮')");

    Db::Query query(db, "select v from t order by id");
    Db::TextPool pool;
    QList<QString> texts;
    while (query.step())
        texts.append(query.text(0, pool));
    // QString treats a null and an empty string as equal, so this comparison alone would not
    // notice them mixed up; the isNull checks below do.
    QCOMPARE(texts, (QList<QString>{u"饮料"_qs, u"饮料"_qs, u""_qs, QString(), QString::fromStdString(longText),
                                    QString::fromStdString(longText), u"饮"_qs}));
    QVERIFY(texts[0].isSharedWith(texts[1]));  // a repeat is the same string
    QVERIFY(!texts[2].isNull());               // empty and null stay apart
    QVERIFY(texts[3].isNull());
    QVERIFY(!texts[4].isSharedWith(texts[5])); // long texts are converted each time
    QVERIFY(!texts[6].isSharedWith(texts[0])); // a prefix is another text
}

void TestLocalDatabase::changeMarker()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    int calls = 0;
    database.setOnMarkedDirty([&calls] { ++calls; });
    QVERIFY(!database.isDirty());
    database.clearDirty(); // nothing to clear is no failure

    database.markDirtyForUpload();
    QVERIFY(database.isDirty());
    QCOMPARE(calls, 1);
    const QString content = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("FMDB.dirty"))));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{6}$")).match(content).hasMatch(),
             qPrintable(content));
    // The pattern also accepts impossible values such as month 13. The first 19 characters, up to
    // the seconds, must therefore parse as a real date and time.
    QVERIFY(QDateTime::fromString(content.left(19), Qt::ISODate).isValid());

    // Marking a database that is already dirty still calls the callback, so a listener hears of
    // each change and not only of the first.
    database.markDirtyForUpload();
    QCOMPARE(calls, 2);
    database.clearDirty();
    QVERIFY(!database.isDirty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("FMDB.dirty"))));
}

void TestLocalDatabase::changeIsMarkedBeforeItsCommit()
{
    // A crash right after the commit must find the marker, or the next team
    // copy would replace the change without keeping it aside.
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    struct Seen {
        QString marker;
        int commits = 0;
        bool markedAtCommit = false;
    } seen{dir.filePath(QStringLiteral("FMDB.dirty"))};
    // SQLite calls the hook when a commit is about to take place. Looking for the marker at that
    // moment proves the order, which a check after commitChange() could not. Returning 0 lets the
    // commit go on; any other value would turn it into a rollback.
    sqlite3_commit_hook(
        db.getHandle(),
        [](void* context) {
            auto* seen = static_cast<Seen*>(context);
            ++seen->commits;
            seen->markedAtCommit = QFileInfo::exists(seen->marker);
            return 0;
        },
        &seen);
    int announced = 0;
    database.setOnMarkedDirty([&] {
        QCOMPARE(count(db, "select count(*) from storage_1"), 1); // told after the commit
        ++announced;
    });
    {
        Db::Transaction transaction(db);
        db.exec("insert into storage_1 (BG_goodsName) values ('a')");
        database.commitChange(transaction);
    }
    // The hook holds a pointer to the local seen, which is destroyed before the database object,
    // so it is taken off while both exist.
    sqlite3_commit_hook(db.getHandle(), nullptr, nullptr);
    QCOMPARE(seen.commits, 1);
    QVERIFY(seen.markedAtCommit);
    QCOMPARE(announced, 1);
}

void TestLocalDatabase::unwritableMarkerRollsTheChangeBack()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // A directory where the marker goes: the write fails whoever runs the test.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("FMDB.dirty")));
    int announced = 0;
    database.setOnMarkedDirty([&announced] { ++announced; });
    // Taken after open(), so the bytes already contain the schema and any later difference comes
    // from the refused change.
    const QByteArray before = readAll(database.databasePath());
    {
        Db::Transaction transaction(db);
        {
            // A step of the change, done before the whole fails.
            Db::Transaction step(db);
            db.exec("insert into storage_1 (BG_goodsName) values ('b')");
            // The inner commit must pass although the marker cannot be written: an exception here
            // would escape the test. The marker is thus a matter for the outermost transaction
            // alone.
            database.commitChange(step);
        }
        db.exec("insert into storage_1 (BG_goodsName) values ('a')");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, database.commitChange(transaction));
    }
    // Neither 'a' nor 'b' remains, so the step that had already been committed inside is undone
    // with the outer transaction.
    QCOMPARE(count(db, "select count(*) from storage_1"), 0);
    // Rolled back, not committed empty: not even the header's change counter moves.
    QVERIFY(readAll(database.databasePath()) == before);
    QCOMPARE(announced, 0);
    // Marking directly reports the same failure by throwing, and the callback stays silent because
    // no marker was made.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, database.markDirtyForUpload());
    QCOMPARE(announced, 0);
}

void TestLocalDatabase::markerLeftoversGoWhenTheDatabaseOpens()
{
    QTemporaryDir dir;
    const QStringList leftovers{QStringLiteral("FMDB.dirty.a1B2c3"), QStringLiteral("FMDB.dirty.XyZ789")};
    // What must survive: the marker itself, suffixes of five and four characters ("notes",
    // "ab12"), and a six-character suffix behind another base name. Only "FMDB.dirty." followed by
    // six letters or digits counts as a leftover.
    const QStringList others{QStringLiteral("FMDB.dirty"), QStringLiteral("FMDB.dirty.notes"),
                             QStringLiteral("FMDB.dirty.ab12"), QStringLiteral("FMDB.db.abcdef")};
    for (const QString& name : leftovers + others)
        QVERIFY(writeAll(dir.filePath(name), "2026-01-01T00:00:00.000000"));
    LocalDatabase database(dir.path());
    database.open();
    for (const QString& name : leftovers)
        QVERIFY2(!QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    for (const QString& name : others)
        QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    // The real marker outlives the cleanup; losing it would make unsent changes look uploaded.
    QVERIFY(database.isDirty());
}

void TestLocalDatabase::storedTextKeepsALeadingByteOrderMark()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    // QString::fromUtf8 drops a leading U+FEFF. A name read that way would differ from the stored
    // one, and looking it up again would find no row.
    const QString name = QChar(0xFEFF) + QStringLiteral("可乐");
    {
        SQLite::Statement insert(db, "insert into storage_1 (BG_goodsName) values (?)");
        Db::bindText(insert, 1, name);
        insert.exec();
    }
    SQLite::Statement read(db, "select BG_goodsName from storage_1");
    QVERIFY(read.executeStep());
    // Three ways of reading are compared, the free function, the query and the query with a pool,
    // because each converts the stored bytes to a string.
    QCOMPARE(Db::text(read, 0), name);
    Db::Query query(db, "select BG_goodsName from storage_1");
    QVERIFY(query.step());
    Db::TextPool pool;
    QCOMPARE(query.text(0), name);
    QCOMPARE(query.text(0, pool), name);
    // The text finds its own row again.
    SQLite::Statement find(db, "select count(*) from storage_1 where BG_goodsName = ?");
    Db::bindText(find, 1, query.text(0));
    QVERIFY(find.executeStep());
    QCOMPARE(find.getColumn(0).getInt(), 1);
}

void TestLocalDatabase::archiveScanOrdersByNumberAndIgnoresOthers()
{
    QTemporaryDir dir;
    for (const char* name : {"fmdb_archive_3.db", "fmdb_archive_12.db", "fmdb_archive_x.db",
                             "fmdb_archive_4.db.part", "xfmdb_archive_5.db"})
        QVERIFY(writeAll(dir.filePath(QString::fromLatin1(name)), "x"));
    // A directory with a fitting name is not an archive either.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fmdb_archive_7.db")));

    LocalDatabase database(dir.path());
    // Highest number first, compared as numbers: 12 comes before 3, while a descending sort by
    // text would put 3 first.
    const QStringList expected{dir.filePath(QStringLiteral("fmdb_archive_12.db")),
                               dir.filePath(QStringLiteral("fmdb_archive_3.db"))};
    QCOMPARE(database.ensureArchivePaths(), expected);

    // The list is kept until dropped, then scanned again.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("fmdb_archive_20.db")), "x"));
    QCOMPARE(database.ensureArchivePaths(), expected);
    database.dropArchiveCache();
    QCOMPARE(database.ensureArchivePaths().first(), dir.filePath(QStringLiteral("fmdb_archive_20.db")));
}

void TestLocalDatabase::replaceInstallsDownloadedDatabaseWithMissingTables()
{
    QTemporaryDir dir;
    // Downloads get a directory of their own, so the file list checked at the end shows only what
    // the replacement left beside the database.
    QTemporaryDir downloads;
    LocalDatabase database(dir.path());
    database.open().exec("INSERT INTO storage_1 (BG_goodsName) VALUES ('local')");
    database.markDirtyForUpload();

    const QString downloaded = downloads.filePath(QStringLiteral("FMDB.db"));
    writePhoneEditionDatabase(downloaded, "server");
    database.replaceWithDownloadedDatabase(downloaded);

    // The database is opened again after the replacement, since a reference from before would
    // belong to the old connection.
    SQLite::Database& db = database.open();
    QCOMPARE(userTables(db).size(), 250);
    SQLite::Statement names(db, "SELECT BG_goodsName FROM storage_1");
    QVERIFY(names.executeStep());
    QCOMPARE(QString::fromStdString(names.getColumn(0).getString()), QStringLiteral("server"));
    QVERIFY(!names.executeStep());
    QVERIFY(database.isDirty()); // the marker is the sync's business
    // No temporary or kept-aside copies remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("FMDB.db"), QStringLiteral("FMDB.dirty")}));
}

void TestLocalDatabase::replaceRefusesBadFilesAndKeepsCurrentData_data()
{
    QTest::addColumn<QByteArray>("content");
    // -1 means that content is used as it stands; a positive value means that the test builds a
    // real database and keeps only that many bytes of it.
    QTest::addColumn<int>("truncateTo");
    // The smallest SQLite page is 512 bytes, so this file cannot hold even one.
    QTest::newRow("511 bytes") << QByteArray(511, 'x') << -1;
    QTest::newRow("text file") << QByteArray(4096, 'a') << -1;
    // The length 16 is given because the literal contains a zero byte, where the QByteArray would
    // otherwise end. The file has the right signature, but its header fields, the page size among
    // them, are zero.
    QTest::newRow("header only") << QByteArray("SQLite format 3\0", 16) + QByteArray(2048, '\0') << -1;
    QTest::newRow("truncated database") << QByteArray() << 8192;
}

void TestLocalDatabase::replaceRefusesBadFilesAndKeepsCurrentData()
{
    QFETCH(QByteArray, content);
    QFETCH(int, truncateTo);
    QTemporaryDir dir;
    QTemporaryDir downloads;
    LocalDatabase database(dir.path());
    database.open().exec("INSERT INTO storage_1 (BG_goodsName) VALUES ('local')");

    const QString downloaded = downloads.filePath(QStringLiteral("FMDB.db"));
    if (truncateTo > 0) {
        // A real database cut off mid-download.
        LocalDatabase other(downloads.path());
        // The second database lives in the downloads directory, so its file is the very path
        // stored in downloaded.
        SQLite::Database& db = other.open();
        db.exec("BEGIN");
        for (int i = 0; i < 400; ++i)
            db.exec("INSERT INTO exwarehouse_1 (BG_goodsName, BG_goodsMark) VALUES ('x', hex(randomblob(64)))");
        db.exec("COMMIT");
        // 400 rows with 128-character remarks need over 50,000 bytes, so cutting at 8192 leaves a
        // valid header that promises many more pages than the file has.
        content = readAll(downloaded).left(truncateTo);
        QVERIFY(readAll(downloaded).size() > truncateTo);
    }
    QVERIFY(writeAll(downloaded, content));

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, database.replaceWithDownloadedDatabase(downloaded));
    QCOMPARE(count(database.open(), "SELECT count(*) FROM storage_1 WHERE BG_goodsName = 'local'"), 1);
    // A refused download leaves no temporary copy, no file set aside and no change marker.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("FMDB.db")});
}

void TestLocalDatabase::replaceRemovesStaleJournalBeforeInstalling()
{
    QTemporaryDir dir;
    QTemporaryDir downloads;
    LocalDatabase database(dir.path());
    database.open();
    // A leftover journal from a crash would be replayed into whatever file follows.
    QVERIFY(writeAll(database.databasePath() + QStringLiteral("-journal"), QByteArray(1024, '\x7f')));

    const QString downloaded = downloads.filePath(QStringLiteral("FMDB.db"));
    writePhoneEditionDatabase(downloaded, "server");
    database.replaceWithDownloadedDatabase(downloaded);

    QVERIFY(!QFileInfo::exists(database.databasePath() + QStringLiteral("-journal")));
    // Exactly the server's one row in a sound file: nothing of the journal's bytes was applied to
    // it.
    QCOMPARE(count(database.open(), "SELECT count(*) FROM storage_1"), 1);
    QCOMPARE(TestSupport::sqlite3(database.databasePath(), QStringLiteral("PRAGMA integrity_check;\n")).trimmed(),
             QStringLiteral("ok"));
}

void TestLocalDatabase::archiveIndexes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QStringList>("expected");
    // Archives get only the storage-time index of their record tables, while the device's own
    // database also has one on the creation time.
    const QStringList both{QStringLiteral("exwarehouse_1|exwarehouse_1_storage_time"),
                           QStringLiteral("statisticsStorage_1|statisticsStorage_1_storage_time")};
    QTest::newRow("both record tables") << "healthy" << true << both;
    QTest::newRow("stock outs only") << "stock outs only" << true
                                     << QStringList{QStringLiteral("exwarehouse_1|exwarehouse_1_storage_time")};
    // Write protection does no harm once the indexes exist: nothing has to be written, so the call
    // still reports success.
    QTest::newRow("already indexed, then write-protected") << "indexed read-only" << true << both;
    QTest::newRow("write-protected") << "read-only" << false << QStringList{};
    QTest::newRow("a damaged table page") << "damaged page" << false << QStringList{};
    QTest::newRow("not a database") << "garbage" << false << QStringList{};
}

void TestLocalDatabase::archiveIndexes()
{
    QFETCH(QString, state);
    QFETCH(bool, made);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fmdb_archive_1.db"));
    if (state == QLatin1String("garbage")) {
        QVERIFY(writeAll(path, QByteArray(8192, 'x')));
    } else {
        writeArchive(path, state != QLatin1String("stock outs only"), 300);
        // The indexes are made while the file can still be written; only afterwards is it
        // protected.
        if (state == QLatin1String("indexed read-only"))
            QVERIFY(LocalDatabase::ensureArchiveIndexes(path));
        // Matches both "read-only" and "indexed read-only".
        if (state.endsWith(QLatin1String("read-only")))
            makeReadOnlyForSqlite(path);
        // The rows fill about 30 pages, so page 12 lies among them, behind the schema and the
        // first records. Building an index reads every row and is bound to meet it.
        if (state == QLatin1String("damaged page"))
            damagePage(path, 12);
    }
    const QByteArray before = readAll(path);
    // Makes the warning part of the expectation: the test fails if the message does not come.
    if (!made)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^archive indexes not made")));
    QCOMPARE(LocalDatabase::ensureArchiveIndexes(path), made);
    if (!made) {
        // Left as it was, and no journal behind.
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("fmdb_archive_1.db")});
    }
    // Such a file cannot be queried at all; for it, unchanged bytes and no journal are the whole
    // result.
    if (state == QLatin1String("garbage"))
        return;
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(indexes(db), expected);
    // The first records are readable whatever became of the indexes.
    QCOMPARE(count(db, "SELECT count(*) FROM exwarehouse_1 WHERE rowid <= 5"), 5);
    // Counting all rows walks every page of the table and would fail on the damaged one, whereas
    // the five rows above lie before it.
    if (state != QLatin1String("damaged page"))
        QCOMPARE(count(db, "SELECT count(*) FROM exwarehouse_1"), 300);
}

void TestLocalDatabase::archiveIndexesAreTriedOncePerStateOfTheFile()
{
    QTemporaryDir dir;
    const QString older = dir.filePath(QStringLiteral("fmdb_archive_1.db"));
    const QString newer = dir.filePath(QStringLiteral("fmdb_archive_2.db"));
    writeArchive(older, true, 10);
    writeArchive(newer, false, 10);
    makeReadOnlyForSqlite(newer);
    LocalDatabase database(dir.path());

    // One warning for the archive that cannot take them, on the first look only.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^archive indexes not made.*fmdb_archive_2")));
    // An archive that cannot take the indexes is still listed, because it can be read without
    // them, only more slowly.
    QCOMPARE(database.indexedArchivePaths(), (QStringList{newer, older}));
    QCOMPARE(database.indexedArchivePaths(), (QStringList{newer, older}));
    {
        SQLite::Database db(older.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(indexes(db).size(), 2);
    }
    // A new file in its place is looked at again.
    QVERIFY(QFile::remove(newer));
    // 40 rows instead of 10 also give the new file another size, so it differs visibly from the
    // one that was tried before.
    writeArchive(newer, false, 40);
    database.dropArchiveCache();
    database.indexedArchivePaths();
    SQLite::Database db(newer.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(indexes(db), QStringList{QStringLiteral("exwarehouse_1|exwarehouse_1_storage_time")});
}

void TestLocalDatabase::uploadCopyLeavesTheRecordIndexesOut()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    SQLite::Database& db = database.open();
    db.exec("BEGIN");
    // Random values in the two indexed columns make both indexes large enough to leave many free
    // pages when they are dropped.
    for (int i = 0; i < 2000; ++i)
        db.exec("INSERT INTO exwarehouse_1 (BG_bg_createTime, BG_goodsStorageTime) "
                "VALUES (hex(randomblob(12)), hex(randomblob(12)))");
    db.exec("COMMIT");
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    // Indexes are dropped from the copy only; the open database keeps its own and serves as the
    // reference at the end.
    database.backupTo(copy);

    LocalDatabase::dropRecordIndexes(copy);
    {
        // The block closes the reading connection before the indexes are written back into the
        // same file.
        SQLite::Database sent(copy.toStdString(), SQLite::OPEN_READONLY);
        QStringList expected;
        for (int n = 1; n <= 10; ++n)
            expected << QStringLiteral("storage_%1|storage_%1_kind_name").arg(n)
                     << QStringLiteral("storage_%1|storage_%1_update_time").arg(n);
        expected.sort();
        QCOMPARE(indexes(sent), expected);
        QCOMPARE(count(sent, "SELECT count(*) FROM exwarehouse_1"), 2000);
        // Their pages are zeros, which the zip squeezes to nothing: all free
        // pages but the free list's own.
        const int free = count(sent, "PRAGMA freelist_count");
        // Guards the check below, which would prove nothing if dropping the indexes had freed
        // hardly any pages.
        QVERIFY(free > 10);
        const QByteArray bytes = readAll(copy);
        int zeroPages = 0;
        for (qsizetype at = 0; at < bytes.size(); at += 4096) {
            const QByteArray page = bytes.mid(at, 4096);
            zeroPages += page.count('\0') == page.size() ? 1 : 0;
        }
        // The page that lists the free ones holds their numbers and is not zero. One such page has
        // room for about a thousand entries, so a single exception is enough: with 40 free pages,
        // at least 39 must be blank.
        QVERIFY2(zeroPages >= free - 1, qPrintable(QStringLiteral("%1 of %2").arg(zeroPages).arg(free)));
    }
    // The device that installs such a copy makes them again.
    LocalDatabase::ensureIndexesIn(copy);
    SQLite::Database installed(copy.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(indexes(installed), indexes(db));
    QCOMPARE(TestSupport::sqlite3(copy, QStringLiteral("PRAGMA integrity_check;\n")).trimmed(), QStringLiteral("ok"));
}

void TestLocalDatabase::cachedStatementsGoWithTheConnection()
{
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    database.open().exec("INSERT INTO storage_1 (BG_goodsName) VALUES ('a')");
    // The database owns the query, and the reference is valid only while the connection lives;
    // first and again must not be used after the replacement below.
    Db::Query& first = database.cachedQuery("SELECT count(*) FROM storage_1");
    QVERIFY(first.step());
    QCOMPARE(first.integer(0), 1);
    // Handed out again reset, ready to step from the start.
    Db::Query& again = database.cachedQuery("SELECT count(*) FROM storage_1");
    // A count yields a single row, so a step that finds a row again shows that the query was
    // rewound when handed out.
    QVERIFY(again.step());
    // A SELECT left on a row keeps its read lock on the file until it is reset.
    again.reset();

    // A new file in place of the old: the kept statements went with the old connection.
    const QString downloaded = dir.filePath(QStringLiteral("downloaded.db"));
    {
        // The test does not create the folder "other"; LocalDatabase has to do that itself.
        LocalDatabase other(dir.filePath(QStringLiteral("other")));
        other.open().exec("INSERT INTO storage_1 (BG_goodsName) VALUES ('b'), ('c')");
        other.backupTo(downloaded);
    }
    database.replaceWithDownloadedDatabase(downloaded);
    Db::Query& fresh = database.cachedQuery("SELECT count(*) FROM storage_1");
    QVERIFY(fresh.step());
    // Two rows can only come from the new file. A statement kept under the same text from the old
    // connection would not see them.
    QCOMPARE(fresh.integer(0), 2);
    fresh.reset();
    // The kept query exists at this point, and SQLite does not let go of a connection while
    // prepared statements remain, so close() has to drop them first.
    database.close();
    QCOMPARE(count(database.open(), "SELECT count(*) FROM storage_1"), 2);
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestLocalDatabase)
#include "tst_local_database.moc"
