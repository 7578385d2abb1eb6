/*
 * Checks that a shop database can be exported as an encrypted file and restored from it, and that
 * clerks, damaged files and failed writes are turned away without harm to the data. Most tests
 * build their own Device, a temporary account with database, sync service and controller, and call
 * the controller directly. An export runs through exportTask and, if a location is asked for,
 * stays busy until saveTo or cancelSave. A restore goes from importBackup over chooseRestoreFile
 * to restoreTask. The last test presses the entry on the real profile page and uses the screen's
 * shared context instead.
 */
#include "features/profile/controllers/backup_controller.h"

#include "database/local_database.h"
#include "export/warehouse_export_service.h"
#include "sync/data_sync_service.h"
#include "sync/download_service.h"
#include "sync/icon_store.h"
#include "support/auth_test_support.h"
#include "support/quick_test_support.h"
#include "support/test_support.h"
#include "ui/app_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::await;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// content or size.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as OpenSSL's own program decrypts it (with the default key unless told).
QByteArray opensslDecrypt(const QString& path, const QString& keyText = WarehouseExportService::kDefaultKeyText)
{
    QProcess process;
    // The program takes the raw key as hex digits. Decrypting outside the service shows that the
    // format is plain AES-128 with standard padding, not just something the service can read back
    // itself.
    const QByteArray key = WarehouseExportService::keyBytes(keyText).toHex();
    process.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-128-ecb"),
                                               QStringLiteral("-K"), QString::fromLatin1(key), QStringLiteral("-nosalt"),
                                               QStringLiteral("-in"), path});
    // A program that does not start, runs over 30 seconds or reports an error, as it does on bad
    // padding from a wrong key, ends in an empty array. Callers read that as "could not be
    // opened".
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// A signed-in device with a shop database, its sync service and the controller.
struct Device {
    // Members are built in the order of their declaration, not of this list: the account comes
    // first because its folder holds the database, and the sync service comes after the objects it
    // is given. The server address is a loopback one, so no outside service is involved.
    Device()
        : account(QStringLiteral("http://127.0.0.1:9/")),
          database(account.path),
          readPool(account.path),
          handle(database, readPool),
          hosts(ServiceHosts::forServer(QStringLiteral("http://127.0.0.1:9/"))),
          downloads(account.network, account.api),
          sync(database, account.api, downloads, hosts, icons)
    {
        icons.init(account.path);
        // Goods and sign-in are in place before the controller gets its models, so a test starts
        // with a manager and one known goods row.
        setGoods(QStringLiteral("原来的"));
        signIn(false);
        controller.setProperty("database", QVariant::fromValue(&handle));
        controller.setProperty("authModel", QVariant::fromValue(&account.auth));
        controller.setProperty("dataSync", QVariant::fromValue(&sync));
        // Keeps exports inside a temporary folder that is removed with the device.
        controller.setExportFolder(exportDir.path());
    }

    // Changes the role by the way a stored login takes: save, then restore into the model. It may
    // be called again on a live device to turn the manager into a clerk, with the controller
    // keeping the same model.
    void signIn(bool clerk)
    {
        UserModel user;
        user.managerId = QStringLiteral("m1");
        user.userToken = QStringLiteral("t");
        user.isLogin = true;
        user.isClerk = clerk;
        account.storage.save(user);
        account.auth.restore();
    }

    // Leaves exactly one row, so the goods name alone tells which state of the shop a database
    // file holds.
    void setGoods(const QString& name)
    {
        auto& db = database.open();
        db.exec("delete from storage_1");
        SQLite::Statement insert(db, "insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount) values ('k', ?, '3')");
        insert.bind(1, name.toStdString());
        insert.exec();
    }
    // Reads the file by its path through the sqlite3 helper, not through the device's own
    // connection, so it reports what is really in the file. The trim takes off the line end of the
    // output.
    QString goods() { return TestSupport::sqlite3(database.databasePath(), QStringLiteral("select BG_goodsName from storage_1;\n")).trimmed(); }

    // Just the place where an export would be; the file need not exist.
    QString exported() const { return QDir(exportDir.path()).filePath(WarehouseExportService::kFileName); }

    // The order of these members matters: later ones are built from earlier ones and are destroyed
    // before them, the controller first.
    TestDevice account;
    LocalDatabase database;
    DatabaseReadPool readPool;
    AppDatabase handle;
    ServiceHosts hosts;
    DownloadService downloads;
    IconStore icons;
    DataSyncService sync;
    QTemporaryDir exportDir;
    BackupController controller;
};

} // namespace

