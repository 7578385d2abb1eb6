// The archive command against the real server: a shop database with the
// application's schema is uploaded, old stock-in and stock-out records are
// moved into numbered archives while the server runs, and the results are
// read back through the API and checked with the sqlite3 program.

#include "server/server_test_client.h"
#include "server/server_zip.h"
#include "support/test_support.h"

#include "database/local_database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Every entry of a zip by name; nullopt when the bytes are no zip.
std::optional<std::map<QString, QByteArray>> unzip(const QByteArray& bytes)
{
    // The archive is opened from a file on disk, so the bytes are first written to a temporary
    // directory. That directory is removed when the function returns, on the failure paths too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("download.zip"));
    if (!TestSupport::writeAll(path, bytes))
        return std::nullopt;
    int error = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening, so a damaged download
    // yields nullopt here instead of a partly readable archive.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return std::nullopt;
    std::map<QString, QByteArray> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        // One unreadable entry makes the result nullopt, so a caller can't mistake a partial map
        // for the complete content.
        if (!file || zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            zip_discard(archive);
            return std::nullopt;
        }
        // The buffer gets its full size from the entry's uncompressed size and is left
        // uninitialised, which is fine because it is returned only after the read has filled it
        // completely.
        QByteArray content(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        // A failed read gives -1 and a truncated one fewer bytes than announced; both differ from
        // the announced size and end the function.
        if (got != static_cast<zip_int64_t>(stat.size)) {
            zip_discard(archive);
            return std::nullopt;
        }
        // The name belongs to the open archive, so it must be copied into a QString before
        // zip_discard. Entries with equal names would collapse into one, the last content winning.
        entries[QString::fromUtf8(stat.name)] = content;
    }
    // The archive was only read, so it is closed by discarding; nothing has to be written back.
    zip_discard(archive);
    return entries;
}

// One booked record and where it ends up for each cut-off date.
struct RecordCase {
    const char* table;
    // Names must stay unique within a table, because originalRows() looks rows up by name and
    // expectedNames() compares by it.
    const char* name;                // BG_goodsName: identifies the row
    std::optional<QString> storage;  // BG_goodsStorageTime; nullopt is NULL
    std::optional<QString> created;  // BG_bg_createTime
    // Both flags are the expected answers, written by hand and not computed from the times. A
    // record older than March is necessarily older than April, so beforeMarch without beforeApril
    // would contradict itself.
    bool beforeMarch;                // older than 2025-03-01
    bool beforeApril;                // older than 2025-04-01
};

const QList<RecordCase>& recordCases()
{
    // The rows spell out the rule: the booking time decides, and the creation time steps in only
    // when the booking time is NULL, empty or blank. The cut-off is strict, so 2025.03.01 00:00
    // stays for 2025-03-01 while 2025.02.28 23:59 goes. Unpadded numbers, a T separator, seconds
    // with a fraction and surrounding spaces are accepted. A record without a usable time is never
    // moved. Adding a row changes the totals expected in movesOldRecordsIntoNumberedArchives().
    static const QList<RecordCase> cases {
        {"statisticsStorage_1", "in last minute of February", "2025.02.28 23:59", "2025-02-28 23:59:10.000", true, true},
        {"statisticsStorage_1", "in at midnight of the date", "2025.03.01 00:00", "2025-03-01 00:00:00.000", false, true},
        {"statisticsStorage_1", "in after both dates", "2025.04.02 10:00", "2025-04-02 10:00:00.000", false, false},
        {"statisticsStorage_1", "in previous year", "2024.12.31 18:00", "2024-12-31 18:00:00.000", true, true},
        {"statisticsStorage_1", "in blank, old creation", "", "2025-02-10 08:00:00.000", true, true},
        {"statisticsStorage_1", "in NULL, old creation", std::nullopt, "2025-01-10 08:00:00.000", true, true},
        {"statisticsStorage_1", "in spaces, new creation", "   ", "2025-03-05 09:30:00.250", false, true},
        {"statisticsStorage_1", "in no time at all", "", "", false, false},
        {"statisticsStorage_1", "in NULL times", std::nullopt, std::nullopt, false, false},
        // A booking time that is there but unreadable is not replaced by the creation time.
        {"statisticsStorage_1", "in words", "yesterday", "2020-01-01 00:00:00.000", false, false},
        {"statisticsStorage_1", "in 30 February", "2025.02.30 10:00", "2020-01-01 00:00:00.000", false, false},
        {"statisticsStorage_1", "in hour 24", "2025.02.10 24:00", "2020-01-01 00:00:00.000", false, false},
        {"statisticsStorage_1", "in date only", "2025.02.10", "2020-01-01 00:00:00.000", false, false},
        {"statisticsStorage_1", "in mixed separators", "2025.02-10 10:00", "2020-01-01 00:00:00.000", false, false},
        {"statisticsStorage_1", "in trailing text", "2025.02.10 10:00 am", "2020-01-01 00:00:00.000", false, false},
        {"statisticsStorage_2", "in2 single digits", "2025.1.5 9:05", "", true, true},
        {"statisticsStorage_2", "in2 with seconds", " 2025-02-11 10:20:30 ", "", true, true},
        {"statisticsStorage_2", "in2 three-digit seconds", "2025-02-11 10:20:301", "2020-01-01 00:00:00.000", false, false},
        {"statisticsStorage_2", "in2 fraction of a second", "2025-02-11T10:20:30.123456789012", "", true, true},
        {"statisticsStorage_2", "in2 mid March", "2025.03.15 12:00", "2025-03-15 12:00:00.000", false, true},
        {"exwarehouse_1", "out early February", "2025.02.01 12:00", "2025-02-01 12:00:00.000", true, true},
        {"exwarehouse_1", "out morning of the date", "2025.03.01 08:00", "2025-03-01 08:00:00.000", false, true},
        {"exwarehouse_1", "out blank, old creation", "", "2025-02-27 17:45:01.999", true, true},
        {"exwarehouse_1", "out blank, bad creation", "", "2025-02-27", false, false},
        {"exwarehouse_2", "out2 last June", "2024.06.30 06:30", "2024-06-30 06:30:00.000", true, true},
        {"exwarehouse_2", "out2 next year", "2026.01.01 00:00", "2026-01-01 00:00:00.000", false, false},
    };
    return cases;
}

