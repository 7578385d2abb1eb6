// Files against the real server: shop database and icon uploads, downloads,
// path tricks, oversized and malformed requests, the test routes, the static
// pages, the command line and TLS.

#include "server/server_test_client.h"
#include "server/server_zip.h"
#include "support/test_support.h"

#include <SQLiteCpp/Database.h>
#include <zip.h>

#include <QDir>
#include <QProcess>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslError>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

// A real SQLite database file of several pages, with `extra` statements run after the table.
QByteArray makeDatabase(int rows = 200, const char* extra = nullptr)
{
    // The directory and the file in it disappear when this function returns, so the bytes are read
    // out first and the caller gets only those.
    QTemporaryDir dir;
    // The name on disk is incidental. What a test uploads is named by the entry it passes to
    // makeZip.
    const QString path = dir.filePath(QStringLiteral("FMDB.db"));
    {
        // The inner block closes the connection before the file is read below, so the bytes come
        // from a database nobody still has open.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE goods (id INTEGER PRIMARY KEY, name TEXT, note TEXT)");
        db.exec("CREATE INDEX goods_name ON goods(name)");
        // Runs while goods is still empty, so the inserts below also maintain any index that extra
        // adds to it. SQLite's exec takes several statements separated by semicolons, which the
        // row with an extra table and index relies on.
        if (extra)
            db.exec(extra);
        // Each row carries a 100-character note, so 200 rows come to over 20 KB, several times
        // SQLite's default 4096-byte page. Different row counts give different bytes, which lets
        // the version tests tell one upload from another.
        for (int i = 0; i < rows; ++i)
            db.exec("INSERT INTO goods (name, note) VALUES ('item" + std::to_string(i) + "', '" + std::string(100, 'n') + "')");
    }
    return TestSupport::readAll(path);
}

// Valid header, damaged pages behind it.
QByteArray makeDamagedDatabase()
{
    // The default 200 rows matter here: a database that fitted in the first 4096 bytes would come
    // back undamaged.
    QByteArray bytes = makeDatabase();
    // With SQLite's default page size of 4096 bytes, page 1 holds the file header and the schema
    // and stays intact. A check that reads only the start of the file would accept the result;
    // only reading the later pages shows the damage.
    for (qsizetype i = 4096; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0x5A);
    return bytes;
}

// Capture 1 is the manager id, capture 2 the 32-digit hex directory and capture 3 the file name.
// The path is relative to both the data directory and the server's root URL, and the tests use it
// both ways.
const QRegularExpression kDirectory(QStringLiteral("^hzt_db_files/team_management/(\\d+)/([0-9a-f]{32})/(\\w+\\.zip)$"));

} // namespace

Q_DECLARE_METATYPE(Entries)

class TestServerFiles : public QObject {
    Q_OBJECT

private:
    // Declared before m_client, which is built on it, so that destruction in reverse order drops
    // the client first.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ServerTestClient> m_client;
    // The account registered by the latest startServer call. Its id and token mean nothing to a
    // server on another data directory.
    Account m_shop;

    // Valid only after startServer has returned true; before that m_client is null. Tests that
    // start a server by hand create their own client instead.
    ServerTestClient& client() { return *m_client; }

    // Starts a server with the extra arguments, connects a client and registers the shop that the
    // tests act as. It can be called again within a test, which replaces the server, the client
    // and m_shop. False means that the server did not start or the registration gave no token, so
    // callers wrap it in QVERIFY.
    bool startServer(const QStringList& args = {})
    {
        // The old client refers to the old server, so it goes before that server is replaced.
        m_client.reset();
        m_server = std::make_unique<TestServer>();
        if (!m_server->start(args))
            return false;
        m_client = std::make_unique<ServerTestClient>(*m_server);
        m_shop = registerAccount(client(), QStringLiteral("fileshop"));
        return !m_shop.token.isEmpty();
    }

    // Asks the running server which upload of the given type is current for m_shop. The data array
    // is empty before the first accepted upload and holds one record afterwards, so the tests use
    // its size to see whether an upload counted.
    Reply current(const QString& type, const Identity& who)
    {
        return client().get(QStringLiteral("CheckHztData"),
                            {{QStringLiteral("manager_id"), m_shop.managerId}, {QStringLiteral("type"), type}}, who);
    }

private slots:
    // Qt Test runs this after each test function and each data row, also when a QVERIFY returned
    // early, so no server or account leaks into the next case.
    void cleanup()
    {
        m_client.reset();
        m_server.reset();
    }