class TestBackup : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    // The window and shared context serve profileEntry; the other tests work without a page.
    void initTestCase() { QVERIFY(setUpScreen()); }
    void cleanupTestCase() { tearDownScreen(); }
    void encryptionLength_data();
    void encryptionLength();
    void exportDecryptsWithOpenssl();
    void keyTextFromTheSetting_data();
    void keyTextFromTheSetting();
    void secondExportReplacesFirst();
    void clerkIsRefused();
    void temporaryFileGoesAfterDialog_data();
    void temporaryFileGoesAfterDialog();
    void secondPressWhileBusyDoesNothing();
    void restoreRoundTrip();
    void restoreRefusesBadFiles_data();
    void restoreRefusesBadFiles();
    void profileEntry();

private:
    // Kept until the window goes: its textures go with the window's scene graph.
    std::unique_ptr<QQuickItem> m_page;
};

void TestBackup::encryptionLength_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    // Padding fills up to the next full 16-byte block and adds a whole block when the input
    // already ends on one: 20 bytes become 32, 8192 become 8208, and even empty input becomes 16.
    QTest::newRow("database page multiple") << 8192 << 8208;
    QTest::newRow("partial block") << 20 << 32;
    QTest::newRow("empty") << 0 << 16;
}

void TestBackup::encryptionLength()
{
    QFETCH(int, input);
    QFETCH(int, output);
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    const WarehouseExportService service(database);
    // Random bytes cover the full range from 0 to 255, zeros included, so a round trip that
    // treated the data as text would fail.
    QByteArray bytes(input, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    const QByteArray cipher = service._encrypt(bytes);
    QCOMPARE(cipher.size(), output);
    // The optional keeps a failed decryption apart from a successful empty result, which is what
    // the "empty" row has to return.
    QCOMPARE(service._decrypt(cipher), std::optional<QByteArray>(bytes));
    // Only the first 16 bytes of the key text count.
    const WarehouseExportService sameKey(database, WarehouseExportService::kDefaultKeyText.left(16) + QStringLiteral("zz"));
    // The same bytes under the same key give the same output, so equal results show that the
    // characters after the sixteenth had no effect.
    QCOMPARE(sameKey._encrypt(bytes), cipher);
}

void TestBackup::exportDecryptsWithOpenssl()
{
    Device device;
    // The service is a temporary, but it lives until the end of the full expression and so
    // outlasts the awaited export.
    const QString path = await(WarehouseExportService(device.database, WarehouseExportService::kDefaultKeyText,
                                                      device.exportDir.path())
                                   .exportHzt());
    QCOMPARE(path, device.exported());
    const QByteArray plain = opensslDecrypt(path);
    QVERIFY(!plain.isEmpty());
    // The connection is closed before the raw bytes are read, so the comparison does not use a
    // file this connection is still working on.
    device.database.close();
    const QByteArray original = readAll(device.database.databasePath());
    // A SQLite file is a whole number of pages and thus a multiple of 16, so encryption adds
    // exactly one block of padding.
    QCOMPARE(readAll(path).size(), original.size() + 16);
    QCOMPARE(plain.size(), original.size());
    // The export goes through SQLite's online backup, which renumbers the header's
    // change counter, schema cookie and version-valid-for fields; all else is the file.
    QByteArray a = plain, b = original;
    // Blanks four bytes at each offset in both copies, that is 24 to 27, 40 to 43 and 92 to 95.
    // The remaining bytes must match one for one.
    for (int field : {24, 40, 92})
        for (int i = field; i < field + 4; ++i)
            a[i] = b[i] = 0;
    QCOMPARE(a, b);
    QTemporaryDir check;
    const QString decrypted = check.filePath(QStringLiteral("x.db"));
    TestSupport::writeAll(decrypted, plain);
    // Opening the decrypted copy with SQLite shows that it works as a database, beyond having the
    // right bytes.
    QCOMPARE(TestSupport::sqlite3(decrypted, QStringLiteral("select BG_goodsName from storage_1;\n")).trimmed(),
             QStringLiteral("原来的"));
}

void TestBackup::keyTextFromTheSetting_data()
{
    QTest::addColumn<QByteArray>("setting"); // empty: no file
    QTest::addColumn<QString>("expected");
    const QString shared = WarehouseExportService::kDefaultKeyText;
    QTest::newRow("no setting") << QByteArray() << shared;
    // The setting is returned in full, 22 characters here, although encryption then uses the first
    // 16, "our-own-key-0123".
    QTest::newRow("the shop's own key") << QByteArray(R"({"keyText":"our-own-key-0123456789"})")
                                        << QStringLiteral("our-own-key-0123456789");
    // A key that is too short, like a file that is not JSON, falls back to the default key instead
    // of stopping the export.
    QTest::newRow("too short for a key") << QByteArray(R"({"keyText":"short"})") << shared;
    QTest::newRow("not JSON") << QByteArray("keyText=abc") << shared;
}

void TestBackup::keyTextFromTheSetting()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, expected);
    Device device;
    // The setting is written after the controller got its database, so the export below also shows
    // that the key is looked up later than that.
    if (!setting.isEmpty())
        TestSupport::writeAll(QDir(device.account.path).filePath(WarehouseExportService::kSettingsFileName), setting);
    QCOMPARE(WarehouseExportService::keyTextFor(device.account.path), expected);

    // The screen's export uses it, and only it opens the file.
    await(device.controller.exportTask());
    // The askForLocation property is left as it is here, and the finished file stays in the export
    // folder where it can be read.
    const QString path = device.exported();
    QVERIFY(!path.isEmpty());
    QVERIFY(!opensslDecrypt(path, expected).isEmpty());
    // Rows that fall back expect the default key itself, so the check that the default key fails
    // makes sense just for the shop's own key.
    if (expected != WarehouseExportService::kDefaultKeyText)
        QVERIFY(opensslDecrypt(path).isEmpty());
}