// The tables that recordCases() books into. The schema has more record tables than these; a case
// in another table would be missed by the per-table comparisons until it is listed here.
const QStringList kRecordTables {QStringLiteral("statisticsStorage_1"), QStringLiteral("statisticsStorage_2"),
                                 QStringLiteral("exwarehouse_1"), QStringLiteral("exwarehouse_2")};

QString sqlText(const std::optional<QString>& value)
{
    // Doubling the quotes keeps a value inside its literal: it's becomes 'it''s'. An empty string
    // becomes '' and nullopt the bare word NULL, so the two stay different in the database.
    return value ? QLatin1Char('\'') + QString(*value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'')
                 : QStringLiteral("NULL");
}

QStringList lines(const QString& output)
{
    // Output ends in a newline, which would otherwise give an empty last element; an empty table
    // gives an empty list.
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every row of a table in id order, as the sqlite3 program prints it.
QStringList dump(const QString& database, const QString& table)
{
    // Quote mode prints NULL, '' and numbers in distinguishable forms, so a comparison of dumps
    // notices when a value changes its type or a NULL turns into an empty text.
    return lines(TestSupport::sqlite3(database, QStringLiteral(".mode quote\nSELECT * FROM \"%1\" ORDER BY BG_bg_id;\n").arg(table)));
}

// Ordered by id, which is the order of insertion, so the list can be compared directly with
// expectedNames().
QStringList goodsNames(const QString& database, const QString& table)
{
    return lines(TestSupport::sqlite3(database, QStringLiteral("SELECT BG_goodsName FROM \"%1\" ORDER BY BG_bg_id;\n").arg(table)));
}

// What is left of the data directory's stored files, the server's scratch space included.
QStringList storedFiles(const QString& dataDir)
{
    QStringList found;
    for (const QString& root : {QStringLiteral("/hzt_db_files"), QStringLiteral("/tmp")}) {
        // Directories are listed as well as files, and hidden entries too, so an emptied directory
        // left behind by a run shows up as a difference.
        QDirIterator it(dataDir + root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(dataDir.size());
    }
    // The iterator promises no order; sorting lets two snapshots be compared with QCOMPARE.
    found.sort();
    return found;
}

// Capture 1 is the manager's id and capture 2 the file name: a path under team_management/5/
// ending in fmdb_archive_2.zip gives "5" and "fmdb_archive_2.zip". API paths have no leading
// slash, whereas storedFiles() returns them with one.
const QRegularExpression kArchivePath(QStringLiteral("^hzt_db_files/team_management/(\\d+)/[0-9a-f]{32}/(fmdb_archive_\\d+\\.zip)$"));
const QRegularExpression kCopyPath(QStringLiteral("^hzt_db_files/team_management/(\\d+)/[0-9a-f]{32}/FMDB\\.zip$"));

struct RunResult {
    // Stays -1 when the program crashed or did not finish in time, which matches none of the exit
    // codes the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// Drives the server program in two roles: as a running server, spoken to through the client, and
// as a separate "archive" process working on the same data directory. A test calls startServer()
// first, since that also registers the shop whose id and token the other helpers use, then uploads
// a database, runs the archive and compares what the API serves with m_original. Servers and
// accounts are new for each test, while m_work is shared, so helpers clear or overwrite what they
// put there.
class TestServerArchive : public QObject {
    Q_OBJECT

private:
    // Declared before the client that is built from it, so that destruction takes the client
    // first.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ServerTestClient> m_client;
    Account m_shop;
    QTemporaryDir m_work;
    // Serves as the reference for the comparisons; it must not be altered after the upload, or
    // correct copies would look wrong.
    QString m_original;  // the uploaded database file, kept for comparison

    ServerTestClient& client() { return *m_client; }

    bool startServer()
    {
        // The old client was built from the old server, so it goes before that server is replaced.
        m_client.reset();
        m_server = std::make_unique<TestServer>();
        if (!m_server->start())
            return false;
        m_client = std::make_unique<ServerTestClient>(*m_server);
        m_shop = registerAccount(client(), QStringLiteral("archiveshop"));
        return !m_shop.token.isEmpty();
    }

    // The application's own schema with every case booked in it; also an
    // untouched goods row, which no archive run may move.
    QString buildShopDatabase()
    {
        // Directory and database are built anew on each call, because m_work outlives the single
        // test and rows left from an earlier one would be booked twice.
        const QString dir = m_work.filePath(QStringLiteral("client"));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        {
            // The inner scope closes the database before its file is copied below; copying it
            // while open could miss content not yet written to the main file.
            LocalDatabase local(dir);
            SQLite::Database& db = local.open();
            for (const RecordCase& record : recordCases()) {
                // All four values go into one arg() call, which substitutes them in a single pass,
                // so a percent sign in a value could not be taken for a placeholder. The creation
                // time is used for the update time too.
                db.exec(QStringLiteral("INSERT INTO \"%1\" (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                       "BG_goodsCount, BG_goodsStorageTime) VALUES (%2, %2, '饮料', %3, '2', %4)")
                            .arg(QLatin1String(record.table), sqlText(record.created),
                                 sqlText(QString::fromUtf8(record.name)), sqlText(record.storage))
                            .toStdString());
            }
            // The time is far older than any cut-off used here, so the row would be moved if the
            // archive picked tables by their time column and not by their kind.
            db.exec("INSERT INTO storage_1 (BG_bg_createTime, BG_goodsName, BG_goodsStorageTime) "
                    "VALUES ('2020-01-01 00:00:00.000', 'shelf goods', '2020.01.01 00:00')");
        }
        const QString path = m_work.filePath(QStringLiteral("original.db"));
        // QFile::copy refuses to overwrite, so the file of an earlier test has to go first.
        QFile::remove(path);
        if (!QFile::copy(dir + QStringLiteral("/FMDB.db"), path))
            return {};
        return path;
    }

    // journalMode: how the client left its file; a WAL database must come out whole too.
    bool uploadShopDatabase(const QString& journalMode = QStringLiteral("delete"))
    {
        // Builds a fresh database each time, so changes made to an earlier m_original are lost. A
        // test that needs a modified file must do the upload itself, as storedSqlIsNeverRun()
        // does.
        m_original = buildShopDatabase();
        if (m_original.isEmpty())
            return false;
        // SQLite answers with the mode actually in force, which is compared because a refused
        // change is reported that way and not as an error. When the program exits, its last
        // connection folds a write-ahead log back into the main file, so the single file zipped
        // next is complete.
        if (TestSupport::sqlite3(m_original, QStringLiteral("PRAGMA journal_mode=%1;\n").arg(journalMode)).trimmed() != journalMode)
            return false;
        const QByteArray zip = makeZip({{QStringLiteral("FMDB.db"), TestSupport::readAll(m_original)}});
        return client().upload(QStringLiteral("data"), m_shop.managerId, zip, m_shop.identity()).code() == 0;
    }

    // Returns without waiting, which lets uploadMeanwhileAbortsTheRun() interfere with the running
    // process. The arguments are passed as given, without defaults, so refusals() can leave some
    // out. Hand the process to finishArchive() to collect the result.
    QProcess* startArchive(const QStringList& args)
    {
        auto* process = new QProcess(this);
        process->start(TestServer::executable(), QStringList {QStringLiteral("archive")} + args);
        return process;
    }

    RunResult finishArchive(QProcess* process)
    {
        RunResult result;
        // After two minutes, or after a crash, exitCode keeps its -1 and the test fails on its
        // comparison instead of hanging.
        if (process->waitForFinished(120000) && process->exitStatus() == QProcess::NormalExit)
            result.exitCode = process->exitCode();
        // Holds what has not been read before; a caller that already took part of the error output
        // gets the remainder.
        result.out = QString::fromUtf8(process->readAllStandardOutput());
        result.err = QString::fromUtf8(process->readAllStandardError());
        process->deleteLater();
        return result;
    }

    // The usual complete command line, waiting for the end. Without a managerId it archives the
    // shop from startServer().
    RunResult archive(const QString& before, const QString& managerId = {})
    {
        return finishArchive(startArchive({QStringLiteral("--data"), m_server->dataDir(), QStringLiteral("--manager"),
                                           managerId.isEmpty() ? m_shop.managerId : managerId,
                                           QStringLiteral("--before"), before}));
    }

    // The record of the current database copy, with its version_token and download_path. Tests
    // compare the whole object before and after a run to show that nothing was published.
    QJsonObject currentCopy()
    {
        return client().get(QStringLiteral("CheckHztData"),
                            {{QStringLiteral("manager_id"), m_shop.managerId}, {QStringLiteral("type"), QStringLiteral("data")}},
                            m_shop.identity()).first();
    }

    QJsonArray archiveList()
    {
        return client().get(QStringLiteral("GetArchiveFilesList"), {{QStringLiteral("manager_id"), m_shop.managerId}},
                            m_shop.identity()).data().toArray();
    }

    // Downloads a stored zip and writes its single database entry to a file.
    QString downloadDatabase(const QString& downloadPath, const QString& entryName)
    {
        // Fetches the path exactly as the API returned it. Each failure here gives an empty path
        // and a warning, so callers check for emptiness before they query the file.
        const Reply reply = client().fetch(downloadPath);
        if (reply.status != 200) {
            qWarning() << "download of" << downloadPath << "answered" << reply.status;
            return {};
        }
        const auto entries = unzip(reply.body);
        if (!entries || entries->size() != 1 || entries->begin()->first != entryName) {
            qWarning() << "unexpected entries in" << downloadPath;
            return {};
        }
        // The prefix is the name of the directory holding the zip. It keeps the versions of the
        // copy apart, which would otherwise all be written to FMDB.db.
        const QString path = m_work.filePath(QFileInfo(downloadPath).dir().dirName() + QLatin1Char('-') + entryName);
        return TestSupport::writeAll(path, entries->begin()->second) ? path : QString();
    }

    // Names in the table that a run with the given cut-off leaves in (or moves out of) the copy.
    static QStringList expectedNames(const QString& table, bool (*moved)(const RecordCase&), bool wantMoved)
    {
        // Walks the cases in the order they were inserted, so the names come out in id order as
        // goodsNames() returns them. Lambdas without captures convert to the function pointer.
        QStringList names;
        for (const RecordCase& record : recordCases()) {
            if (QLatin1String(record.table) == table && moved(record) == wantMoved)
                names << QString::fromUtf8(record.name);
        }
        return names;
    }

    // The rows of the original with these names, dumped like the copies are.
    QStringList originalRows(const QString& table, const QStringList& names)
    {
        QStringList quotedNames;
        for (const QString& name : names)
            quotedNames << sqlText(name);
        // No names means no rows, so the query is skipped; an empty table in a copy is then
        // compared with an empty list.
        if (quotedNames.isEmpty())
            return {};
        return lines(TestSupport::sqlite3(m_original, QStringLiteral(".mode quote\nSELECT * FROM \"%1\" WHERE BG_goodsName IN (%2) "
                                                                     "ORDER BY BG_bg_id;\n")
                                                          .arg(table, quotedNames.join(QLatin1Char(',')))));
    }

    // Name, position, column name, declared type and key part of every record table's columns.
    static QString tableColumns(const QString& database)
    {
        return TestSupport::sqlite3(database, QStringLiteral(
            "SELECT m.name, p.cid, p.name, p.type, p.pk FROM sqlite_master m, pragma_table_info(m.name) p "
            "WHERE m.type = 'table' AND (m.name LIKE 'statisticsStorage%' OR m.name LIKE 'exwarehouse%') "
            "ORDER BY m.name, p.cid;\n"));
    }

    // The literal CREATE TABLE texts, a stricter comparison than tableColumns(). It suits the
    // copy, which keeps its statements; the archive's tables need only have the same columns.
    static QString tableStatements(const QString& database)
    {
        return TestSupport::sqlite3(database, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                                                             "(name LIKE 'statisticsStorage%' OR name LIKE 'exwarehouse%') ORDER BY name;\n"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // Checked once up front, so a missing program is reported here and not as a failed start
        // in each test.
        QVERIFY(QFileInfo(TestServer::executable()).isExecutable());
    }

    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // no server lives on into the next one.
    void cleanup()
    {
        m_client.reset();
        m_server.reset();
    }

    void movesOldRecordsIntoNumberedArchives_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::newRow("rollback journal") << QStringLiteral("delete");
        QTest::newRow("write-ahead log") << QStringLiteral("wal");
    }

    void movesOldRecordsIntoNumberedArchives()
    {
        QFETCH(QString, journalMode);
        QVERIFY(startServer());
        QVERIFY(uploadShopDatabase(journalMode));
        const QJsonObject first = currentCopy();
        QCOMPARE(first.value("version_token").toString(), QStringLiteral("1"));
        // Taken after the upload, so the difference found later is the work of the archive run
        // alone.
        const QStringList before = storedFiles(m_server->dataDir());

        const RunResult march = archive(QStringLiteral("2025-03-01"));
        QVERIFY2(march.exitCode == 0, qPrintable(march.err));
        // The totals follow from the beforeMarch flags: 4 rows in statisticsStorage_1 and 3 in
        // statisticsStorage_2 make 7, and 2 in exwarehouse_1 and 1 in exwarehouse_2 make 3. The
        // upload was version 1, so the reduced copy is version 2.
        QCOMPARE(march.out, QStringLiteral("archived manager=%1 before=2025-03-01 statisticsStorage=7 exwarehouse=3 "
                                           "version=2 archive=fmdb_archive_1.zip\n").arg(m_shop.managerId));
        // The archive ran as a second process on the live data directory; the server must have
        // survived that.
        QVERIFY(m_server->isRunning());

        // The smaller copy is the next version, in a directory of its own.
        const QJsonObject second = currentCopy();
        QCOMPARE(second.value("version_token").toString(), QStringLiteral("2"));
        const QString secondPath = second.value("download_path").toString();
        // A path that does not match leaves the capture empty, so this checks the form of the path
        // as well as the owner.
        QCOMPARE(kCopyPath.match(secondPath).captured(1), m_shop.managerId);
        QVERIFY(secondPath != first.value("download_path").toString());
        // The copy it came from stays for a device still downloading it.
        QCOMPARE(client().fetch(first.value("download_path").toString()).status, 200);

        const QJsonArray archives = archiveList();
        QCOMPARE(archives.size(), 1);
        const QJsonObject archive1 = archives.at(0).toObject();
        QCOMPARE(archive1.value("version_index").toString(), QStringLiteral("1"));
        QCOMPARE(archive1.value("manager_id").toString(), m_shop.managerId);
        const auto match = kArchivePath.match(archive1.value("download_path").toString());
        QVERIFY2(match.hasMatch(), qPrintable(archive1.value("download_path").toString()));
        QCOMPARE(match.captured(1), m_shop.managerId);
        QCOMPARE(match.captured(2), QStringLiteral("fmdb_archive_1.zip"));
        // The time arrives as text; anything that is no number converts to 0 and fails here.
        QVERIFY(archive1.value("upload_time").toString().toLongLong() > 1600000000);

        const QString mainCopy = downloadDatabase(secondPath, QStringLiteral("FMDB.db"));
        const QString archiveCopy = downloadDatabase(archive1.value("download_path").toString(), QStringLiteral("fmdb_archive_1.db"));
        QVERIFY(!mainCopy.isEmpty());
        QVERIFY(!archiveCopy.isEmpty());
        QCOMPARE(TestSupport::sqlite3(mainCopy, QStringLiteral("PRAGMA integrity_check;\n")), QStringLiteral("ok\n"));
        QCOMPARE(TestSupport::sqlite3(archiveCopy, QStringLiteral("PRAGMA integrity_check;\n")), QStringLiteral("ok\n"));
        // The copy goes back to the client in the journal mode the client chose.
        QCOMPARE(TestSupport::sqlite3(mainCopy, QStringLiteral("PRAGMA journal_mode;\n")).trimmed(), journalMode);

        // The archive holds the record tables with the copy's columns, and nothing else;
        // the copy keeps its own statements.
        const QString statements = tableStatements(m_original);
        // Makes sure the name patterns really catch the record tables; if they caught none, the
        // comparisons of columns and statements would compare empty texts.
        QCOMPARE(TestSupport::sqlite3(m_original, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                                                 "(name LIKE 'statisticsStorage%' OR name LIKE 'exwarehouse%');\n")),
                 QStringLiteral("20\n"));
        QCOMPARE(tableColumns(archiveCopy), tableColumns(m_original));
        QVERIFY(!tableColumns(archiveCopy).isEmpty());
        QCOMPARE(tableStatements(mainCopy), statements);
        // sqlite_sequence is exempt because SQLite creates it by itself for tables with
        // AUTOINCREMENT.
        QCOMPARE(TestSupport::sqlite3(archiveCopy, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                                                   "name NOT LIKE 'statisticsStorage%' AND name NOT LIKE 'exwarehouse%' "
                                                                   "AND name <> 'sqlite_sequence';\n")),
                 QStringLiteral("0\n"));
        // sqlite_master lists indexes, views and triggers besides tables, so losing one of those
        // would change the count.
        QCOMPARE(TestSupport::sqlite3(mainCopy, QStringLiteral("SELECT count(*) FROM sqlite_master;\n")),
                 TestSupport::sqlite3(m_original, QStringLiteral("SELECT count(*) FROM sqlite_master;\n")));

        const auto beforeMarch = [](const RecordCase& record) { return record.beforeMarch; };
        for (const QString& table : kRecordTables) {
            const QStringList archived = dump(archiveCopy, table);
            const QStringList kept = dump(mainCopy, table);
            QCOMPARE(goodsNames(archiveCopy, table), expectedNames(table, beforeMarch, true));
            QCOMPARE(goodsNames(mainCopy, table), expectedNames(table, beforeMarch, false));
            // Whole rows, ids included, as they were.
            QCOMPARE(archived, originalRows(table, expectedNames(table, beforeMarch, true)));
            QCOMPARE(kept, originalRows(table, expectedNames(table, beforeMarch, false)));
            // Both parts together must give the original table again: a lost row would shorten the
            // list and a row present in both would lengthen it. Sorting removes the difference in
            // order.
            QStringList together = archived + kept;
            together.sort();
            QStringList original = dump(m_original, table);
            original.sort();
            QCOMPARE(together, original);
        }
        // Other tables are not records and stay whole.
        QCOMPARE(dump(mainCopy, QStringLiteral("storage_1")), dump(m_original, QStringLiteral("storage_1")));
        // Ids are never handed out twice: the copy's sequence still knows the moved rows.
        QCOMPARE(TestSupport::sqlite3(mainCopy, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'statisticsStorage_1';\n")),
                 TestSupport::sqlite3(m_original, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'statisticsStorage_1';\n")));

        // Only the two new stored files appeared; nothing is left in the scratch space.
        QStringList added = storedFiles(m_server->dataDir());
        // Removing the earlier entries one by one leaves what the run added. An earlier file that
        // had disappeared would go unnoticed here, so the old copy is fetched separately above.
        for (const QString& path : before)
            added.removeOne(path);
        QCOMPARE(added.size(), 4);  // two directories, two files
        QVERIFY(added.contains(QLatin1Char('/') + secondPath));
        QVERIFY(added.contains(QLatin1Char('/') + archive1.value("download_path").toString()));

        // A later date takes the next rows into the next archive.
        const RunResult april = archive(QStringLiteral("2025-04-01"));
        QVERIFY2(april.exitCode == 0, qPrintable(april.err));
        // The rows between the dates: the midnight row and the one with the blank booking time
        // from statisticsStorage_1, the mid-March row from statisticsStorage_2, and one from
        // exwarehouse_1. The archive number counts archives, not versions, hence 2 beside version
        // 3.
        QCOMPARE(april.out, QStringLiteral("archived manager=%1 before=2025-04-01 statisticsStorage=3 exwarehouse=1 "
                                           "version=3 archive=fmdb_archive_2.zip\n").arg(m_shop.managerId));
        const QJsonArray both = archiveList();
        QCOMPARE(both.size(), 2);
        // The list is in archive order, and the first archive's record, path and upload time
        // included, is untouched by the second run.
        QCOMPARE(both.at(0).toObject(), archive1);
        QCOMPARE(both.at(1).toObject().value("version_index").toString(), QStringLiteral("2"));
        QCOMPARE(kArchivePath.match(both.at(1).toObject().value("download_path").toString()).captured(2),
                 QStringLiteral("fmdb_archive_2.zip"));
        const QJsonObject third = currentCopy();
        QCOMPARE(third.value("version_token").toString(), QStringLiteral("3"));
        // Version 1 is kept, as the last ten copies are.
        QCOMPARE(client().fetch(first.value("download_path").toString()).status, 200);

        const QString thirdCopy = downloadDatabase(third.value("download_path").toString(), QStringLiteral("FMDB.db"));
        const QString archiveCopy2 = downloadDatabase(both.at(1).toObject().value("download_path").toString(),
                                                      QStringLiteral("fmdb_archive_2.db"));
        QVERIFY(!thirdCopy.isEmpty());
        QVERIFY(!archiveCopy2.isEmpty());
        // Rows older than March have already left the copy, so the second archive must not contain
        // them again; the remaining copy lacks both groups.
        const auto betweenDates = [](const RecordCase& record) { return record.beforeApril && !record.beforeMarch; };
        const auto beforeApril = [](const RecordCase& record) { return record.beforeApril; };
        for (const QString& table : kRecordTables) {
            QCOMPARE(dump(archiveCopy2, table), originalRows(table, expectedNames(table, betweenDates, true)));
            QCOMPARE(dump(thirdCopy, table), originalRows(table, expectedNames(table, beforeApril, false)));
        }
        // The first archive is still served unchanged.
        QCOMPARE(dump(downloadDatabase(archive1.value("download_path").toString(), QStringLiteral("fmdb_archive_1.db")),
                      QStringLiteral("exwarehouse_1")),
                 dump(archiveCopy, QStringLiteral("exwarehouse_1")));
    }

    // A table statement with more behind it (here: attaching a file of the server's
    // directory) is stored as the device sent it, and never run by the archive.
    void storedSqlIsNeverRun()
    {
        QVERIFY(startServer());
        m_original = buildShopDatabase();
        QVERIFY(!m_original.isEmpty());
        // If the appended ATTACH were executed, SQLite would create this file, so its absence
        // after the run is the evidence.
        const QString planted = m_server->dataDir() + QStringLiteral("/planted.db");
        {
            SQLite::Database db(m_original.toStdString(), SQLite::OPEN_READWRITE);
            // SQLite rejects direct updates of sqlite_master unless writable_schema is on for the
            // connection.
            db.exec("PRAGMA writable_schema = ON");
            SQLite::Statement update(db, "UPDATE sqlite_master SET sql = sql || ?1 WHERE name = 'statisticsStorage_1'");
            update.bind(1, QStringLiteral("; ATTACH DATABASE '%1' AS p; CREATE TABLE p.owned(x)").arg(planted).toStdString());
            // exec() returns the number of changed rows; anything but 1 would mean the statement
            // was not altered and the test proved nothing.
            QCOMPARE(update.exec(), 1);
        }
        // SQLite must still accept the altered file, otherwise the run could fail for a damaged
        // database and not exercise the statement at all.
        QCOMPARE(TestSupport::sqlite3(m_original, QStringLiteral("PRAGMA quick_check;\n")), QStringLiteral("ok\n"));
        const QByteArray zip = makeZip({{QStringLiteral("FMDB.db"), TestSupport::readAll(m_original)}});
        QCOMPARE(client().upload(QStringLiteral("data"), m_shop.managerId, zip, m_shop.identity()).code(), 0);

        const RunResult run = archive(QStringLiteral("2025-03-01"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(planted));
        const QString archiveCopy = downloadDatabase(archiveList().at(0).toObject().value("download_path").toString(),
                                                     QStringLiteral("fmdb_archive_1.db"));
        // The archive's table must have come out with the right columns although the stored
        // statement has extra text behind it.
        QCOMPARE(tableColumns(archiveCopy), tableColumns(m_original));
        QCOMPARE(goodsNames(archiveCopy, QStringLiteral("statisticsStorage_1")).isEmpty(), false);
    }

    void nothingOlderChangesNothing()
    {
        QVERIFY(startServer());
        QVERIFY(uploadShopDatabase());
        const QJsonObject copy = currentCopy();
        const QStringList files = storedFiles(m_server->dataDir());

        // The oldest readable time in the cases is 2024.06.30 06:30. Creation times from 2020
        // don't count, because they sit beside booking times that are present but unreadable.
        const RunResult run = archive(QStringLiteral("2024-06-01"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Finding nothing is a success with exit code 0, and the version stays at 1 because no new
        // copy is published.
        QCOMPARE(run.out, QStringLiteral("nothing to archive manager=%1 before=2024-06-01 version=1\n").arg(m_shop.managerId));
        QCOMPARE(currentCopy(), copy);
        QCOMPARE(archiveList().size(), 0);
        QCOMPARE(storedFiles(m_server->dataDir()), files);
    }

    // Exit code 2 with the usage text stands for a command line that is incomplete or malformed,
    // exit code 1 for one that is well formed but can't be carried out, including a date that is
    // no calendar date.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");  // after "archive"; <dir>, <id> and <other> are filled in
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList base {"--data", "<dir>", "--manager", "<id>"};
        QTest::newRow("unknown manager") << QStringList {"--data", "<dir>", "--manager", "999999", "--before", "2025-03-01"}
                                         << 1 << "no manager with id 999999";
        QTest::newRow("manager without a copy") << QStringList {"--data", "<dir>", "--manager", "<other>", "--before", "2025-03-01"}
                                                << 1 << "has no uploaded database";
        QTest::newRow("30 February") << base + QStringList {"--before", "2025-02-30"} << 1 << "--before needs a calendar date";
        QTest::newRow("single-digit month") << base + QStringList {"--before", "2025-3-01"} << 1 << "--before needs a calendar date";
        QTest::newRow("dots") << base + QStringList {"--before", "2025.03.01"} << 1 << "--before needs a calendar date";
        QTest::newRow("with a time") << base + QStringList {"--before", "2025-03-01 00:00"} << 1 << "--before needs a calendar date";
        QTest::newRow("words") << base + QStringList {"--before", "yesterday"} << 1 << "--before needs a calendar date";
        // Refused without creating the directory; refusals() checks at its end that the path still
        // does not exist.
        QTest::newRow("not a data directory") << QStringList {"--data", "<dir>/nowhere", "--manager", "<id>", "--before", "2025-03-01"}
                                              << 1 << "holds no server database";
        QTest::newRow("no date") << base << 2 << "usage: stockmere-server";
        QTest::newRow("no directory") << QStringList {"--manager", "<id>", "--before", "2025-03-01"} << 2 << "usage: stockmere-server";
        QTest::newRow("no manager") << QStringList {"--data", "<dir>", "--before", "2025-03-01"} << 2 << "usage: stockmere-server";
        // An existing account, but given by its name: the option takes the numeric id, so this
        // counts as a malformed command line and not as an unknown manager.
        QTest::newRow("manager by name") << QStringList {"--data", "<dir>", "--manager", "archiveshop", "--before", "2025-03-01"}
                                         << 2 << "usage: stockmere-server";
        QTest::newRow("value missing") << base + QStringList {"--before"} << 2 << "usage: stockmere-server";
        QTest::newRow("unknown option") << base + QStringList {"--before", "2025-03-01", "--force", "1"} << 2
                                        << "usage: stockmere-server";
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QVERIFY(startServer());
        // A second manager that exists but never uploads, to tell "has no uploaded database" apart
        // from an unknown id.
        const Account other = registerAccount(client(), QStringLiteral("emptyshop"));
        QVERIFY(!other.managerId.isEmpty());
        QVERIFY(uploadShopDatabase());
        const QJsonObject copy = currentCopy();
        const QStringList files = storedFiles(m_server->dataDir());

        // Replaces the placeholder inside longer strings too, so "<dir>/nowhere" becomes a path
        // below the data directory. The ids and the directory are known only once the server is
        // up, which is why the data rows can't contain them.
        args.replaceInStrings(QStringLiteral("<dir>"), m_server->dataDir());
        args.replaceInStrings(QStringLiteral("<id>"), m_shop.managerId);
        args.replaceInStrings(QStringLiteral("<other>"), other.managerId);
        const RunResult run = finishArchive(startArchive(args));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Standard output carries the result line of a completed run only, so a script reading it
        // gets nothing from a refusal.
        QCOMPARE(run.out, QString());

        QCOMPARE(currentCopy(), copy);
        QCOMPARE(archiveList().size(), 0);
        QCOMPARE(storedFiles(m_server->dataDir()), files);
        QVERIFY(!QFileInfo::exists(m_server->dataDir() + QStringLiteral("/nowhere")));
    }

    // An upload that lands between reading the copy and publishing wins; the
    // archive run gives up and leaves no trace.
    void uploadMeanwhileAbortsTheRun()
    {
        QVERIFY(startServer());
        QVERIFY(uploadShopDatabase());
        const QStringList filesBefore = storedFiles(m_server->dataDir());

        // Holding the write lock keeps the run from publishing until the upload is in.
        auto lock = std::make_unique<SQLite::Database>((m_server->dataDir() + QStringLiteral("/server.db")).toStdString(),
                                                       SQLite::OPEN_READWRITE);
        // IMMEDIATE takes the write lock at once and not at the first write. Other connections can
        // still read, so the run gets as far as reading the copy's version and then has to wait.
        lock->exec("BEGIN IMMEDIATE");
        QProcess* run = startArchive({QStringLiteral("--data"), m_server->dataDir(), QStringLiteral("--manager"),
                                      m_shop.managerId, QStringLiteral("--before"), QStringLiteral("2025-03-01")});
        QVERIFY(run->waitForStarted(30000));
        // The progress line comes once the copy's version has been read.
        QByteArray progress;
        // waitForReadyRead() watches the current read channel, which is standard output by
        // default; without this the wait would not react to the progress line.
        run->setReadChannel(QProcess::StandardError);
        // Also ends when the process exits early; the check below then fails and shows what it had
        // printed.
        while (!progress.contains('\n') && run->state() == QProcess::Running) {
            run->waitForReadyRead(1000);
            progress += run->readAllStandardError();
        }
        QVERIFY2(progress.contains("from data version 1"), progress.constData());
        // Paused, it cannot take the lock before the upload does.
        QCOMPARE(::kill(static_cast<pid_t>(run->processId()), SIGSTOP), 0);
        // The upload needs the write lock as well, so it is released now, and only after the
        // process was stopped. In the other order the run could publish first and the upload would
        // no longer land in between.
        lock->exec("ROLLBACK");
        lock.reset();

        const QByteArray newer = makeZip({{QStringLiteral("FMDB.db"), TestSupport::readAll(m_original)}});
        const Reply uploaded = client().upload(QStringLiteral("data"), m_shop.managerId, newer, m_shop.identity());
        // Sent before the upload's result is checked, because a failed check returns at once and
        // would leave the process stopped.
        QCOMPARE(::kill(static_cast<pid_t>(run->processId()), SIGCONT), 0);
        QCOMPARE(uploaded.code(), 0);
        const QJsonObject record = uploaded.data().toObject();
        QCOMPARE(record.value("version_token").toString(), QStringLiteral("2"));

        const RunResult result = finishArchive(run);
        QCOMPARE(result.exitCode, 1);
        // The run started from version 1 but finds version 2 when it wants to publish. Publishing
        // its reduced copy would discard the upload, so it ends with exit code 1.
        QVERIFY2(result.err.contains(QStringLiteral("changed while archiving")), qPrintable(result.err));
        QCOMPARE(result.out, QString());

        QCOMPARE(currentCopy(), record);
        QCOMPARE(archiveList().size(), 0);
        QStringList expected = filesBefore;
        const QString path = record.value("download_path").toString();
        // The upload accounts for two new entries, the file and the directory around it; section()
        // with 0 and -2 drops the last path component, turning a/b/c.zip into a/b.
        expected << QLatin1Char('/') + path << QLatin1Char('/') + path.section(QLatin1Char('/'), 0, -2);
        expected.sort();
        QCOMPARE(storedFiles(m_server->dataDir()), expected);

        // Run again, it archives from the new copy.
        const RunResult again = archive(QStringLiteral("2025-03-01"));
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        // The aborted run used up neither a version nor an archive number: after version 2 comes
        // 3, and the archive is still the first.
        QVERIFY(again.out.endsWith(QStringLiteral(" version=3 archive=fmdb_archive_1.zip\n")));
    }
};

// Starts a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestServerArchive)
#include "tst_server_archive.moc"
