/*
 * Drives the whole database synchronisation: several simulated installations talk to one real test
 * server, and a second server answers with files the test has prepared. A SyncDevice holds one
 * installation; its change() writes a row and marks the database dirty, and its sync service then
 * checks the server's version, installs a newer copy or uploads its own. Most expectations rest on
 * the version tokens, which rise by one with each accepted copy, and on the rows of test_marks,
 * which tell whose data a file holds. Accounts and copies stay on the shared server for the whole
 * run, so the tests use phone numbers of their own.
 */
#include "server/server_test_client.h"
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_test_support.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "sync/data_sync_service.h"
#include "sync/zip_service.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

using ZipEntries = QList<QPair<QString, QByteArray>>;

namespace {

// The names of a database file's indexes, as SQLite's own program reads them.
QStringList indexNames(const QString& path)
{
    return TestSupport::sqlite3(path, QStringLiteral("select name from sqlite_master where type = 'index' order by 1;\n"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One installation: its account side, its database and its sync service.
struct SyncDevice {
    // Without a fileServer the copies come from the same server as the API. A test can name
    // another address to make downloads fail while the API still answers.
    SyncDevice(TestServer& server, const QString& deviceId, const QString& fileServer = {})
        : device(server.apiBaseUrl(), deviceId),
          hosts(ServiceHosts::forServer(fileServer.isEmpty() ? server.baseUrl() : fileServer)),
          database(device.path),
          downloads(device.network, device.api),
          sync(database, device.api, downloads, hosts, icons)
    {
        icons.init(device.path);
        // A short pause before automatic uploads keeps the tests quick.
        sync.setDebounceMs(50);
    }

    // A change of the shop's data, marked as the application marks it.
    void change(const QString& value)
    {
        // The table is made on first use, so a fresh database and one just replaced by a team copy
        // can both be changed.
        auto& db = database.open();
        db.exec("create table if not exists test_marks(v text)");
        SQLite::Statement insert(db, "insert into test_marks(v) values (?)");
        insert.bind(1, value.toStdString());
        insert.exec();
        database.markDirtyForUpload();
    }

    // Works on a path and not on the open database, so it can also read copies that were kept
    // aside or unpacked. The rows come in the order they were inserted.
    static QStringList marksIn(const QString& file)
    {
        const QString out = TestSupport::sqlite3(file, QStringLiteral("select v from test_marks order by rowid;\n"));
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList marks() { return marksIn(database.databasePath()); }
    QString managerId() const { return device.auth.managerId(); }

    // Members are built in this order, whatever the constructor's list says. The sync service is
    // made from the others, so it comes last and is destroyed first.
    TestDevice device;
    ServiceHosts hosts;
    LocalDatabase database;
    DownloadService downloads;
    IconStore icons;
    DataSyncService sync;
};

} // namespace

class TestDataSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void firstRefreshUploadsThenIsUpToDate();
    void teamDevicesShareChanges();
    void burstOfChangesIsOneUpload();
    void localChangesReplacedByTheTeamCopyAreKept();
    void changeDuringUploadKeepsItsMark();
    void installAndUploadNeverOverlap();
    void refusedCheckUploadsNothing();
    void failedDownloadLowersTheVersion();
    void anotherAccountNeverGetsThisDatabase();
    void iconsInstallOnce();
    void archivesMadeOnTheServerArrive();
    void archiveWithForeignNameIsSkipped();
    void unexpectedAnswersUploadNothing_data();
    void unexpectedAnswersUploadNothing();
    void badCopiesNeverReplaceTheDatabase_data();
    void badCopiesNeverReplaceTheDatabase();
    void downloadUrls_data();
    void downloadUrls();
    void staleUploadKeepsChangesAndInstallsTheTeamCopy_data();
    void staleUploadKeepsChangesAndInstallsTheTeamCopy();
    void ownUploadIsRecognisedAfterALostAnswer();
    void noUploadBeforeACheckSinceSignIn();
    void answersForAnotherAccountAreDropped();
    void ownerIsKeptApartFromTheVersionRecord();
    void syncFilesAreForThisUserOnly();
    void logsNeverNameACopysPath();

private:
    // Registers a manager on `device` and makes a clerk whose token a second device uses.
    QString registerManager(SyncDevice& device, const QString& phone);
    QString clerkToken(SyncDevice& manager);
    QString serverVersion(SyncDevice& device);

    // A device whose actions are answered by files the test leaves on a second server.
    void cannedAnswer(const QString& name, const QByteArray& bytes);
    QString cannedUrl(const QString& name) const { return m_canned.apiBaseUrl() + "/_test/canned/" + name; }
    static QByteArray databaseWithMark(const QString& mark);

    TestServer m_server;
    TestServer m_canned;
    // Counts the clerks of the whole run, so that each gets a name of its own on the shared
    // server.
    int m_accounts = 0;
};

void TestDataSync::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(m_canned.start({QStringLiteral("--test-routes")}));
    // cannedAnswer() only writes files, so their folder has to exist beforehand.
    QVERIFY(QDir().mkpath(m_canned.dataDir() + "/canned"));
}

// The file name is the action name: a device whose base address ends in /_test/canned gets these
// bytes when it asks for that action.
void TestDataSync::cannedAnswer(const QString& name, const QByteArray& bytes)
{
    QVERIFY(TestSupport::writeAll(m_canned.dataDir() + "/canned/" + name, bytes));
}

QByteArray TestDataSync::databaseWithMark(const QString& mark)
{
    QTemporaryDir dir;
    {
        LocalDatabase db(dir.path());
        auto& connection = db.open();
        connection.exec("create table test_marks(v text)");
        SQLite::Statement insert(connection, "insert into test_marks(v) values (?)");
        insert.bind(1, mark.toStdString());
        insert.exec();
    }
    return TestSupport::readAll(dir.filePath("FMDB.db"));
}

// Gives back the new account's manager id and leaves the device signed in. An error text is only
// logged here, so callers compare or use the id. The phone number also serves as the login name in
// answersForAnotherAccountAreDropped().
QString TestDataSync::registerManager(SyncDevice& device, const QString& phone)
{
    const auto error = await(device.device.auth.registerAccount(QStringLiteral("a"), QStringLiteral("secret1"), phone,
                                                                QStringLiteral("s@shop.test")));
    if (error)
        qWarning().noquote() << *error;
    return device.managerId();
}

QString TestDataSync::clerkToken(SyncDevice& manager)
{
    ServerTestClient client(m_server);
    const Identity who{manager.device.auth.user()->userToken};
    const QString name = QStringLiteral("clerk%1").arg(++m_accounts);
    client.get(QStringLiteral("CreateClerk"), {{"manager_id", manager.managerId()}, {"userName", name}}, who);
    // The new clerk's token is taken from the list, found by the name that m_accounts made unique.
    // Without a match the result is empty.
    const Reply list = client.get(QStringLiteral("GetClerkList"), {{"manager_id", manager.managerId()}}, who);
    for (const QJsonValue clerk : list.data().toArray()) {
        if (clerk.toObject().value("user_name").toString() == name)
            return clerk.toObject().value("user_token").toString();
    }
    return {};
}

// Asks the server directly through the device's API, so the sync service and its version record
// stay untouched. The result is empty when the server names no copy.
QString TestDataSync::serverVersion(SyncDevice& device)
{
    const ApiParams params{{"manager_id", device.managerId()}, {"type", "data"}};
    const ApiResponse response = await(device.device.api.get(QStringLiteral("CheckHztData"), params));
    const auto first = response.firstData();
    return first ? jsonMemberText(*first, "version_token") : QString();
}

void TestDataSync::firstRefreshUploadsThenIsUpToDate()
{
    SyncDevice a(m_server, QStringLiteral("sync-a1"));
    const QString manager = registerManager(a, QStringLiteral("13500000001"));
    QVERIFY(!manager.isEmpty());
    a.change(QStringLiteral("first"));

    QSignalSpy changed(&a.sync, &DataSyncService::changed);
    // The server has no copy for a new account, so the refresh sends this one and gets version 1.
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    QCOMPARE(a.sync.databaseRecord().record().manager_id, manager);
    QCOMPARE(a.sync.databaseRecord().record().version_token, QStringLiteral("1"));
    QVERIFY(!a.database.isDirty());
    QVERIFY(!a.sync.isUploading());
    QVERIFY(!changed.isEmpty()); // the overlay came and went
    // The zip made for the upload is removed afterwards.
    QVERIFY(!QFileInfo::exists(QDir(a.device.path).filePath("FMDB.zip")));
    // The uploaded copy is this database.
    ServerTestClient client(m_server);
    const Reply record = client.get("CheckHztData", {{"manager_id", manager}, {"type", "data"}},
                                    Identity{a.device.auth.user()->userToken});
    // The version number alone would not show what was sent, so the copy is fetched, unpacked and
    // read.
    const Reply zip = client.fetch(record.first().value("download_path").toString());
    QTemporaryDir dir;
    QVERIFY(TestSupport::writeAll(dir.filePath("copy.zip"), zip.body));
    const auto file = ZipService::unzipAndFindFile(dir.filePath("copy.zip"), dir.filePath("x"), "FMDB.db");
    QVERIFY(file);
    QCOMPARE(SyncDevice::marksIn(*file), QStringList{"first"});

    QCOMPARE(await(a.sync.checkAndSyncDatabase(manager)), DbSyncResult::UpToDate);
    // An empty manager id means nobody is signed in, and the check ends at once.
    QCOMPARE(await(a.sync.checkAndSyncDatabase(QString())), DbSyncResult::Skipped);
}

void TestDataSync::teamDevicesShareChanges()
{
    SyncDevice a(m_server, QStringLiteral("sync-b1"));
    const QString manager = registerManager(a, QStringLiteral("13500000002"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);

    SyncDevice b(m_server, QStringLiteral("sync-b2"));
    // B joins A's team without a login: it only takes over the token of a clerk that A created.
    b.device.api.setUserToken(clerkToken(a));
    b.device.api.setClerk(true);
    QSignalSpy replaced(&b.sync, &DataSyncService::databaseReplaced);
    // B has no version yet, so the first check installs A's copy. That is one replacement, and
    // dataGeneration() goes from 0 to 1.
    QVERIFY(await(b.sync.checkForUpdates(manager)));
    QCOMPARE(b.sync.dataGeneration(), 1);
    QCOMPARE(replaced.size(), 1);

    // A changes a record; 500 ms (here 50) after the last change it goes up by itself.
    QSignalSpy uploaded(&a.sync, &DataSyncService::uploaded);
    a.change(QStringLiteral("from A"));
    // Nothing calls the upload itself; the test waits for the timer to start it. The refresh made
    // version 1, so this one becomes version 2.
    a.sync.scheduleAutoUpload(manager);
    QVERIFY(uploaded.wait(10000));
    QCOMPARE(a.sync.databaseRecord().record().version_token, QStringLiteral("2"));

    QVERIFY(await(b.sync.checkForUpdates(manager)));
    QCOMPARE(b.marks(), QStringList{"from A"});
    QCOMPARE(b.sync.dataGeneration(), 2);

    // The copy went up without the record indexes, which would add a quarter
    // to the zip of a busy shop; A keeps its own, and B made them on install.
    const QString sent = QDir(b.device.path).filePath(QStringLiteral("sent.zip"));
    // The copy is downloaded once more to look at what A sent, because the database B installed
    // has been changed by the installation.
    QVERIFY(await(b.downloads.download(
        DataSyncService::buildDownloadUrl(b.hosts, b.sync.databaseRecord().record().download_path), sent)));
    QTemporaryDir unpacked;
    const auto copy = ZipService::unzipRootFile(sent, unpacked.path(), QStringLiteral("FMDB.db"));
    QVERIFY(copy);
    QCOMPARE(SyncDevice::marksIn(*copy), QStringList{"from A"});
    // Both names are indexes on record tables: missing in the copy sent, present in the databases
    // of A and B.
    for (const char* name : {"exwarehouse_1_storage_time", "statisticsStorage_1_create_time"}) {
        QVERIFY(!indexNames(*copy).contains(QLatin1String(name)));
        QVERIFY(indexNames(a.database.databasePath()).contains(QLatin1String(name)));
        QVERIFY(indexNames(b.database.databasePath()).contains(QLatin1String(name)));
    }
    // Other indexes stay in the copy, so not every index is dropped before sending.
    QVERIFY(indexNames(*copy).contains(QStringLiteral("storage_1_kind_name")));
    QVERIFY(!await(b.sync.checkForUpdates(manager))); // nothing newer
    QVERIFY(!await(a.sync.checkForUpdates(manager))); // A made that version itself
}

void TestDataSync::burstOfChangesIsOneUpload()
{
    SyncDevice a(m_server, QStringLiteral("sync-c1"));
    const QString manager = registerManager(a, QStringLiteral("13500000003"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    QSignalSpy uploaded(&a.sync, &DataSyncService::uploaded);
    // The loop never returns to the event loop, so the timer can't fire between the ten changes.
    for (int i = 0; i < 10; ++i) {
        a.change(QStringLiteral("stock in %1").arg(i));
        a.sync.scheduleAutoUpload(manager);
    }
    QVERIFY(uploaded.wait(10000));
    // Waits well beyond the 50 ms pause, giving a second upload the time to show itself. The
    // version then must be 2: 1 from the refresh and one more for the whole burst.
    TestSupport::settle(300);
    QCOMPARE(uploaded.size(), 1);
    QCOMPARE(serverVersion(a), QStringLiteral("2"));
    QVERIFY(!a.database.isDirty());
}

void TestDataSync::localChangesReplacedByTheTeamCopyAreKept()
{
    SyncDevice a(m_server, QStringLiteral("sync-d1"));
    const QString manager = registerManager(a, QStringLiteral("13500000004"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    SyncDevice b(m_server, QStringLiteral("sync-d2"));
    b.device.api.setUserToken(clerkToken(a));
    b.device.api.setClerk(true);
    QVERIFY(await(b.sync.checkForUpdates(manager)));

    // B changes something but A's newer copy reaches the server first.
    b.change(QStringLiteral("from B"));
    a.change(QStringLiteral("from A"));
    // The result holds a value only when a copy went up; with no upload it is std::nullopt, which
    // counts as false here.
    QVERIFY(await(a.sync.uploadIfDirty(manager)));

    QSignalSpy kept(&b.sync, &DataSyncService::localChangesKept);
    // B is still at version 1 and has an unsent change when it finds version 2. The team copy
    // wins, and B's file is moved aside, not merged.
    QVERIFY(await(b.sync.checkForUpdates(manager)));
    QCOMPARE(b.marks(), QStringList{"from A"});
    QCOMPARE(kept.size(), 1);
    const QString keptPath = kept.first().first().toString();
    QVERIFY(QFileInfo(keptPath).fileName().startsWith(QStringLiteral("FMDB.local-")));
    // The kept file lies in the same folder as the database.
    QCOMPARE(QFileInfo(keptPath).absolutePath(), QFileInfo(b.database.databasePath()).absolutePath());
    QCOMPARE(SyncDevice::marksIn(keptPath), QStringList{"from B"});
    QVERIFY(!b.database.isDirty()); // the team copy carries no local change
    // With the mark gone, no upload may stay planned, or B would send A's own copy back.
    QVERIFY(!b.sync.uploadPending());
}

void TestDataSync::changeDuringUploadKeepsItsMark()
{
    SyncDevice a(m_server, QStringLiteral("sync-e1"));
    const QString manager = registerManager(a, QStringLiteral("13500000005"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);

    a.change(QStringLiteral("before"));
    auto upload = a.sync.uploadIfDirty(manager); // runs until it waits for the zip
    // The task has already run up to its first wait, so the upload counts as running before
    // anything is awaited.
    QVERIFY(a.sync.isUploading());
    QThread::msleep(2); // the next mark carries another time
    a.change(QStringLiteral("during"));
    // This upload carries "before" and succeeds, but the mark has changed since it began. Clearing
    // it now would leave "during" unsent, so the database stays dirty and another upload is
    // planned.
    QVERIFY(await(std::move(upload)));
    QVERIFY(a.database.isDirty());
    QVERIFY(a.sync.uploadPending());

    // Created after the first upload has ended, so the signal it waits for belongs to the second.
    QSignalSpy uploaded(&a.sync, &DataSyncService::uploaded);
    QVERIFY(uploaded.wait(10000));
    QVERIFY(!a.database.isDirty());
    // Version 1 came from the refresh, 2 carried "before" and 3 carries "during".
    QCOMPARE(serverVersion(a), QStringLiteral("3"));
}

void TestDataSync::installAndUploadNeverOverlap()
{
    SyncDevice a(m_server, QStringLiteral("sync-f1"));
    const QString manager = registerManager(a, QStringLiteral("13500000006"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);

    // A check while an upload is in flight does nothing.
    a.change(QStringLiteral("one"));
    // The upload is left waiting on purpose, so that the check below meets it half way.
    auto upload = a.sync.uploadIfDirty(manager);
    QCOMPARE(await(a.sync.checkAndSyncDatabase(manager)), DbSyncResult::Skipped);
    QVERIFY(await(std::move(upload)));

    // An upload while a check runs does nothing; the check's end schedules it.
    a.change(QStringLiteral("two"));
    // Now the roles are swapped: the check is under way when the upload is asked for, and the
    // upload gives std::nullopt.
    auto check = a.sync.checkAndSyncDatabase(manager);
    QCOMPARE(await(a.sync.uploadIfDirty(manager)), std::nullopt);
    QCOMPARE(await(std::move(check)), DbSyncResult::UpToDate);
    // The refused upload has not lost the change: the mark is still there and an upload is planned
    // again. Sending it makes version 3, after 1 from the refresh and 2 from "one".
    QVERIFY(a.database.isDirty());
    QVERIFY(a.sync.uploadPending());
    QSignalSpy uploaded(&a.sync, &DataSyncService::uploaded);
    QVERIFY(uploaded.wait(10000));
    QCOMPARE(serverVersion(a), QStringLiteral("3"));
}

void TestDataSync::refusedCheckUploadsNothing()
{
    SyncDevice a(m_server, QStringLiteral("sync-g1"));
    const QString manager = registerManager(a, QStringLiteral("13500000007"));
    SyncDevice other(m_server, QStringLiteral("sync-g2"));
    QVERIFY(!registerManager(other, QStringLiteral("13500000008")).isEmpty());
    other.change(QStringLiteral("other shop"));

    // Another shop's id: the server refuses, and that is not "no copy yet".
    QCOMPARE(await(other.sync.checkAndSyncDatabase(manager)), DbSyncResult::Skipped);
    // The first shop still has no version, which shows that nothing was stored for it.
    QCOMPARE(serverVersion(a), QString());
    QVERIFY(other.sync.databaseRecord().record().version_token.isEmpty());
    // Icons and archives follow the same rule: a refusal gives no installation.
    QCOMPARE(await(other.sync.syncIcons(manager)), false);
    QCOMPARE(await(other.sync.downloadArchiveFiles(manager)), 0);
}

void TestDataSync::failedDownloadLowersTheVersion()
{
    SyncDevice a(m_server, QStringLiteral("sync-h1"));
    const QString manager = registerManager(a, QStringLiteral("13500000009"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    a.change(QStringLiteral("kept here"));

    // The files are unreachable from this device: the download fails and nothing is replaced.
    SyncDevice b(m_server, QStringLiteral("sync-h2"), QStringLiteral("http://127.0.0.1:9"));
    b.device.api.setUserToken(clerkToken(a));
    b.device.api.setClerk(true);
    b.change(QStringLiteral("b's own"));
    // B is made to believe it has version 5 while the server has 1. The two differ, so the check
    // tries to download the copy.
    DbDataModel seen;
    seen.manager_id = manager;
    seen.version_token = QStringLiteral("5");
    b.sync.databaseRecord().save(seen);
    QCOMPARE(await(b.sync.checkAndSyncDatabase(manager)), DbSyncResult::Failed);
    // After the failure the record steps back by one, from 5 to 4, while B's rows and its dirty
    // mark stay as they were.
    QCOMPARE(b.sync.databaseRecord().record().version_token, QStringLiteral("4"));
    QCOMPARE(b.marks(), QStringList{"b's own"});
    QVERIFY(b.database.isDirty());
}

void TestDataSync::anotherAccountNeverGetsThisDatabase()
{
    SyncDevice a(m_server, QStringLiteral("sync-i1"));
    const QString first = registerManager(a, QStringLiteral("13500000010"));
    QCOMPARE(await(a.sync.refreshAll(first)), DbSyncResult::Uploaded);
    a.change(QStringLiteral("first shop"));
    // The archive only gets moved, never opened, so any bytes will do.
    QVERIFY(TestSupport::writeAll(QDir(a.device.path).filePath("fmdb_archive_3.db"), "archive of the first shop"));
    QDir(a.device.path).mkpath("HZTImage");

    a.device.auth.logout();
    QVERIFY(!await(a.device.auth.registerAccount(QStringLiteral("b"), QStringLiteral("secret1"),
                                                 QStringLiteral("13500000011"), QStringLiteral("t@shop.test"))));
    const QString second = a.managerId();
    QVERIFY(second != first);

    QSignalSpy setAside(&a.sync, &DataSyncService::accountDataSetAside);
    // adoptAccount() does all its work before it returns, so the results can be checked directly.
    // The record still names the first manager, and that difference sets the old files aside.
    a.sync.adoptAccount(second);
    QCOMPARE(setAside.size(), 1);
    const QString kept = setAside.first().first().toString();
    // The old manager's id is part of the new file name, so the kept data can be matched to its
    // account later.
    QVERIFY(QFileInfo(kept).fileName().startsWith(QStringLiteral("FMDB.manager-%1-").arg(first)));
    QCOMPARE(SyncDevice::marksIn(kept), QStringList{"first shop"});
    // The renamed archive no longer counts as one, or the second shop would see the first shop's
    // records. The icon folder is gone altogether.
    QVERIFY(a.database.ensureArchivePaths().isEmpty());
    QVERIFY(QFileInfo::exists(QDir(a.device.path).filePath(QStringLiteral("fmdb_archive_3.manager-%1.db").arg(first))));
    QVERIFY(!QFileInfo::exists(QDir(a.device.path).filePath("HZTImage")));
    QVERIFY(!a.database.isDirty());
    QVERIFY(a.sync.databaseRecord().record().manager_id.isEmpty());

    // The new account's first refresh uploads an empty database, never the first shop's.
    QCOMPARE(await(a.sync.refreshAll(second)), DbSyncResult::Uploaded);
    QVERIFY(a.marks().isEmpty());
    // Adopting the same account again changes nothing.
    a.sync.adoptAccount(second);
    // The count is still 1, so no second file was put aside.
    QCOMPARE(setAside.size(), 1);
}

void TestDataSync::iconsInstallOnce()
{
    SyncDevice a(m_server, QStringLiteral("sync-j1"));
    const QString manager = registerManager(a, QStringLiteral("13500000012"));
    QCOMPARE(await(a.sync.syncIcons(manager)), false); // none on the server yet

    QTemporaryDir dir;
    // A file name holds the kind and the goods name, joined by an underscore. One picture lies in
    // a subfolder, which must not keep it from being found.
    TestSupport::writeZip(dir.filePath("icons.zip"), {{"饮料_可乐.png", "png"}, {"sub/零食_薯片.jpg", "jpg"}});
    ServerTestClient client(m_server);
    const Reply up = client.upload("icon", manager, TestSupport::readAll(dir.filePath("icons.zip")),
                                   Identity{a.device.auth.user()->userToken});
    QCOMPARE(up.code(), 0);

    QVERIFY(await(a.sync.syncIcons(manager)));
    // The name is found without its extension here and with it below; both forms have to work.
    QCOMPARE(a.icons.pathFor(QStringLiteral("饮料"), QStringLiteral("可乐")),
             std::optional<QString>(QDir(a.device.path).filePath("HZTImage/饮料_可乐.png")));
    QVERIFY(a.icons.pathFor(QStringLiteral("零食"), QStringLiteral("薯片.jpg")));
    QCOMPARE(a.sync.dataGeneration(), 1);
    // The version is remembered, so the same icons are not installed twice and the result is
    // false.
    QCOMPARE(await(a.sync.syncIcons(manager)), false); // same version
}

void TestDataSync::archivesMadeOnTheServerArrive()
{
    SyncDevice a(m_server, QStringLiteral("sync-l1"));
    const QString manager = registerManager(a, QStringLiteral("13500000014"));
    auto& db = a.database.open();
    // Two of the records lie before the cut at 2025-01-01 and one after it, so two have to move
    // and one has to stay.
    for (const char* time : {"2024.05.01 09:00", "2024.12.31 23:59", "2025.02.01 08:00"}) {
        SQLite::Statement insert(db, "insert into statisticsStorage_1(BG_goodsName, BG_goodsStorageTime) values ('tea', ?)");
        insert.bind(1, time);
        insert.exec();
    }
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);

    // The server moves the records of 2024 into an archive and publishes the smaller copy.
    QProcess archive;
    // The server's program runs a second time as a command on the same data directory while the
    // server itself keeps running.
    archive.start(TestServer::executable(), {"archive", "--data", m_server.dataDir(), "--manager", manager,
                                              "--before", "2025-01-01"});
    QVERIFY(archive.waitForFinished(60000));
    QCOMPARE(archive.exitCode(), 0);

    // The result is the number of archives installed.
    QCOMPARE(await(a.sync.downloadArchiveFiles(manager)), 1);
    const QStringList archives = a.database.ensureArchivePaths();
    QCOMPARE(archives.size(), 1);
    QCOMPARE(QFileInfo(archives.first()).fileName(), QStringLiteral("fmdb_archive_1.db"));
    // Made from a copy sent without the record indexes, it gets them as it is installed.
    QVERIFY(indexNames(archives.first()).contains(QStringLiteral("statisticsStorage_1_storage_time")));
    const QString old = TestSupport::sqlite3(archives.first(),
                                             "select BG_goodsStorageTime from statisticsStorage_1 order by 1;\n");
    QCOMPARE(old.split('\n', Qt::SkipEmptyParts), (QStringList{"2024.05.01 09:00", "2024.12.31 23:59"}));

    // The smaller copy carries a newer version, so the main database is replaced and keeps only
    // the record of 2025.
    QVERIFY(await(a.sync.checkForUpdates(manager)));
    const QString main = TestSupport::sqlite3(a.database.databasePath(),
                                              "select BG_goodsStorageTime from statisticsStorage_1;\n");
    QCOMPARE(main.split('\n', Qt::SkipEmptyParts), QStringList{"2025.02.01 08:00"});
    // The record pages read the main database and then the archive, as one list.
    WarehouseRepository repository(a.database);
    QStringList times;
    for (const WarehouseRecord& record : repository.fetchStockIn({}, 1))
        times << record.time;
    // Newest first across both files: the record from the main database leads, and the two from
    // the archive follow in falling order.
    QCOMPARE(times, (QStringList{"2025.02.01 08:00", "2024.12.31 23:59", "2024.05.01 09:00"}));

    // Archives are downloaded again on every refresh, replacing the copy in place.
    QCOMPARE(await(a.sync.downloadArchiveFiles(manager)), 1);
    // The second download uses the same file name, so there is still one archive and its records
    // do not appear twice.
    QCOMPARE(a.database.ensureArchivePaths().size(), 1);
}

void TestDataSync::archiveWithForeignNameIsSkipped()
{
    SyncDevice a(m_server, QStringLiteral("sync-k1"));
    const QString manager = registerManager(a, QStringLiteral("13500000013"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    // The database gets a row and then its bytes are noted, so even a small change to the file
    // would show.
    a.change(QStringLiteral("main"));
    const QByteArray before = TestSupport::readAll(a.database.databasePath());

    // A listed archive whose name would land on the main database.
    TestSupport::sqlite3(m_server.dataDir() + "/server.db",
                         QStringLiteral("insert into archives(manager_id, version_index, download_path, upload_time) "
                                        "values (%1, 1, 'hzt_db_files/team_management/%1/abc/FMDB.zip', 0);\n")
                             .arg(manager));
    QCOMPARE(await(a.sync.downloadArchiveFiles(manager)), 0);
    QCOMPARE(TestSupport::readAll(a.database.databasePath()), before);
    QCOMPARE(a.marks(), QStringList{"main"});
}

// Each answer lacks a readable version, yet none says that the account has no copy. Taking one for
// "no copy yet" would upload the local database over whatever the server holds.
void TestDataSync::unexpectedAnswersUploadNothing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("list led by a text") << QByteArray(R"({"error_code":0,"data":["x",{"version_token":"1"}]})");
    QTest::newRow("an object") << QByteArray(R"({"error_code":0,"data":{}})");
    QTest::newRow("no data") << QByteArray(R"({"error_code":0})");
    QTest::newRow("not JSON") << QByteArray("<html>");
}

void TestDataSync::unexpectedAnswersUploadNothing()
{
    QFETCH(QByteArray, answer);
    cannedAnswer("CheckHztData", answer);
    SyncDevice device(m_server, QStringLiteral("sync-m1"));
    // Only this device's API is turned to the prepared answers. No sign-in is needed, because the
    // second server just returns the file.
    device.device.api.setBaseUrl(m_canned.apiBaseUrl() + "/_test/canned");
    device.change(QStringLiteral("local"));
    QSignalSpy overlay(&device.sync, &DataSyncService::changed);
    QCOMPARE(await(device.sync.checkAndSyncDatabase(QStringLiteral("77"))), DbSyncResult::Skipped);
    QVERIFY(overlay.isEmpty()); // no upload was started
    QVERIFY(device.sync.databaseRecord().record().version_token.isEmpty());
    QCOMPARE(device.marks(), QStringList{"local"});
    // The local change is neither lost nor taken for sent, so it can go up after a proper check.
    QVERIFY(device.database.isDirty());
}

void TestDataSync::badCopiesNeverReplaceTheDatabase_data()
{
    QTest::addColumn<ZipEntries>("entries"); // empty: the zip is cut short
    QTest::addColumn<bool>("installs");
    const QByteArray team = databaseWithMark(QStringLiteral("team"));
    QTest::newRow("truncated download") << ZipEntries{} << false;
    // A readable zip with the right name inside is not enough; its content has to be a database.
    QTest::newRow("not a database") << ZipEntries{{"FMDB.db", QByteArray(4096, 'x')}} << false;
    // The beginning of a real database, with its header, but one byte short of 512, the smallest
    // page SQLite allows.
    QTest::newRow("511 bytes") << ZipEntries{{"FMDB.db", team.left(511)}} << false;
    // Only the root FMDB.db the server checked is ever installed.
    QTest::newRow("resource fork and a folder") << ZipEntries{{"__MACOSX/FMDB.db", "fork"}, {"data/FMDB.db", team}}
                                                << false;
    QTest::newRow("another name") << ZipEntries{{"shop.db", team}} << false;
    // The nested file comes first in the zip and carries the mark "nested", so the result shows
    // which of the two was taken.
    QTest::newRow("root file after a nested one") << ZipEntries{{"data/FMDB.db", databaseWithMark("nested")},
                                                                {"FMDB.db", team}}
                                                  << true;
}

void TestDataSync::badCopiesNeverReplaceTheDatabase()
{
    QFETCH(ZipEntries, entries);
    QFETCH(bool, installs);
    QTemporaryDir dir;
    QList<std::pair<QString, QByteArray>> zipEntries;
    for (const auto& [name, bytes] : entries)
        zipEntries.append({name, bytes});
    // The row without entries starts from a good zip, which is then cut in half below. A zip keeps
    // its directory at the end, so the shortened file can't be read.
    if (zipEntries.isEmpty())
        zipEntries.append({"FMDB.db", databaseWithMark(QStringLiteral("team"))});
    TestSupport::writeZip(dir.filePath("copy.zip"), zipEntries);
    QByteArray zip = TestSupport::readAll(dir.filePath("copy.zip"));
    if (entries.isEmpty())
        zip.truncate(zip.size() / 2);
    cannedAnswer("copy.zip", zip);
    // The answer offers version 9 under a full address on the second server. The device has no
    // version, so it always tries to download.
    cannedAnswer("CheckHztData", QStringLiteral(R"({"error_code":0,"data":[{"manager_id":"77","version_token":"9",)"
                                                R"("download_path":"%1"}]})")
                                     .arg(cannedUrl("copy.zip"))
                                     .toUtf8());

    SyncDevice device(m_server, QStringLiteral("sync-n1"));
    device.device.api.setBaseUrl(m_canned.apiBaseUrl() + "/_test/canned");
    device.change(QStringLiteral("local"));
    // Noted byte by byte, because a failed installation must leave the file exactly as it was.
    const QByteArray before = TestSupport::readAll(device.database.databasePath());
    const DbSyncResult result = await(device.sync.checkAndSyncDatabase(QStringLiteral("77")));
    if (installs) {
        QCOMPARE(result, DbSyncResult::Updated);
        QCOMPARE(device.marks(), QStringList{"team"});
        QCOMPARE(device.sync.databaseRecord().record().version_token, QStringLiteral("9"));
    } else {
        QCOMPARE(result, DbSyncResult::Failed);
        QCOMPARE(TestSupport::readAll(device.database.databasePath()), before);
        QCOMPARE(device.marks(), QStringList{"local"});
        // After a failure the local change still waits to be sent.
        QVERIFY(device.database.isDirty());
    }
}

void TestDataSync::downloadUrls_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("absolute") << "https://cdn.test/x.zip" << "https://cdn.test/x.zip";
    // Only the folder name tells this row from the next: team_management2 goes to the global host
    // and team_management to the ordinary one.
    QTest::newRow("global files") << "hzt_db_files/team_management2/7/a.zip" << "https://global.test/hzt_db_files/team_management2/7/a.zip";
    QTest::newRow("files") << "hzt_db_files/team_management/7/a.zip" << "https://files.test/hzt_db_files/team_management/7/a.zip";
    QTest::newRow("web") << "other/a.zip" << "https://web.test/other/a.zip";
}

void TestDataSync::downloadUrls()
{
    QTemporaryDir dir;
    // One host ends in a slash and the others do not; the expected addresses have a single slash
    // either way.
    const QByteArray hostsJson =
        R"({"webHost":"https://web.test","fileHost":"https://files.test/","globalFileHost":"https://global.test"})";
    QVERIFY(TestSupport::writeAll(dir.filePath("service_hosts.json"), hostsJson));
    const ServiceHosts hosts = ServiceHosts::load(dir.path());
    QFETCH(QString, path);
    QTEST(DataSyncService::buildDownloadUrl(hosts, path), "url");
}

void TestDataSync::staleUploadKeepsChangesAndInstallsTheTeamCopy_data()
{
    QTest::addColumn<bool>("byArchive"); // the newer copy comes from an archive run, else from another device
    QTest::newRow("another device uploaded") << false;
    QTest::newRow("an archive run published") << true;
}

void TestDataSync::staleUploadKeepsChangesAndInstallsTheTeamCopy()
{
    QFETCH(bool, byArchive);
    SyncDevice a(m_server, QStringLiteral("sync-o1"));
    // Both rows run against the same server, so each needs a phone number of its own.
    const QString manager = registerManager(a, byArchive ? QStringLiteral("13500000021") : QStringLiteral("13500000020"));
    auto& db = a.database.open();
    // This record of 2024 gives the archive run something to move; in the other row it just stays.
    db.exec("insert into statisticsStorage_1(BG_goodsName, BG_goodsStorageTime) values ('old tea', '2024.05.01 09:00')");
    a.change(QStringLiteral("base"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    SyncDevice b(m_server, QStringLiteral("sync-o2"));
    b.device.api.setUserToken(clerkToken(a));
    b.device.api.setClerk(true);
    // B now has version 1, the base its later change is built on.
    QVERIFY(await(b.sync.checkForUpdates(manager)));

    if (byArchive) {
        QProcess archive;
        archive.start(TestServer::executable(), {"archive", "--data", m_server.dataDir(), "--manager", manager,
                                                  "--before", "2025-01-01"});
        QVERIFY(archive.waitForFinished(60000));
        QCOMPARE(archive.exitCode(), 0);
    } else {
        a.change(QStringLiteral("from A"));
        QVERIFY(await(a.sync.uploadIfDirty(manager)));
    }
    const QString teamVersion = serverVersion(a);
    // Either way the team copy moves on from version 1 to 2 without B knowing.
    QCOMPARE(teamVersion, QStringLiteral("2"));

    // B has not installed that copy; its upload would erase it.
    b.change(QStringLiteral("from B"));
    QSignalSpy kept(&b.sync, &DataSyncService::localChangesKept);
    // The upload notices that the server is ahead of B's version 1 and sends nothing. It keeps B's
    // file aside and installs version 2 within the same call, as the checks below show.
    QCOMPARE(await(b.sync.uploadIfDirty(manager)), std::nullopt);
    QCOMPARE(serverVersion(a), teamVersion);
    QCOMPARE(kept.size(), 1);
    // The kept file is B's whole database and not only the new row, so "base" is in it as well.
    QCOMPARE(SyncDevice::marksIn(kept.first().first().toString()), (QStringList{"base", "from B"}));
    QCOMPARE(b.sync.databaseRecord().record().version_token, teamVersion);
    QCOMPARE(b.sync.dataGeneration(), 2); // the screens reload
    // The archive run leaves test_marks alone, so only "base" remains there; the other device had
    // added "from A".
    QCOMPARE(b.marks(), byArchive ? QStringList{"base"} : (QStringList{"base", "from A"}));
    if (byArchive) {
        // The archived record is in the archive only, not back in the copy.
        QCOMPARE(TestSupport::sqlite3(b.database.databasePath(), "select count(*) from statisticsStorage_1;\n").trimmed(),
                 QStringLiteral("0"));
    }
    QVERIFY(!b.database.isDirty());

    // An upload from the right base goes through.
    b.change(QStringLiteral("B again"));
    QVERIFY(await(b.sync.uploadIfDirty(manager)));
    // B now stands on version 2, so its next upload is accepted as version 3.
    QCOMPARE(serverVersion(a), QString::number(teamVersion.toInt() + 1));
}

void TestDataSync::ownUploadIsRecognisedAfterALostAnswer()
{
    SyncDevice a(m_server, QStringLiteral("sync-p1"));
    const QString manager = registerManager(a, QStringLiteral("13500000022"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    // A copy of the record at version 1, to be put back later.
    const DbDataModel before = a.sync.databaseRecord().record();

    a.change(QStringLiteral("uploaded"));
    QVERIFY(await(a.sync.uploadIfDirty(manager)));
    QCOMPARE(serverVersion(a), QStringLiteral("2"));
    // As if the answer had been lost: the device still believes it has version 1.
    a.sync.databaseRecord().save(before);
    // A second change makes a wrong decision visible: installing version 2 would drop "later" from
    // the database.
    a.change(QStringLiteral("later"));

    QSignalSpy kept(&a.sync, &DataSyncService::localChangesKept);
    QSignalSpy replaced(&a.sync, &DataSyncService::databaseReplaced);
    // The record says 1 and the server says 2, but version 2 is this device's own upload. The
    // check therefore only corrects the record to 2, with nothing installed and nothing kept
    // aside.
    QCOMPARE(await(a.sync.checkAndSyncDatabase(manager)), DbSyncResult::UpToDate);
    QCOMPARE(a.marks(), (QStringList{"uploaded", "later"}));
    QVERIFY(kept.isEmpty());
    QVERIFY(replaced.isEmpty());
    QCOMPARE(a.sync.databaseRecord().record().version_token, QStringLiteral("2"));
    // The change made after that upload is still unsent, so the mark has to stay.
    QVERIFY(a.database.isDirty());
    // The later change goes up on top of the copy the server knows.
    QVERIFY(await(a.sync.uploadIfDirty(manager)));
    QCOMPARE(serverVersion(a), QStringLiteral("3"));
}

void TestDataSync::noUploadBeforeACheckSinceSignIn()
{
    SyncDevice a(m_server, QStringLiteral("sync-q1"));
    const QString manager = registerManager(a, QStringLiteral("13500000023"));
    a.change(QStringLiteral("team data"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);

    // A device that never synced: a change of its near-empty database does not go up.
    SyncDevice c(m_server, QStringLiteral("sync-q2"));
    c.device.api.setUserToken(clerkToken(a));
    c.device.api.setClerk(true);
    // Adopting an account is not a check: the device does not know yet whether the server holds a
    // copy.
    c.sync.adoptAccount(manager);
    c.change(QStringLiteral("fresh device"));
    QCOMPARE(await(c.sync.uploadIfDirty(manager)), std::nullopt);
    // Still version 1, so the team's data was not overwritten by the almost empty database.
    QCOMPARE(serverVersion(a), QStringLiteral("1"));
    // Its first check installs the team copy and keeps the change aside.
    QSignalSpy kept(&c.sync, &DataSyncService::localChangesKept);
    QVERIFY(await(c.sync.checkForUpdates(manager)));
    QCOMPARE(c.marks(), QStringList{"team data"});
    QCOMPARE(kept.size(), 1);

    // Signed out and in again: once more, nothing goes up before a check.
    a.sync.signOut();
    a.sync.adoptAccount(manager);
    // Signing out forgets the earlier check even though the same account returns, because others
    // may have uploaded in the meantime.
    QVERIFY(!a.sync.hasCheckedFor(manager));
    a.change(QStringLiteral("after sign-in"));
    QCOMPARE(await(a.sync.uploadIfDirty(manager)), std::nullopt);
    QCOMPARE(serverVersion(a), QStringLiteral("1"));
    // The server still has version 1, so nothing is installed. This check is what allows the next
    // upload, which becomes version 2.
    QCOMPARE(await(a.sync.checkAndSyncDatabase(manager)), DbSyncResult::UpToDate);
    QVERIFY(await(a.sync.uploadIfDirty(manager)));
    QCOMPARE(serverVersion(a), QStringLiteral("2"));
}

void TestDataSync::answersForAnotherAccountAreDropped()
{
    SyncDevice first(m_server, QStringLiteral("sync-r1"));
    const QString shop1 = registerManager(first, QStringLiteral("13500000024"));
    first.change(QStringLiteral("shop one"));
    QCOMPARE(await(first.sync.refreshAll(shop1)), DbSyncResult::Uploaded);

    // Another installation of shop one's manager, whose check is under way when
    // the user signs out and another manager signs in.
    SyncDevice d(m_server, QStringLiteral("sync-r2"));
    // login() gives back an error text or nothing, so the negation means success.
    QVERIFY(!await(d.device.auth.login(QStringLiteral("13500000024"), QStringLiteral("secret1"))));
    d.sync.adoptAccount(shop1);
    // The check has started and is waiting for the server when the account changes below. It is
    // awaited only after the second manager has signed in.
    auto check = d.sync.checkAndSyncDatabase(shop1);
    d.device.auth.logout();
    d.sync.signOut();
    const QString shop2 = registerManager(d, QStringLiteral("13500000025"));
    QVERIFY(!shop2.isEmpty() && shop2 != shop1);
    d.sync.adoptAccount(shop2);
    // The answer belongs to shop one, and the device now belongs to shop two. Installing it would
    // show one shop's data to the other, so the check ends as Skipped and leaves no version
    // behind.
    QCOMPARE(await(std::move(check)), DbSyncResult::Skipped);
    QVERIFY(!d.marks().contains(QStringLiteral("shop one")));
    QVERIFY(d.sync.databaseRecord().record().version_token.isEmpty());

    // Shop two's first refresh uploads its own (empty) database, never shop one's.
    QCOMPARE(await(d.sync.refreshAll(shop2)), DbSyncResult::Uploaded);
    // The upload went through without a single mark of shop one in the database.
    QVERIFY(d.marks().isEmpty());
    QCOMPARE(d.sync.databaseOwner(), shop2);
}

void TestDataSync::ownerIsKeptApartFromTheVersionRecord()
{
    SyncDevice a(m_server, QStringLiteral("sync-s1"));
    const QString first = registerManager(a, QStringLiteral("13500000026"));
    a.sync.adoptAccount(first);
    a.change(QStringLiteral("first shop"));
    QCOMPARE(await(a.sync.refreshAll(first)), DbSyncResult::Uploaded);
    QCOMPARE(a.sync.databaseOwner(), first);
    // The version record is gone (a reset, a damaged file): the owner still is known.
    QVERIFY(QFile::remove(QDir(a.device.path).filePath(DataSyncService::kDatabaseRecordFile)));
    // A second service over the same files has to learn everything from disk, as after a restart.
    // The service inside a still holds the old record in memory and could not show this.
    DataSyncService restarted(a.database, a.device.api, a.downloads, a.hosts, a.icons);

    a.device.auth.logout();
    const QString second = registerManager(a, QStringLiteral("13500000027"));
    QSignalSpy setAside(&restarted, &DataSyncService::accountDataSetAside);
    // Without a version record, the owner's own file is what tells that the data belongs to the
    // first manager. The database is set aside and the second manager starts with an empty one.
    restarted.adoptAccount(second);
    QCOMPARE(setAside.size(), 1);
    QCOMPARE(SyncDevice::marksIn(setAside.first().first().toString()), QStringList{"first shop"});
    QVERIFY(a.marks().isEmpty());
    QCOMPARE(restarted.databaseOwner(), second);
}

void TestDataSync::syncFilesAreForThisUserOnly()
{
    SyncDevice a(m_server, QStringLiteral("sync-t1"));
    const QString manager = registerManager(a, QStringLiteral("13500000028"));
    a.change(QStringLiteral("x"));
    QCOMPARE(await(a.sync.refreshAll(manager)), DbSyncResult::Uploaded);
    // These are the three small files the service writes next to the database during a refresh.
    for (const QString& name : {DataSyncService::kDatabaseRecordFile, DataSyncService::kOwnerFile,
                                DataSyncService::kUploadedFile}) {
        const QFileInfo info(QDir(a.device.path).filePath(name));
        QVERIFY2(info.exists(), qPrintable(name));
        // On Unix, the two user bits repeat the rights of whoever runs the test, so they are taken
        // out before comparing. What remains must be reading and writing for the owner alone.
        QCOMPARE(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

namespace {
// Qt's message handler is a plain function and can't carry a reference to a local list, so the
// list is reached through this pointer. While it is null, messages are dropped.
QStringList* g_logged = nullptr;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_logged)
        g_logged->append(message);
}
} // namespace

void TestDataSync::logsNeverNameACopysPath()
{
    // An easily recognised path part that must not turn up in any message.
    const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Nothing exists at this address, so the download fails, and failing is when a path is most
    // easily logged.
    const QString missing = m_canned.baseUrl() + QStringLiteral("/hzt_db_files/team_management/77/%1/FMDB.zip").arg(secret);
    cannedAnswer("CheckHztData", QStringLiteral(R"({"error_code":0,"data":[{"manager_id":"77","version_token":"9",)"
                                                R"("download_path":"%1"}]})").arg(missing).toUtf8());
    SyncDevice device(m_server, QStringLiteral("sync-u1"));
    device.device.api.setBaseUrl(m_canned.apiBaseUrl() + "/_test/canned");

    QStringList logged;
    g_logged = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    // Switches on the application's categories at every level, so a message that is normally
    // silent is checked too.
    QLoggingCategory::setFilterRules(QStringLiteral("stockmere.*=true"));
    const DbSyncResult result = await(device.sync.checkAndSyncDatabase(QStringLiteral("77")));
    // An upload to an address whose path is as private as a copy's.
    const auto upload = await(device.downloads.uploadDatabase(m_canned.baseUrl() + "/" + secret + "/UploadFilesHztData",
                                                              QStringLiteral("77"), QStringLiteral("/nonexistent.zip")));
    const QString zip = QDir(device.device.path).filePath("x.zip");
    QVERIFY(TestSupport::writeAll(zip, "zip"));
    const auto upload2 = await(device.downloads.uploadDatabase(m_canned.baseUrl() + "/" + secret + "/UploadFilesHztData",
                                                               QStringLiteral("77"), zip));
    // Put back before the results are checked, because a failing check leaves the function at once
    // and the local list goes with it.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    g_logged = nullptr;

    QCOMPARE(result, DbSyncResult::Failed);
    QVERIFY(!upload.record && !upload2.record);
    // The failure must have been logged at all; with an empty log, the search for the path below
    // would prove nothing.
    QVERIFY2(logged.join('\n').contains(QStringLiteral("download failed")), qPrintable(logged.join('\n')));
    QVERIFY2(!logged.join('\n').contains(secret), qPrintable(logged.join('\n')));
}

QTEST_GUILESS_MAIN(TestDataSync)
#include "tst_data_sync.moc"