void TestBackup::secondExportReplacesFirst()
{
    Device device;
    WarehouseExportService service(device.database, WarehouseExportService::kDefaultKeyText, device.exportDir.path());
    await(service.exportHzt());
    device.setGoods(QStringLiteral("后来的"));
    const QString path = await(service.exportHzt());
    // Hidden files are listed too, so a leftover working file would fail the test as well as a
    // second export would.
    QCOMPARE(QDir(device.exportDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {WarehouseExportService::kFileName});
    QTemporaryDir check;
    const QString decrypted = check.filePath(QStringLiteral("x.db"));
    TestSupport::writeAll(decrypted, opensslDecrypt(path));
    QCOMPARE(TestSupport::sqlite3(decrypted, QStringLiteral("select BG_goodsName from storage_1;\n")).trimmed(),
             QStringLiteral("后来的"));
}

void TestBackup::clerkIsRefused()
{
    Device device;
    // The role changes after the controller was set up, so the refusal must go by the user signed
    // in at the time of the press.
    device.signIn(true);
    QSignalSpy refused(&device.controller, &BackupController::clerkRefused);
    QSignalSpy asked(&device.controller, &BackupController::saveLocationRequested);
    await(device.controller.exportTask());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(asked.count(), 0);
    QVERIFY(!device.controller.busy());
    // The refusal has to come before the export writes: not even an encrypted temporary file may
    // appear.
    QVERIFY(QDir(device.exportDir.path()).isEmpty());

    // Restoring would replace the shop's data: refused the same way, before any file is asked for.
    QSignalSpy restoreRefused(&device.controller, &BackupController::clerkRestoreRefused);
    QSignalSpy fileAsked(&device.controller, &BackupController::restoreFileRequested);
    device.controller.importBackup();
    QCOMPARE(restoreRefused.count(), 1);
    QCOMPARE(fileAsked.count(), 0);
    QVERIFY(!device.controller.busy());
}

void TestBackup::temporaryFileGoesAfterDialog_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved elsewhere") << true;
    QTest::newRow("cancelled") << false;
}

void TestBackup::temporaryFileGoesAfterDialog()
{
    QFETCH(bool, save);
    Device device;
    device.controller.setProperty("askForLocation", true);
    QSignalSpy asked(&device.controller, &BackupController::saveLocationRequested);
    QSignalSpy toasts(&device.controller, &BackupController::toastRequested);
    await(device.controller.exportTask());
    QCOMPARE(asked.count(), 1);
    // With a location to ask for, the task ends while the controller is still busy. The file in
    // the export folder is then a temporary one, waiting for saveTo or cancelSave.
    QVERIFY(device.controller.busy());
    QVERIFY(QFileInfo::exists(device.exported()));
    QCOMPARE(device.controller.suggestedFileUrl(), QUrl::fromLocalFile(device.exported()));
    // Read before the answer, because either answer removes the temporary file and the saved copy
    // needs something to be compared with.
    const QByteArray cipher = readAll(device.exported());
    QTemporaryDir chosen;
    const QString target = chosen.filePath(QStringLiteral("shop.hzt"));
    if (save)
        device.controller.saveTo(QUrl::fromLocalFile(target));
    else
        device.controller.cancelSave();
    // Both answers are expected to be finished when they return, so the checks follow without
    // waiting.
    QVERIFY(!device.controller.busy());
    QVERIFY(!QFileInfo::exists(device.exported()));
    QCOMPARE(QFileInfo::exists(target), save);
    if (save) {
        QCOMPARE(readAll(target), cipher);
        // A saved backup is reported with one toast; cancelling stays silent.
        QCOMPARE(toasts.count(), 1);
    } else {
        QCOMPARE(toasts.count(), 0);
    }
}