    // Uploads three databases with two copies kept and checks each reply against what the server
    // then reports and serves. After version 3, versions 2 and 3 can still be fetched and version
    // 1 is gone.
    void databaseUploadsBecomeVersions()
    {
        QVERIFY(startServer({QStringLiteral("--keep-copies"), QStringLiteral("2")}));
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).data().toArray().size(), 0);

        QList<QJsonObject> records;
        QList<QByteArray> zips;
        for (int version = 1; version <= 3; ++version) {
            // 10, 20 and 30 rows make three different archives, so comparing a fetched body with
            // zips shows which version was served.
            zips << makeZip({{QStringLiteral("FMDB.db"), makeDatabase(version * 10)}});
            const Reply uploaded = client().upload(QStringLiteral("data"), m_shop.managerId, zips.last(), m_shop.identity());
            QCOMPARE(uploaded.code(), 0);
            QCOMPARE(uploaded.message(), QStringLiteral("上传成功"));
            const QJsonObject record = uploaded.data().toObject();
            // The version number travels as a string and counts up by one for each accepted
            // upload, starting at 1.
            QCOMPARE(record.value("version_token").toString(), QString::number(version));
            QCOMPARE(record.value("manager_id").toString(), m_shop.managerId);
            const auto match = kDirectory.match(record.value("download_path").toString());
            QVERIFY2(match.hasMatch(), qPrintable(record.value("download_path").toString()));
            QCOMPARE(match.captured(1), m_shop.managerId);
            QCOMPARE(match.captured(3), QStringLiteral("FMDB.zip"));
            // The time is a string too. toLongLong gives 0 for text that is no number, so a
            // malformed value fails here as well.
            QVERIFY(record.value("upload_time").toString().toLongLong() > 1600000000);

            // The upload reply and a later query must describe the upload identically, since a
            // device may learn of it either way. One record, not a growing list, is reported
            // however many versions exist.
            const Reply check = current(QStringLiteral("data"), m_shop.identity());
            QCOMPARE(check.data().toArray().size(), 1);
            QCOMPARE(check.first(), record);
            QCOMPARE(client().fetch(record.value("download_path").toString()).body, zips.last());
            records << record;
        }
        // Shop and file name are the same for all three, so three distinct paths mean that the hex
        // directory changes with every upload and no new copy overwrites an old one.
        QCOMPARE(QSet<QString>({records[0].value("download_path").toString(), records[1].value("download_path").toString(),
                                records[2].value("download_path").toString()}).size(), 3);

        // The previous copy stays for a device still fetching it; older ones go.
        QCOMPARE(client().fetch(records[1].value("download_path").toString()).body, zips[1]);
        // The 404 alone could come from a lookup that no longer knows the path; the check on disk
        // below shows that the file itself was deleted.
        QCOMPARE(client().fetch(records[0].value("download_path").toString()).status, 404);
        QVERIFY(!QFileInfo::exists(m_server->dataDir() + QLatin1Char('/') + records[0].value("download_path").toString()));
        // Icons are versioned on their own.
        QCOMPARE(current(QStringLiteral("icon"), m_shop.identity()).data().toArray().size(), 0);
    }

    // Checks the versions and restore commands, run as separate processes on the data directory of
    // a server that keeps running. Five uploads with three copies kept leave versions 3, 4 and 5.
    void keptCopiesCanBeListedAndRestored()
    {
        QVERIFY(startServer({QStringLiteral("--keep-copies"), QStringLiteral("3")}));
        QList<QJsonObject> records;
        QList<QByteArray> zips;
        for (int version = 1; version <= 5; ++version) {
            zips << makeZip({{QStringLiteral("FMDB.db"), makeDatabase(version * 5)}});
            const Reply uploaded = client().upload(QStringLiteral("data"), m_shop.managerId, zips.last(), m_shop.identity());
            QCOMPARE(uploaded.code(), 0);
            records << uploaded.data().toObject();
        }
        // The last three stay; older ones are deleted from disk.
        QCOMPARE(client().fetch(records[1].value("download_path").toString()).status, 404);
        QCOMPARE(client().fetch(records[2].value("download_path").toString()).body, zips[2]);

        // Runs the server executable as a one-off command for this shop and returns its exit code
        // and standard output. The server in m_server is not stopped for it, so both processes
        // work on the same data directory.
        const auto run = [&](const QStringList& args) {
            QProcess process;
            process.start(TestServer::executable(), args + QStringList {QStringLiteral("--data"), m_server->dataDir(),
                                                                        QStringLiteral("--manager"), m_shop.managerId});
            process.waitForFinished(60000);
            return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()));
        };
        const auto [listed, listing] = run({QStringLiteral("versions")});
        QCOMPARE(listed, 0);
        // One line per kept version, newest first: each begins with its number and a space, and
        // only the newest ends in "current".
        const QStringList lines = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("5 ")) && lines[0].endsWith(QStringLiteral(" current")), qPrintable(listing));
        QVERIFY(lines[1].startsWith(QStringLiteral("4 ")) && !lines[1].endsWith(QStringLiteral(" current")));
        QVERIFY(lines[2].startsWith(QStringLiteral("3 ")));

        // Restoring does not turn the number back. The contents of version 3 become a new version
        // 6, so a device holding version 5 sees a higher number and knows that it has to fetch.
        const auto [restored, said] = run({QStringLiteral("restore"), QStringLiteral("--version"), QStringLiteral("3"),
                                          QStringLiteral("--keep-copies"), QStringLiteral("3")});
        QCOMPARE(restored, 0);
        QCOMPARE(said, QStringLiteral("restored manager=%1 version=3 as version=6\n").arg(m_shop.managerId));
        // Asked over HTTP from the server that was running all along, so it must notice a change
        // made by another process without a restart.
        const QJsonObject now = current(QStringLiteral("data"), m_shop.identity()).first();
        QCOMPARE(now.value("version_token").toString(), QStringLiteral("6"));
        // The restored copy gets a path of its own although its bytes equal version 3; the checks
        // together show new path, old contents.
        QVERIFY(now.value("download_path").toString() != records[2].value("download_path").toString());
        QCOMPARE(client().fetch(now.value("download_path").toString()).body, zips[2]);
        // A version no longer kept cannot come back.
        QCOMPARE(run({QStringLiteral("restore"), QStringLiteral("--version"), QStringLiteral("1")}).first, 1);
    }

    // An upload made with a clerk's token counts for the manager's shop: the manager, asking with
    // their own token, sees it as version 1.
    void clerksUploadForTheirShop()
    {
        QVERIFY(startServer());
        const Reply clerk = client().get(QStringLiteral("CreateClerk"),
                                         {{QStringLiteral("manager_id"), m_shop.managerId},
                                          {QStringLiteral("userName"), QStringLiteral("同步员")}},
                                         m_shop.identity());
        // The token comes from the reply that created the clerk, so no separate login is needed
        // before the upload.
        const Identity clerkIdentity {clerk.first().value("user_token").toString(), true};
        const QByteArray zip = makeZip({{QStringLiteral("FMDB.db"), makeDatabase()}});
        const Reply uploaded = client().upload(QStringLiteral("data"), m_shop.managerId, zip, clerkIdentity);
        QCOMPARE(uploaded.code(), 0);
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).first().value("version_token").toString(),
                 QStringLiteral("1"));
    }

    // An icon pack needs no particular entry names, and is stored under a fixed file name and
    // numbered apart from the database. What is served back must equal the uploaded bytes, so the
    // pack is not repacked on the way.
    void iconUploadsAcceptAnyZip()
    {
        QVERIFY(startServer());
        const QByteArray zip = makeZip({{QStringLiteral("icons/1.png"), QByteArray(3000, 'p')},
                                        {QStringLiteral("icons/2.png"), QByteArray(10, 'q')}});
        const Reply uploaded = client().upload(QStringLiteral("icon"), m_shop.managerId, zip, m_shop.identity());
        QCOMPARE(uploaded.code(), 0);
        const QJsonObject record = uploaded.data().toObject();
        QCOMPARE(record.value("version_token").toString(), QStringLiteral("1"));
        QCOMPARE(kDirectory.match(record.value("download_path").toString()).captured(3), QStringLiteral("HZTImage.zip"));
        QCOMPARE(current(QStringLiteral("icon"), m_shop.identity()).first(), record);
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).data().toArray().size(), 0);
        QCOMPARE(client().fetch(record.value("download_path").toString()).body, zip);

        // The text begins with PK as a real zip does, so a check of the first two letters alone
        // would let it pass.
        const Reply refused = client().upload(QStringLiteral("icon"), m_shop.managerId, QByteArray("PK but not really"),
                                              m_shop.identity());
        QCOMPARE(refused.message(), QStringLiteral("上传的文件不是有效的压缩包"));
        // A refused upload leaves the earlier pack current, with its version number and path
        // unchanged.
        QCOMPARE(current(QStringLiteral("icon"), m_shop.identity()).first(), record);
    }

    // Each row is one upload body and the message expected for it. The rows go from the archive's
    // layout to the state of the database file and then to its schema, with a different message
    // for each kind of fault.
    void databaseArchiveContents_data()
    {
        QTest::addColumn<QByteArray>("upload");
        QTest::addColumn<QString>("message");   // "" when accepted
        // Built once and shared, so the rows that use it differ only in how it is packed.
        const QByteArray database = makeDatabase();
        const QString noDatabase = QStringLiteral("压缩包中没有数据库文件");
        const QString damaged = QStringLiteral("上传的数据库文件已损坏");
        QTest::newRow("FMDB.db") << makeZip({{"FMDB.db", database}}) << QString();
        // Exactly one root FMDB.db: anything else would be stored and served unchecked.
        QTest::newRow("FMDB.db beside other files") << makeZip({{"notes.txt", "x"}, {"FMDB.db", database}, {"old.db", "x"}})
                                                    << noDatabase;
        QTest::newRow("FMDB.db in a folder") << makeZip({{"data/FMDB.db", database}}) << noDatabase;
        // The root entry alone would be accepted; it is the second file of that name in a folder
        // that makes the archive refused.
        QTest::newRow("two FMDB.db") << makeZip({{"FMDB.db", database}, {"x/FMDB.db", database}}) << noDatabase;
        QTest::newRow("one other .db") << makeZip({{"shop.db", database}}) << noDatabase;
        QTest::newRow("two other .db") << makeZip({{"a.db", database}, {"b.db", database}}) << noDatabase;
        QTest::newRow("no database") << makeZip({{"readme.txt", "hello"}}) << noDatabase;
        // libzip writes no file for an archive without entries: the end record alone.
        QTest::newRow("empty zip") << QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0') << noDatabase;
        QTest::newRow("text named FMDB.db") << makeZip({{"FMDB.db", "just some text, not a database"}}) << damaged;
        // SQLite itself opens a file of zero bytes as a valid empty database, so this case needs a
        // refusal of its own.
        QTest::newRow("empty FMDB.db") << makeZip({{"FMDB.db", QByteArray()}}) << damaged;
        // The header and schema of this file are readable, so the row passes only if the server
        // examines the pages behind them.
        QTest::newRow("damaged pages") << makeZip({{"FMDB.db", makeDamagedDatabase()}}) << damaged;
        // The database itself is sound but sent without an archive around it, so the message must
        // be about the zip and not about the database.
        QTest::newRow("not a zip") << database << QStringLiteral("上传的文件不是有效的压缩包");
        // A zip's end record takes 22 bytes when it has no comment. Cutting 30 removes it and a
        // piece of the directory before it, so the archive can no longer be opened although the
        // packed data is still there.
        QByteArray truncated = makeZip({{"FMDB.db", database}});
        truncated.chop(30);
        QTest::newRow("truncated zip") << truncated << QStringLiteral("上传的文件不是有效的压缩包");
        QTest::newRow("empty upload") << QByteArray() << QStringLiteral("上传文件为空");
        // Anything in the schema that runs code when the copy is opened or changed.
        const QString badSchema = QStringLiteral("数据库中含有不允许的结构");
        // Made of otherwise valid SQL, so the file is a healthy database and only a look at its
        // schema can refuse it. The same goes for the rows that follow.
        QTest::newRow("trigger") << makeZip({{"FMDB.db", makeDatabase(10, "CREATE TRIGGER t AFTER DELETE ON goods BEGIN "
                                                                          "INSERT INTO goods(name) VALUES ('x'); END")}})
                                 << badSchema;
        QTest::newRow("view") << makeZip({{"FMDB.db", makeDatabase(10, "CREATE VIEW v AS SELECT * FROM goods")}}) << badSchema;
        // Needs an SQLite built with FTS4 on the test's side; without it makeDatabase throws
        // before anything is uploaded.
        QTest::newRow("virtual table") << makeZip({{"FMDB.db", makeDatabase(10, "CREATE VIRTUAL TABLE f USING fts4(x)")}})
                                       << badSchema;
        // An index on lower(name) makes SQLite evaluate the function whenever a row is written,
        // unlike the plain index on name that every test database has.
        QTest::newRow("expression index") << makeZip({{"FMDB.db", makeDatabase(10, "CREATE INDEX e ON goods(lower(name))")}})
                                          << badSchema;
        // The WHERE clause is an expression evaluated on each change of the table, so a partial
        // index is refused even though its column is a plain one.
        QTest::newRow("partial index") << makeZip({{"FMDB.db", makeDatabase(10, "CREATE INDEX p ON goods(name) WHERE id > 1")}})
                                       << badSchema;
        QTest::newRow("generated column")
            << makeZip({{"FMDB.db", makeDatabase(10, "CREATE TABLE g (a TEXT, b TEXT AS (upper(a)))")}}) << badSchema;
        // The counterpart to the refusals: further tables and indexes are fine, even a unique one,
        // as long as they hold only plain columns. A rule that allowed nothing but goods would
        // fail here.
        QTest::newRow("plain extra table and index")
            << makeZip({{"FMDB.db", makeDatabase(10, "CREATE TABLE extra (a TEXT); CREATE UNIQUE INDEX u ON extra(a)")}})
            << QString();
    }

    // Uploads the row's body to a fresh server and checks both the reply and the state afterwards,
    // so a refusal that still stored the file would be noticed. The HTTP status is 200 either way;
    // the outcome is in the envelope code.
    void databaseArchiveContents()
    {
        QFETCH(QByteArray, upload);
        QFETCH(QString, message);
        QVERIFY(startServer());
        const Reply reply = client().upload(QStringLiteral("data"), m_shop.managerId, upload, m_shop.identity());
        QCOMPARE(reply.status, 200);
        if (message.isEmpty()) {
            QCOMPARE(reply.code(), 0);
            QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).data().toArray().size(), 1);
        } else {
            QCOMPARE(reply.code(), 1);
            QCOMPARE(reply.message(), message);
            QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).data().toArray().size(), 0);
        }
        // Nothing of a refused upload stays behind.
        QCOMPARE(QDir(m_server->dataDir() + QStringLiteral("/tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // An upload may name the version it was based on, and is refused with code 6 when that is not
    // the current one. This keeps a device with old data from overwriting a newer upload. The same
    // archive is sent each time, so only base_version decides.
    void staleBaseVersionIsRefused()
    {
        QVERIFY(startServer());
        const QByteArray zip = makeZip({{QStringLiteral("FMDB.db"), makeDatabase()}});
        // Sends the same zip with the given base_version, so each line below reads as a step of
        // the sequence.
        const auto upload = [&](const QString& base) {
            return client().uploadWithFields(m_shop.managerId, zip, m_shop.identity(),
                                             {{QStringLiteral("base_version"), base}});
        };
        QCOMPARE(upload(QStringLiteral("1")).code(), 6);  // nothing uploaded yet: the current version is 0
        // Base 0 matches the empty shop and creates version 1; the next call, based on 1, creates
        // version 2.
        QCOMPARE(upload(QStringLiteral("0")).code(), 0);
        QCOMPARE(upload(QStringLiteral("1")).code(), 0);
        // The same base that was accepted a moment ago is stale now, because that upload moved the
        // current version on to 2.
        const Reply stale = upload(QStringLiteral("1"));
        QCOMPARE(stale.code(), 6);
        QCOMPARE(stale.message(), QStringLiteral("团队数据已被其它设备更新，请先同步"));
        // A base that is no number is a bad parameter, code 1, and not a conflict, code 6; syncing
        // first would not help the sender.
        QCOMPARE(upload(QStringLiteral("x")).code(), 1);
        // Still 2: neither the stale upload nor the malformed one used up a version number.
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).first().value("version_token").toString(),
                 QStringLiteral("2"));
        // Without the field, an upload replaces whatever is current, as other editions expect.
        QCOMPARE(client().upload(QStringLiteral("data"), m_shop.managerId, zip, m_shop.identity()).code(), 0);
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).first().value("version_token").toString(),
                 QStringLiteral("3"));
    }

    // Each row spoils one part of an otherwise valid upload, so the expected code points to that
    // part: -2 for the token, 3 for someone else's shop, 1 for a missing or invalid field.
    void uploadRefusals_data()
    {
        QTest::addColumn<QString>("who");        // "manager", "other", "none"
        QTest::addColumn<QString>("type");       // null: field left out
        QTest::addColumn<QString>("managerId");  // "<own>", "<other>" or literal; null: left out
        QTest::addColumn<QString>("fileField");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString file = QStringLiteral("upFile[]");
        QTest::newRow("no token") << "none" << "data" << "<own>" << file << -2 << QStringLiteral("access token expire!");
        QTest::newRow("another shop's token") << "other" << "data" << "<own>" << file << 3 << QStringLiteral("无权访问该店铺数据");
        // A null QString leaves the field out of the form, which must be reported as missing; the
        // next row sends a wrong value, which is reported as invalid.
        QTest::newRow("no type") << "manager" << QString() << "<own>" << file << 1 << QStringLiteral("缺少参数: type");
        QTest::newRow("unknown type") << "manager" << "photos" << "<own>" << file << 1 << QStringLiteral("参数无效: type");
        QTest::newRow("no manager_id") << "manager" << "data" << QString() << file << 1 << QStringLiteral("缺少参数: manager_id");
        QTest::newRow("text manager_id") << "manager" << "data" << "shop" << file << 1 << QStringLiteral("参数无效: manager_id");
        QTest::newRow("no file part") << "manager" << "data" << "<own>" << QString() << 1 << QStringLiteral("缺少参数: upFile[]");
    }

    // Sends a sound archive in every row, so the contents can never be the reason for the refusal.
    void uploadRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, type);
        QFETCH(QString, managerId);
        QFETCH(QString, fileField);
        QFETCH(int, code);
        QFETCH(QString, message);
        QVERIFY(startServer());
        // Registered on the same server, so its token is valid there and only the choice of shop
        // is wrong.
        const Account other = registerAccount(client(), QStringLiteral("othershop"));
        // The real id is known only once the server runs, so the rows carry a placeholder. Null
        // must stay null, since it means that the field is left out.
        if (!managerId.isNull())
            managerId.replace(QStringLiteral("<own>"), m_shop.managerId);
        const Identity identity = who == QStringLiteral("manager") ? m_shop.identity()
            : who == QStringLiteral("other")                       ? other.identity()
                                                                   : Identity {};
        const Reply reply = client().upload(type, managerId, makeZip({{"FMDB.db", makeDatabase()}}), identity, fileField);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.code(), code);
        QCOMPARE(reply.message(), message);
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).data().toArray().size(), 0);
        // On a fresh server this directory does not exist until an upload is stored, so its
        // absence shows that a refused upload never got as far as the storage tree.
        QCOMPARE(QDir(m_server->dataDir() + QStringLiteral("/hzt_db_files")).exists(), false);
    }

    // An upload over --max-upload-bytes is refused in an ordinary envelope, and the server goes on
    // accepting smaller ones.
    void oversizedUploadIsRefused()
    {
        QVERIFY(startServer({QStringLiteral("--max-upload-bytes"), QStringLiteral("4096")}));
        // Random bytes: a zip cannot make them smaller than the limit. Small enough
        // (under 64 KiB) that the server reads and drops the body, so the refusal
        // arrives as an answer rather than a closed connection.
        QByteArray noise(16 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same bytes in every run, so the size of the zip does not vary.
        QRandomGenerator generator(42);
        // fillRange counts 32-bit words, not bytes: 16384 / 4 = 4096 words fill the array exactly.
        generator.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        const Reply refused = client().upload(QStringLiteral("icon"), m_shop.managerId, makeZip({{"big.bin", noise}}),
                                              m_shop.identity());
        QCOMPARE(refused.status, 200);
        QCOMPARE(refused.code(), 1);
        QCOMPARE(refused.message(), QStringLiteral("上传文件过大"));
        QCOMPARE(current(QStringLiteral("icon"), m_shop.identity()).data().toArray().size(), 0);

        // The server is still there, and a small upload fits under the limit.
        const QByteArray small = makeZip({{"FMDB.db", makeDatabase(2)}});
        // Checks the test's own assumption. The limit is 4096, so a zip under 2048 leaves ample
        // room for the form fields and boundaries around it.
        QVERIFY(small.size() < 2048);
        // Unpacked, this database exceeds 4096 bytes: with default pages the schema, the table and
        // the index take one page each, 12288 bytes together. It is accepted because the upload
        // itself is small.
        QCOMPARE(client().upload(QStringLiteral("data"), m_shop.managerId, small, m_shop.identity()).code(), 0);
    }

    // The rows concern packs whose upload is small but whose contents are not: one entry too big,
    // too much in total, or too many entries.
    void iconPacksAreBounded_data()
    {
        QTest::addColumn<QByteArray>("upload");
        QTest::addColumn<QString>("message");   // "" when accepted
        QTest::addColumn<QString>("maxUpload");
        // With --max-upload-bytes 8192 an entry may unpack to that, the pack to four times it.
        const QString small = QStringLiteral("8192");
        // Each entry of 8000 is under 8192, and the 16000 together are under 4 * 8192 = 32768. The
        // sum may exceed the upload limit itself.
        QTest::newRow("small pictures") << makeZip({{"a.png", QByteArray(8000, 'a')}, {"b.png", QByteArray(8000, 'b')}})
                                        << QString() << small;
        // 8193 is one byte past the limit for an entry. Zeros compress to almost nothing, so the
        // upload is far below the limit and only the unpacked size can cause the refusal.
        QTest::newRow("one entry past the limit") << makeZip({{"bomb.png", QByteArray(8193, '\0')}})
                                                  << QStringLiteral("上传文件过大") << small;
        Entries many;
        // Five entries of 8000 make 40000, past the total of 32768, while each one alone is within
        // 8192.
        for (int i = 0; i < 5; ++i)
            many.append({QStringLiteral("%1.png").arg(i), QByteArray(8000, 'z')});
        QTest::newRow("all entries past the total") << makeZip(many) << QStringLiteral("上传文件过大") << small;
        Entries crowd;
        // The loop includes 10000 itself, so there are 10001 entries. They are empty, so no size
        // limit on the contents can be reached before the count matters.
        for (int i = 0; i <= 10000; ++i)
            crowd.append({QStringLiteral("i%1").arg(i), QByteArray()});
        // Each entry costs a zip at least 76 bytes of headers, so this archive is over 760 KB.
        // Under the small limit it would be refused for its size, hence the larger one.
        QTest::newRow("too many entries") << makeZip(crowd) << QStringLiteral("压缩包中的文件过多")
                                          << QStringLiteral("4000000");
    }

    void iconPacksAreBounded()
    {
        QFETCH(QByteArray, upload);
        QFETCH(QString, message);
        QFETCH(QString, maxUpload);
        // An empty body has a refusal of its own, so a failure to build the archive should show up
        // here and not as a wrong message below.
        QVERIFY(!upload.isEmpty());
        QVERIFY(startServer({QStringLiteral("--max-upload-bytes"), maxUpload}));
        const Reply reply = client().upload(QStringLiteral("icon"), m_shop.managerId, upload, m_shop.identity());
        QCOMPARE(reply.message(), message.isEmpty() ? QStringLiteral("上传成功") : message);
        QCOMPARE(current(QStringLiteral("icon"), m_shop.identity()).data().toArray().size(), message.isEmpty() ? 1 : 0);
    }

    // The rows combine two kinds of address, uploads and plain actions, with the ways a head can
    // announce an unwelcome body: no valid token, too long, chunked or compressed. Everything
    // needed for the refusal is in the head.
    void hostileBodiesAreRefusedUnread_data()
    {
        // Head lines after the request line; <token> is the shop's token. The body is offered
        // in full but the server must answer from the head and end the connection.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status");   // HTTP status
        QTest::addColumn<int>("code");     // envelope code; 0: not an envelope
        QTest::addColumn<QString>("message");
        const QByteArray upload = "POST /php/UploadFilesHztData HTTP/1.1\r\nHost: x\r\n"
                                  "Content-Type: multipart/form-data; boundary=b0undary\r\n";
        const QByteArray action = "POST /php/CheckDeviceAccount HTTP/1.1\r\nHost: x\r\n";
        // The announced length is past the limit too, yet the expected message is about the token.
        // The token is therefore judged first, and a stranger learns nothing about the limits.
        QTest::newRow("upload without a token") << upload + "Content-Length: 50000000\r\n\r\n" << 200 << -2
                                                << QStringLiteral("access token expire!");
        QTest::newRow("upload with a stranger's token") << upload + "Authorization: " + QByteArray(64, 'f')
                + "\r\nContent-Length: 50000000\r\n\r\n"
                                                        << 200 << -2 << QStringLiteral("access token expire!");
        QTest::newRow("upload past the limit") << upload + "Authorization: <token>\r\nContent-Length: 50000000\r\n\r\n"
                                               << 200 << 1 << QStringLiteral("上传文件过大");
        // A chunked body announces no length, so it cannot be measured against the limit
        // beforehand and is refused as a format error.
        QTest::newRow("chunked upload") << upload + "Authorization: <token>\r\nTransfer-Encoding: chunked\r\n\r\n"
                                        << 200 << 1 << QStringLiteral("请求格式错误");
        // 30000 is below the limit of 65536 used here and the token is valid, so only the
        // Content-Encoding can be the reason.
        QTest::newRow("compressed upload") << upload + "Authorization: <token>\r\nContent-Encoding: gzip\r\n"
                                                       "Content-Length: 30000\r\n\r\n"
                                           << 200 << 1 << QStringLiteral("不支持压缩的请求内容");
        QTest::newRow("compressed action") << action + "Content-Encoding: br\r\nContent-Length: 3000\r\n\r\n" << 200 << 1
                                           << QStringLiteral("不支持压缩的请求内容");
        QTest::newRow("large body on an action") << action + "Content-Length: 50000000\r\n\r\n" << 200 << 1
                                                 << QStringLiteral("请求内容过大");
        QTest::newRow("chunked body on an action") << action + "Transfer-Encoding: chunked\r\n\r\n" << 200 << 1
                                                   << QStringLiteral("请求格式错误");
        // 20000 would be allowed for an upload under this test's limit, so bodies on plain actions
        // are held to a smaller one of their own.
        QTest::newRow("body on a GET") << QByteArray("GET /php/CheckDeviceAccount HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n")
                                       << 200 << 1 << QStringLiteral("请求内容过大");
        // Outside /php/ there is no envelope; the refusal is the bare HTTP status 411, Length
        // Required.
        QTest::newRow("chunked body elsewhere") << QByteArray("POST /html/privacy_new.html HTTP/1.1\r\nHost: x\r\n"
                                                              "Transfer-Encoding: chunked\r\n\r\n")
                                                << 411 << 0 << QString();
    }

    // Offers each head with a 32 MiB body and checks that the server answers and closes before
    // taking all of it. The body is shorter than the 50000000 that some heads announce, so a
    // server waiting for the end of it would never answer.
    void hostileBodiesAreRefusedUnread()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(QString, message);
        QVERIFY(startServer({QStringLiteral("--max-upload-bytes"), QStringLiteral("65536")}));
        // The token exists only since startServer, after the rows were built. Heads without the
        // placeholder stay as they are.
        head.replace("<token>", m_shop.token.toUtf8());
        // Far more than any socket buffer between the two ends holds.
        const QByteArray body(32 * 1024 * 1024, 'x');
        const auto answer = client().exchange(head, body, 256 * 1024);
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.closed, "the server kept the connection open for the body");
        // The client counts what it managed to send. Less than the whole body means that the
        // server stopped reading early.
        QVERIFY2(answer.sentBytes < body.size(), "the server took the whole body");
        if (code != 0) {
            const QJsonObject envelope = ServerTestClient::envelopeOf(answer.answer);
            // The default of -999 matches no expected code, so an answer without a numeric
            // error_code cannot pass by accident.
            QCOMPARE(envelope.value("error_code").toInt(-999), code);
            QCOMPARE(envelope.value("error_msg").toString(), message);
        }
        // The server is still there for everyone else.
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).code(), 0);
    }

    void slowUploadsAreCutOff_data()
    {
        QTest::addColumn<bool>("inHeaders");  // trickling inside a part's header lines, else in its data
        QTest::newRow("file data") << false;
        QTest::newRow("part header lines") << true;
    }

    // An upload that keeps trickling must be ended by --body-timeout. Bytes arrive every 100 ms,
    // so a limit on silence of one second would never trigger; the upload as a whole has to be
    // held to a time.
    void slowUploadsAreCutOff()
    {
        QFETCH(bool, inHeaders);
        QVERIFY(startServer({QStringLiteral("--body-timeout"), QStringLiteral("1")}));
        // Written by hand so that the pace can be controlled inside a part. The header of the file
        // part is left open here, without its blank line, so that more header lines can follow.
        QByteArray body = "--b0undary\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\ndata\r\n"
                          "--b0undary\r\nContent-Disposition: form-data; name=\"manager_id\"\r\n\r\n"
            + m_shop.managerId.toUtf8()
            + "\r\n--b0undary\r\nContent-Disposition: form-data; name=\"upFile[]\"; filename=\"FMDB.zip\"\r\n";
        if (inHeaders) {
            // 4000 lines of over 50 bytes make more than 200 KB. At about 10 KB a second the
            // server is still inside these lines when the time is up.
            for (int i = 0; i < 4000; ++i)
                body += "X-Pad-" + QByteArray::number(i) + ": " + QByteArray(40, 'p') + "\r\n";
        }
        // The leading line break ends the part's header lines; from there on the bytes are file
        // data up to the closing boundary.
        body += "\r\n" + QByteArray(200 * 1024, 'z') + "\r\n--b0undary--\r\n";
        // The token, the boundary and the length are all correct, so the pace is the only thing
        // wrong with the request.
        const QByteArray head = "POST /php/UploadFilesHztData HTTP/1.1\r\nHost: x\r\n"
                                "Content-Type: multipart/form-data; boundary=b0undary\r\nAuthorization: "
            + m_shop.token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        // A kilobyte every 100 ms would take twenty seconds.
        const auto answer = client().exchange(head, body, 1024, 100, 15000);
        // Well above the one-second timeout, to allow for a busy machine, and well below the
        // twenty seconds that the whole body would take.
        QVERIFY2(answer.elapsedMs < 6000, qPrintable(QString::number(answer.elapsedMs)));
        QVERIFY(answer.closed);
        QVERIFY(answer.sentBytes < body.size());
        // Where data moves the server answers; stuck in header lines, the connection just ends.
        if (!inHeaders)
            QCOMPARE(ServerTestClient::envelopeOf(answer.answer).value("error_msg").toString(), QStringLiteral("上传超时"));
        QCOMPARE(current(QStringLiteral("data"), m_shop.identity()).data().toArray().size(), 0);
    }

    // Targets that lead to a file by some route other than its exact download path. Some point at
    // the server's own files, others at a stored upload by a roundabout spelling; all must end in
    // 404. Placeholders stand for the parts known only after an upload.
    void downloadPathTricksAreRefused_data()
    {
        QTest::addColumn<QByteArray>("target");
        const QByteArray root = "/hzt_db_files/team_management/";
        // The root is two directories deep, so two steps up reach the data directory, where
        // server.db really exists. The next rows write the same climb in other ways.
        QTest::newRow("dot dot") << root + "../../server.db";
        QTest::newRow("encoded dot dot") << root + "%2e%2e/%2e%2e/server.key";
        QTest::newRow("encoded slashes") << root + "..%2f..%2fserver.db";
        QTest::newRow("backslashes") << root + "..%5c..%5cserver.db";
        QTest::newRow("absolute") << root + "/etc/passwd";
        // Cut at the NUL byte, as a C string would be, this is the path of an existing file. The
        // whole name must be refused, not the part before the NUL.
        QTest::newRow("nul byte") << root + "<stored>%00.png";
        // Once the dots are resolved this is a file that may be fetched. It is still refused, as
        // are the next two rows: a path is served only in the spelling the server gave out.
        QTest::newRow("detour to a stored file") << root + "<id>/x/../<dir>/FMDB.zip";
        QTest::newRow("dot segment") << root + "<id>/./<dir>/FMDB.zip";
        QTest::newRow("doubled slash") << root + "<id>//<dir>/FMDB.zip";
        // This file exists on disk in the shop's own directory but was never uploaded, so being
        // inside the tree is not enough to be served.
        QTest::newRow("file planted in the tree") << root + "<id>/planted/FMDB.zip";
        QTest::newRow("directory of a stored file") << root + "<id>/<dir>";
        QTest::newRow("server database") << QByteArray("/server.db");
        QTest::newRow("outside the root") << QByteArray("/hzt_db_files/../server.key");
    }

    // Uploads a database, plants a second file beside it, fills the real names into the target and
    // expects 404 with no trace of a file's contents. The real path is fetched last, so a server
    // that refused everything would fail too.
    void downloadPathTricksAreRefused()
    {
        QFETCH(QByteArray, target);
        QVERIFY(startServer());
        const Reply uploaded = client().upload(QStringLiteral("data"), m_shop.managerId,
                                               makeZip({{"FMDB.db", makeDatabase()}}), m_shop.identity());
        const QString stored = uploaded.data().toObject().value("download_path").toString();
        const auto match = kDirectory.match(stored);
        QVERIFY(match.hasMatch());
        const QString planted = m_server->dataDir() + QStringLiteral("/hzt_db_files/team_management/%1/planted").arg(match.captured(1));
        QVERIFY(QDir().mkpath(planted));
        QVERIFY(TestSupport::writeAll(planted + QStringLiteral("/FMDB.zip"), "planted"));
        // The target already begins with the root directory, so only the rest of the stored path
        // is put in. Otherwise the prefix would be there twice and the 404 would prove nothing.
        target.replace("<stored>", stored.mid(QStringLiteral("hzt_db_files/team_management/").size()).toUtf8());
        target.replace("<id>", match.captured(1).toUtf8());
        target.replace("<dir>", match.captured(2).toUtf8());

        // Sent as raw text, so that the dots, slashes and escapes reach the server exactly as
        // written and no URL class tidies them first.
        const auto [status, answer] = client().raw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(status, 404);
        // "SQLite format" begins every SQLite file, "planted" is the text of the planted file and
        // "root:" is typical of /etc/passwd, so none of these may appear even in the body of an
        // error.
        QVERIFY(!answer.contains("SQLite format"));
        QVERIFY(!answer.contains("planted"));
        QVERIFY(!answer.contains("root:"));
        // The stored file itself is served, over the same kind of request.
        const auto [okStatus, okAnswer] = client().raw("GET /" + stored.toUtf8() + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QCOMPARE(okStatus, 200);
        // The raw answer still has its status line and headers in front, so the file is compared
        // with the end of it.
        QVERIFY(okAnswer.endsWith(TestSupport::readAll(m_server->dataDir() + QLatin1Char('/') + stored)));
    }

    // Requests that are oversized, incomplete or not HTTP at all, with the HTTP status expected
    // for each. Several come in pairs, once under /php/ and once elsewhere, because the refusal
    // looks different there.
    void malformedRequestsLeaveTheServerRunning_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray hugeHeader = "X-Big: " + QByteArray(100000, 'a') + "\r\n";
        // Ten headers of 4000 bytes are each moderate but make over 40000 together. This tests the
        // limit on the sum, where hugeHeader tests a single line; outside /php/ the two give
        // different statuses, 431 and 400.
        QByteArray manyHeaders;
        for (int i = 0; i < 10; ++i)
            manyHeaders += "X-Many-" + QByteArray::number(i) + ": " + QByteArray(4000, 'm') + "\r\n";
        // Under /php/ a refusal is still an envelope.
        QTest::newRow("huge header") << "GET /php/CheckDeviceAccount HTTP/1.1\r\nHost: x\r\n" + hugeHeader
                + "Connection: close\r\n\r\n"
                                     << 200;
        QTest::newRow("huge header elsewhere") << "GET /html/privacy_new.html HTTP/1.1\r\nHost: x\r\n" + hugeHeader
                + "Connection: close\r\n\r\n"
                                               << 400;
        QTest::newRow("many large headers") << "GET /php/CheckDeviceAccount HTTP/1.1\r\nHost: x\r\n" + manyHeaders
                + "Connection: close\r\n\r\n"
                                            << 200;
        QTest::newRow("many large headers elsewhere") << "GET /html/privacy_new.html HTTP/1.1\r\nHost: x\r\n" + manyHeaders
                + "Connection: close\r\n\r\n"
                                                      << 431;
        QTest::newRow("garbage request line") << QByteArray("NONSENSE\r\n\r\n") << 400;
        // Announces ten million bytes but sends a thousand, so the server has to answer without
        // waiting for the rest.
        QTest::newRow("body on a plain action") << "POST /php/CheckDeviceAccount HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\nConnection: close\r\n\r\n"
                                                   + QByteArray(1000, 'b')
                                                << 200;
        QTest::newRow("upload without a boundary") << QByteArray("POST /php/UploadFilesHztData HTTP/1.1\r\nHost: x\r\n"
                                                                 "Content-Type: multipart/form-data\r\nContent-Length: 5\r\n"
                                                                 "Connection: close\r\n\r\nhello")
                                                   << 200;
        QTest::newRow("upload without a length") << QByteArray("POST /php/UploadFilesHztData HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                                                 << 200;
        // An exception to the envelope rule: an overlong URL gets the plain status 414 even under
        // /php/.
        QTest::newRow("long URL") << "GET /php/CheckDeviceAccount?x=" + QByteArray(20000, 'u') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
                                  << 414;
        // %ZZ is no valid escape, the single % is cut short, and %FF%FE decodes to bytes that are
        // not valid UTF-8. The action must still answer with an ordinary error.
        QTest::newRow("bad percent escapes") << QByteArray("GET /php/UserLogin?action=login&userName=%ZZ%&password=%FF%FE HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                                             << 200;
    }

    // Sends the request as it stands, accepts the expected status or a dropped connection, and
    // then checks that the server still works.
    void malformedRequestsLeaveTheServerRunning()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QVERIFY(startServer());
        const auto [answerStatus, answer] = client().raw(request);
        // A connection cut short by the server also counts as a refusal.
        if (answerStatus != -1)
            QCOMPARE(answerStatus, status);
        // Under /php/ status 200 does not mean success, so the envelope must carry an error. The
        // default of 0 makes a code that is missing or no number fail as well.
        if (answerStatus == 200) {
            const auto body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
            const QJsonObject envelope = ServerTestClient::envelopeOf(answer);
            QVERIFY2(envelope.contains(QStringLiteral("error_code")), body.constData());
            QVERIFY2(envelope.value("error_code").toInt(0) != 0, body.constData());
        }
        // A live process is not enough, since it might be stuck; the authenticated request after
        // it shows that it still answers and still knows the account.
        QVERIFY(m_server->isRunning());
        QCOMPARE(client().get(QStringLiteral("GetUserInfo"), {{QStringLiteral("user_token"), m_shop.token}},
                              m_shop.identity()).code(), 0);
    }

    // The routes under _test/ let a client meet answers that the normal actions do not give.
    // Without --test-routes they must look like any unknown action.
    void testRoutesOnlyWhenEnabled()
    {
        QVERIFY(startServer());
        // Asks for HTTP 502 and gets an envelope with code 2, so the route was not even entered.
        QCOMPARE(client().get(QStringLiteral("_test/status"), {{QStringLiteral("code"), QStringLiteral("502")}}).code(), 2);
        QCOMPARE(client().get(QStringLiteral("_test/array")).message(), QStringLiteral("不支持的接口"));

        // Replaces the first server with a new one, and m_shop with an account registered there.
        QVERIFY(startServer({QStringLiteral("--test-routes")}));
        const Reply status = client().get(QStringLiteral("_test/status"), {{QStringLiteral("code"), QStringLiteral("502")}});
        QCOMPARE(status.status, 502);
        QVERIFY(!status.body.isEmpty());
        QCOMPARE(client().get(QStringLiteral("_test/status"), {{QStringLiteral("code"), QStringLiteral("404")}}).status, 404);
        // A code that is no number is refused as a bad parameter in an envelope, not used as a
        // status.
        QCOMPARE(client().get(QStringLiteral("_test/status"), {{QStringLiteral("code"), QStringLiteral("abc")}}).code(), 1);

        const Reply notJson = client().get(QStringLiteral("_test/notjson"));
        QCOMPARE(notJson.status, 200);
        QCOMPARE(notJson.body, QByteArray("<html>oops"));
        const Reply array = client().get(QStringLiteral("_test/array"));
        QCOMPARE(array.status, 200);
        QCOMPARE(array.body, QByteArray("[1,2]"));

        // The code comes back as a JSON number when it reads as one and as a string otherwise, as
        // E42 does below, so a client can be tested against both forms.
        const Reply numeric = client().get(QStringLiteral("_test/envelope"),
                                           {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("msg"), QStringLiteral("过期")}});
        QVERIFY(numeric.json.value("error_code").isDouble());
        QCOMPARE(numeric.code(), -2);
        QCOMPARE(numeric.message(), QStringLiteral("过期"));
        QCOMPARE(numeric.data().toArray().size(), 0);
        const Reply textual = client().get(QStringLiteral("_test/envelope"),
                                           {{QStringLiteral("code"), QStringLiteral("E42")}, {QStringLiteral("msg"), QStringLiteral("x")}});
        QCOMPARE(textual.json.value("error_code").toString(), QStringLiteral("E42"));

        const Reply slept = client().get(QStringLiteral("_test/sleep"), {{QStringLiteral("ms"), QStringLiteral("20")}});
        QCOMPARE(slept.code(), 0);
        QCOMPARE(client().get(QStringLiteral("_test/sleep"), {{QStringLiteral("ms"), QStringLiteral("soon")}}).code(), 1);
    }

    // Checks the update information with and without a published file, and then the static pages.
    void updateInfoAndPages()
    {
        QVERIFY(startServer());
        // With no file in the data directory the server still answers with a complete document
        // saying that there is no update. The query string does not affect which document is
        // served.
        const Reply none = client().fetch(QStringLiteral("php/update_api_win.json?t=123"));
        QCOMPARE(none.status, 200);
        const QJsonObject noUpdate = QJsonDocument::fromJson(none.body).object();
        // The default of -1 keeps a missing field from passing as 0.
        QCOMPARE(noUpdate.value("UpdateStatus").toInt(-1), 0);
        QCOMPARE(noUpdate.value("VersionCode").toInt(-1), 0);
        for (const char* key : {"Code", "Msg", "UpdateStatus", "VersionCode", "VersionName", "ModifyContent",
                                "DownloadUrl", "FileSize", "FileMd5"})
            QVERIFY2(noUpdate.contains(QLatin1String(key)), key);

        // Leaves out several fields, such as Msg and DownloadUrl. The answer must equal these
        // bytes, so the server passes the file on as it is and fills nothing in.
        const QByteArray published = R"({"Code":0,"UpdateStatus":1,"VersionCode":7,"VersionName":"1.7.0"})";
        // Written while the server runs: publishing an update needs no restart.
        QVERIFY(TestSupport::writeAll(m_server->dataDir() + QStringLiteral("/update_api_win.json"), published));
        QCOMPARE(client().fetch(QStringLiteral("php/update_api_win.json?t=124")).body, published);

        for (const QString& page : {QStringLiteral("html/privacy_new.html"), QStringLiteral("html/privacy_person.html"),
                                    QStringLiteral("html/app_download.html")}) {
            const Reply reply = client().fetch(page);
            QCOMPARE(reply.status, 200);
            QVERIFY(reply.contentType.startsWith("text/html"));
            const QString html = QString::fromUtf8(reply.body);
            QVERIFY(html.contains(QStringLiteral("<html")));
            // The range holds the common Chinese characters, so the page must contain some Chinese
            // text that survived as valid UTF-8.
            QVERIFY(html.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
            QVERIFY(html.contains(QStringLiteral("Stockmere")) || html.contains(QStringLiteral("Privacy")));
            // Self-contained: nothing is fetched from elsewhere.
            QVERIFY(!html.contains(QStringLiteral("src=")));
            QVERIFY(!html.contains(QStringLiteral("href=")));
        }
        QCOMPARE(client().fetch(QStringLiteral("html/other.html")).status, 404);
    }

    // Command lines to be refused before anything is created. Port 0 lets the system choose a free
    // port, so a row that was wrongly accepted would not fail merely because a port is taken.
    void commandLineRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList {};
        QTest::newRow("no data directory") << QStringList {"--listen", "127.0.0.1:0"};
        QTest::newRow("no listen address") << QStringList {"--data", "<dir>"};
        QTest::newRow("no port") << QStringList {"--listen", "127.0.0.1", "--data", "<dir>"};
        QTest::newRow("port out of range") << QStringList {"--listen", "127.0.0.1:70000", "--data", "<dir>"};
        QTest::newRow("unknown option") << QStringList {"--listen", "127.0.0.1:0", "--data", "<dir>", "--verbose"};
        QTest::newRow("option without value") << QStringList {"--listen", "127.0.0.1:0", "--data"};
        QTest::newRow("upload limit zero") << QStringList {"--listen", "127.0.0.1:0", "--data", "<dir>", "--max-upload-bytes", "0"};
        QTest::newRow("too few hash rounds") << QStringList {"--listen", "127.0.0.1:0", "--data", "<dir>", "--kdf-iterations", "10"};
        // c.pem does not exist, but the refusal must be about the missing key option: the pairing
        // is judged from the command line alone.
        QTest::newRow("certificate without key") << QStringList {"--listen", "127.0.0.1:0", "--data", "<dir>", "--tls-cert", "c.pem"};
        QTest::newRow("public URL without scheme") << QStringList {"--listen", "127.0.0.1:0", "--data", "<dir>", "--public-url", "shop.example"};
    }

    // Runs the executable directly, since these starts are meant to fail, and expects the usage
    // text on standard error, nothing on standard output and exit code 2.
    void commandLineRefusals()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        // Names a subdirectory that does not exist yet, so the last check can show that a refused
        // command line created nothing.
        args.replaceInStrings(QStringLiteral("<dir>"), dir.filePath(QStringLiteral("data")));
        QProcess process;
        process.start(TestServer::executable(), args);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("usage: stockmere-server"));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
    }

    // Checks what a first start leaves on disk, that stopping is orderly, and that a second server
    // on the same directory carries on with it.
    void createsTheDataDirectoryAndStopsCleanly()
    {
        QVERIFY(startServer());
        const QString dir = m_server->dataDir();
        QVERIFY(QFileInfo(dir + QStringLiteral("/server.db")).isFile());
        QFileInfo key(dir + QStringLiteral("/server.key"));
        QCOMPARE(key.size(), 32);
        // Masking keeps only the group and other bits, so the comparison with an empty set ignores
        // what the owner may do.
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions {});
        const QByteArray firstKey = TestSupport::readAll(key.filePath());

        // The first server has to be down before another one opens the same directory.
        QVERIFY(m_server->stop());
        QVERIFY(m_server->serverLog().contains(QStringLiteral("stopped")));

        // A second start on the same directory keeps the key, the accounts and the tokens.
        TestServer again(dir);
        QVERIFY(again.start());
        // Hides the client() helper in this function; that one still belongs to the server just
        // stopped.
        ServerTestClient client(again);
        // The token was issued by the first process, so accepting it proves that tokens outlast a
        // restart.
        const Reply info = client.get(QStringLiteral("GetUserInfo"), {{QStringLiteral("user_token"), m_shop.token}},
                                      m_shop.identity());
        QCOMPARE(info.code(), 0);
        QCOMPARE(info.first().value("user_name").toString(), m_shop.userName);
        QCOMPARE(TestSupport::readAll(key.filePath()), firstKey);
        QVERIFY(again.stop());
    }

    // Starts the server with a self-signed certificate and makes one request over HTTPS, then one
    // over plain HTTP to the same port.
    void servesHttpsWithACertificate()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        // Needs the openssl program on the path. The -nodes option leaves the key without a pass
        // phrase, so the server can read it unattended.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());

        // startServer is no use here, because it registers an account through a client that speaks
        // plain HTTP. Keeping the server in m_server still lets cleanup() stop it when a check
        // fails.
        m_server = std::make_unique<TestServer>();
        QVERIFY(m_server->start({QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key}));
        ServerTestClient client(*m_server);
        QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/php/CheckDeviceAccount").arg(m_server->port())));
        request.setRawHeader("X-Device-Id", "tls-device");
        QNetworkReply* reply = client.network().get(request);
        // No authority vouches for a self-signed certificate, so without this the request would
        // end in an error. Connecting after get() is early enough, since the handshake only
        // proceeds once the event loop runs.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>&) { reply->ignoreSslErrors(); });
        const Reply answer = client.finish(reply);
        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.code(), 0);
        // Plain HTTP to the TLS port gets no envelope.
        QVERIFY(client.fetch(QStringLiteral("php/CheckDeviceAccount")).json.isEmpty());
    }

    // A command line in good order with an unusable certificate ends with exit code 1, unlike the
    // 2 for a wrong command line, and the message must mention TLS.
    void badCertificateIsAStartupError()
    {
        QTemporaryDir dir;
        QVERIFY(TestSupport::writeAll(dir.filePath(QStringLiteral("cert.pem")), "not a certificate"));
        QProcess process;
        // The same unreadable file serves as certificate and key, so both options are present and
        // the failure comes from the contents.
        process.start(TestServer::executable(),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"),
                       dir.filePath(QStringLiteral("data")), QStringLiteral("--tls-cert"), dir.filePath(QStringLiteral("cert.pem")),
                       QStringLiteral("--tls-key"), dir.filePath(QStringLiteral("cert.pem"))});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        // Standard output stays empty, so whoever waits for output from a started server does not
        // mistake this for one.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QVERIFY(process.readAllStandardError().contains("TLS"));
    }
};

// Runs the tests under a QCoreApplication: the network and process classes need its event loop,
// but no display.
QTEST_GUILESS_MAIN(TestServerFiles)
#include "tst_server_files.moc"