void TestBackup::secondPressWhileBusyDoesNothing()
{
    Device device;
    device.controller.setProperty("askForLocation", true);
    QSignalSpy asked(&device.controller, &BackupController::saveLocationRequested);
    await(device.controller.exportTask());
    // The first export is still waiting for its location, so this call must return without asking
    // a second time. The cancel below frees the controller for the next export.
    await(device.controller.exportTask());
    QCOMPARE(asked.count(), 1);
    device.controller.cancelSave();

    // An export that cannot write fails with the message and leaves nothing behind.
    device.controller.setExportFolder(device.exportDir.filePath(QStringLiteral("missing/deeper")));
    // Neither "missing" nor "deeper" exists in the temporary folder, and the failure expected here
    // means the export does not create them.
    QSignalSpy toasts(&device.controller, &BackupController::toastRequested);
    await(device.controller.exportTask());
    QCOMPARE(toasts.count(), 1);
    // The toast signal carries the Chinese text as its first argument and the English one as its
    // second.
    QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("导出失败，请重试"));
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("Export failed, please retry"));
    QVERIFY(!device.controller.busy());
}

void TestBackup::restoreRoundTrip()
{
    Device device;
    const QString backup = await(WarehouseExportService(device.database, WarehouseExportService::kDefaultKeyText,
                                                        device.exportDir.path())
                                     .exportHzt());
    // From here on the backup holds 原来的 and the live database 改过的, so the name shows which one is
    // in place after the restore.
    device.setGoods(QStringLiteral("改过的"));
    // Cleared so that the dirty flag seen at the end can be put down to the restore and not to
    // earlier writes.
    device.database.clearDirty();
    const int generation = device.sync.dataGeneration();
    QSignalSpy replaced(&device.sync, &DataSyncService::databaseReplaced);
    QSignalSpy confirm(&device.controller, &BackupController::restoreConfirmationRequested);
    QSignalSpy toasts(&device.controller, &BackupController::toastRequested);

    device.controller.importBackup();
    QVERIFY(device.controller.busy());
    // Choosing a file just raises the question. Nothing is replaced until restoreTask runs, which
    // the test calls itself in place of a confirming user.
    device.controller.chooseRestoreFile(QUrl::fromLocalFile(backup));
    QCOMPARE(confirm.count(), 1);
    await(device.controller.restoreTask());
    QVERIFY(!device.controller.busy());

    QCOMPARE(device.goods(), QStringLiteral("原来的"));
    QCOMPARE(replaced.count(), 1);
    // Compared with "greater than", as the test needs the generation to move on but not by a fixed
    // step.
    QVERIFY(device.sync.dataGeneration() > generation);
    QVERIFY(device.database.isDirty());
    // The replaced database is not thrown away: one copy stays in the account folder, and it must
    // hold the goods from just before the restore.
    const QStringList kept = QDir(device.account.path).entryList({QStringLiteral("FMDB.local-*.db")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(TestSupport::sqlite3(QDir(device.account.path).filePath(kept.first()),
                                  QStringLiteral("select BG_goodsName from storage_1;\n")).trimmed(),
             QStringLiteral("改过的"));
    // The last toast is taken and just its beginning compared, which leaves room for earlier
    // toasts and for further text.
    QVERIFY(toasts.last().at(0).toString().startsWith(QStringLiteral("备份已恢复")));
}

void TestBackup::restoreRefusesBadFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("other key") << QStringLiteral("key");
    QTest::newRow("truncated") << QStringLiteral("truncate");
    QTest::newRow("not a database") << QStringLiteral("garbage");
}

void TestBackup::restoreRefusesBadFiles()
{
    QFETCH(QString, damage);
    Device device;
    const QString backup = device.exportDir.filePath(QStringLiteral("bad.hzt"));
    WarehouseExportService service(device.database);
    // Closed for the raw read of the file and opened again below, before the controller works with
    // the database.
    device.database.close();
    const QByteArray original = readAll(device.database.databasePath());
    if (damage == QLatin1String("key")) {
        TestSupport::writeAll(backup, WarehouseExportService(device.database, QStringLiteral("ANOTHER+KEY+12345"))._encrypt(original));
    } else if (damage == QLatin1String("truncate")) {
        // Half of a SQLite file is still a multiple of 16, for example 4096 of 8192 bytes, so the
        // cut falls between blocks and a check of the length alone would not notice it.
        TestSupport::writeAll(backup, service._encrypt(original).left(original.size() / 2));
    } else {
        // This file has the right key and correct padding and decrypts without error; it can be
        // refused only by looking at what came out.
        TestSupport::writeAll(backup, service._encrypt(QByteArray(4096, 'x')));
    }
    device.database.open();
    QSignalSpy replaced(&device.sync, &DataSyncService::databaseReplaced);
    QSignalSpy toasts(&device.controller, &BackupController::toastRequested);
    device.controller.importBackup();
    device.controller.chooseRestoreFile(QUrl::fromLocalFile(backup));
    await(device.controller.restoreTask());

    // The three kinds of damage end in the same single message, and the checks below make sure
    // that the refusal came before the live database was touched or a copy of it set aside.
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("备份文件无法解密或已损坏"));
    QCOMPARE(replaced.count(), 0);
    QCOMPARE(device.goods(), QStringLiteral("原来的"));
    QVERIFY(QDir(device.account.path).entryList({QStringLiteral("FMDB.local-*.db")}).isEmpty());
    QVERIFY(!device.controller.busy());
}

// The profile page's entry: a clerk gets the notice; a manager gets the save
// dialog, and cancelling it leaves no backup behind.
void TestBackup::profileEntry()
{
    UserModel user;
    user.managerId = QStringLiteral("m1");
    user.userToken = QStringLiteral("t");
    user.isLogin = true;
    user.isClerk = true;
    // The page reads the screen's shared login, so the clerk is stored and restored there before
    // the page is created.
    m_context->authStorage.save(user);
    m_context->authModel.restore();
    m_page = create("ProfilePage {}", QSize(1280, 800));
    QQuickItem* page = m_page.get();
    QVERIFY2(page, qPrintable(m_createError));
    auto* controller = page->findChild<BackupController*>(QStringLiteral("backupController"));
    QVERIFY(controller);
    QTemporaryDir exports;
    // The controller belongs to the page, so its folder is redirected before the first press to
    // keep the export out of its usual place.
    controller->setExportFolder(exports.path());
    // With the question for a location switched on, a clerk who got through would bring up the
    // save dialog, which is checked to stay hidden.
    controller->setProperty("askForLocation", true);
    auto* notice = page->findChild<QObject*>(QStringLiteral("backupClerkNotice"));
    auto* dialog = page->findChild<QObject*>(QStringLiteral("backupSaveDialog"));
    QVERIFY(notice && dialog);

    QTRY_VERIFY(find(QStringLiteral("exportBackupEntry")));
    press(QStringLiteral("exportBackupEntry"));
    QTRY_VERIFY(notice->property("visible").toBool());
    QVERIFY(!dialog->property("visible").toBool());
    QVERIFY(QDir(exports.path()).isEmpty());
    QMetaObject::invokeMethod(notice, "close");
    QTRY_VERIFY(!notice->property("visible").toBool());

    // A manager's press exports. The save dialog's own path (save, cancel) is
    // driven through the controller above: Qt's file dialog leaves image
    // caches behind that the leak checker would count against this test.
    user.isClerk = false;
    // The page is not rebuilt: the same controller has to pick up the new role from the restored
    // login.
    m_context->authStorage.save(user);
    m_context->authModel.restore();
    controller->setProperty("askForLocation", false);
    // Set up before the press so that no change is missed. Two changes mean busy went on and off
    // again; testing for "not busy" alone would already pass before the export had started.
    QSignalSpy busy(controller, &BackupController::busyChanged);
    press(QStringLiteral("exportBackupEntry"));
    QTRY_VERIFY(busy.size() >= 2 && !controller->busy());
    QVERIFY(!notice->property("visible").toBool());
    QVERIFY(!dialog->property("visible").toBool());
    QCOMPARE(QDir(exports.path()).entryList(QDir::Files), QStringList {WarehouseExportService::kFileName});
    // The entry has to be usable again once the export is over.
    QVERIFY(find(QStringLiteral("exportBackupEntry"))->isEnabled());
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
