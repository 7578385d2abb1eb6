/*
 * Drives the profile controllers as their pages would and checks the texts they emit, the answers
 * of a real test server and the rows left in a local database. Tests that need the server share
 * one instance, started once, and register a manager under a fresh phone number, so their shops do
 * not mix. The warehouse list tests use no server: each builds a Shop with known stock in a
 * temporary directory. Asynchronous operations are awaited before their outcome is checked, except
 * where a test has to look at a password prompt that is still open.
 */
#include "features/profile/controllers/credential_controller.h"
#include "features/profile/controllers/qr_code.h"
#include "features/profile/controllers/team_controller.h"
#include "features/profile/controllers/warehouse_list_controller.h"

#include "database/local_database.h"
#include "features/auth/data/auth_model.h"
#include "features/profile/data/profile_data_model.h"
#include "models/warehouse_model.h"
#include "security/operation_password_store.h"
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "ui/app_database.h"
#include "ui/operation_guard.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QtTest>

using TestSupport::await;

namespace {

// Takes the first argument of each recorded signal, in the order of emission. Comparing the whole
// list checks the texts, their order and that nothing more was said.
QStringList messages(const QSignalSpy& spy)
{
    QStringList list;
    for (const auto& arguments : spy)
        list.append(arguments.at(0).toString());
    return list;
}

// A shop's database with some stock in warehouses 1 and 3.
struct Shop {
    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The directory comes first because the database, the read pool, the warehouse names
    // and the password store take its path, and it is removed only after they are gone. The
    // controller comes last, so the objects whose addresses it is given outlive it.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    WarehouseModel warehouses {dir.path()};
    OperationPasswordStore passwords {dir.path(), 1000};
    OperationGuard guard;
    WarehouseListController controller;

    Shop()
    {
        // The inserts rely on the tables being there as soon as open() returns, so this has to
        // come first.
        auto& db = database.open();
        // Warehouse 1 gets two rows with 2.5 + 4 = 6.5 and warehouse 3 one row with 10, so the
        // whole stock is 16.5. The tests below depend on both the sums and the row counts.
        db.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount) values ('k', 'a', '2.5'), ('k', 'b', '4')");
        db.exec("insert into storage_3 (BG_goodsKind, BG_goodsName, BG_goodsCount) values ('k', 'c', '10')");
        warehouses.restore();
        // Without a password in the store, the guard lets an operation pass without a prompt.
        // Tests that want the prompt set a password first.
        guard.setStore(&passwords);
        controller.setDatabase(&handle);
        controller.setWarehouseModel(&warehouses);
        controller.setGuard(&guard);
    }

    // Reads through a separate helper that is given the database's path, not through the
    // controller's handle, so a check sees what was really written. The answer is trimmed text: a
    // count of two comes back as "2".
    QString value(const QString& sql) { return TestSupport::sqlite3(database.databasePath(), sql + ";\n").trimmed(); }
};

} // namespace

class TestProfileControllers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. If the server does not start, the check
    // fails and the tests are not run.
    void initTestCase() { QVERIFY(m_server.start()); }

    // Warehouse dialog of a clerk.
    void selectionForLevel_data();
    void selectionForLevel();
    void levelForSelection_data();
    void levelForSelection();
    void warehouseDialogTogglesAndSends();

    // Credential page.
    void sanitizedFileName_data();
    void sanitizedFileName();
    void qrImageShowsTheToken();
    void saveImageWritesAndHandsOn();
    void resetThroughThePage();

    // Team view.
    void addStaffAndPermission();
    void shopName();

    // Warehouse views.
    void tilesTotalsAndSwitching();
    void renameWritesAllNamesToTheDatabase();
    void clearAsksNameThenPassword_data();
    void clearAsksNameThenPassword();
    void clearEndsWithTheScreen();

private:
    TestServer m_server;
    int m_nextPhone = 0;
    // Pads the counter to four digits, so the first call ends in 0001 and the second in 0002. The
    // number keeps its eleven digits up to the 9999th call.
    QString nextPhone() { return QStringLiteral("1360000%1").arg(++m_nextPhone, 4, 10, QLatin1Char('0')); }
};

void TestProfileControllers::selectionForLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QList<int>>("selection");
    const QList<int> all {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // An empty level grants all ten warehouses, while a text without any usable number, as in the
    // last row, grants none. The two cases must stay apart.
    QTest::newRow("empty means all") << "" << all;
    QTest::newRow("full list") << "1,2,3,4,5,6,7,8,9,10" << all;
    QTest::newRow("some") << "1,3,4" << QList<int> {1, 3, 4};
    QTest::newRow("blanks around numbers") << " 3 , 1 " << QList<int> {1, 3};
    // Split at the commas, this gives 0, 11, 5, x and -2. Only 5 is a number from 1 to 10; the bad
    // parts are dropped without spoiling the good one.
    QTest::newRow("out of range and words dropped") << "0,11,5,x,-2" << QList<int> {5};
    QTest::newRow("all ten in another order") << "10,9,8,7,6,5,4,3,2,1" << all;
    QTest::newRow("nothing usable") << "abc" << QList<int> {};
}

void TestProfileControllers::selectionForLevel()
{
    QFETCH(QString, level);
    QFETCH(QList<int>, selection);
    const QSet<int> got = WarehouseAccessController::selectionFor(level);
    // Both sides are sets, so the order of the numbers in the text plays no part in the
    // comparison.
    QCOMPARE(got, QSet<int>(selection.cbegin(), selection.cend()));
}

void TestProfileControllers::levelForSelection_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QString>("level");
    // The order is that of numbers, not of text: sorted as strings, "10" would come before "2".
    // The server refuses a descending list such as "10,2".
    QTest::newRow("ten and two ascending") << QList<int> {10, 2} << "2,10";
    QTest::newRow("one") << QList<int> {7} << "7";
    QTest::newRow("all") << QList<int> {5, 1, 2, 3, 4, 6, 7, 8, 9, 10} << "1,2,3,4,5,6,7,8,9,10";
    // No selection becomes "", which selectionFor() reads back as all ten. An empty selection must
    // therefore be stopped before it is sent, which the dialog test below checks.
    QTest::newRow("none") << QList<int> {} << "";
}

void TestProfileControllers::levelForSelection()
{
    QFETCH(QList<int>, selection);
    // A QSet has no order of its own, so the ascending text can only come from levelFor(). QTEST
    // compares the result with the named column of the current row.
    QTEST(WarehouseAccessController::levelFor(QSet<int>(selection.cbegin(), selection.cend())), "level");
}

void TestProfileControllers::warehouseDialogTogglesAndSends()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-wh-dialog"));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel profile(device.auth, device.api);
    QCOMPARE(await(profile.createClerk(QStringLiteral("Ma"))), std::nullopt);
    // createClerk() reloads the list before it ends, so the only clerk of this new shop is the
    // first entry. A copy is kept because later updates change the list.
    const ClerkModel clerk = profile.clerks().constFirst();
    QCOMPARE(clerk.warehouseLevel, QString());

    WarehouseAccessController access;
    access.setProfileData(&profile);
    QSignalSpy said(&access, &WarehouseAccessController::message);
    QSignalSpy saved(&access, &WarehouseAccessController::saved);

    // "" opens with every box ticked; confirming unchanged sends the full list.
    access.begin(clerk.clerkId, QStringLiteral("Ma"), clerk.warehouseLevel);
    QVERIFY(access.allSelected());
    await(access.confirmTask());
    QCOMPARE(messages(said), QStringList {QStringLiteral("已更新 Ma 的仓库权限")});
    QCOMPARE(saved.count(), 1);
    // Loading again asks the server, so the next check is about what was stored there. The empty
    // level has become the written-out list of all ten.
    await(profile.loadClerks());
    QCOMPARE(profile.clerks().constFirst().warehouseLevel, WarehouseAccessController::kAllLevel);

    // "全部" clears a full selection; an empty one is refused before any request.
    access.toggleAll();
    QVERIFY(access.selection().isEmpty());
    await(access.confirmTask());
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("请至少选择一个仓库"));
    // The count is still 1: a refused selection gives a message but no saved() signal.
    QCOMPARE(saved.count(), 1);

    // Ten, then two: sent ascending.
    access.toggle(10);
    access.toggle(2);
    access.toggle(11); // not a warehouse
    QCOMPARE(access.selectedList(), (QVariantList {2, 10}));
    QVERIFY(!access.allSelected());
    await(access.confirmTask());
    QCOMPARE(saved.count(), 2);
    // Checked twice: first the model's own entry right after the update, then, after a reload,
    // what the server kept.
    QCOMPARE(profile.clerks().constFirst().warehouseLevel, QStringLiteral("2,10"));
    await(profile.loadClerks());
    QCOMPARE(profile.clerks().constFirst().warehouseLevel, QStringLiteral("2,10"));

    // Reopening from the stored level; "全部" with a partial selection selects all.
    access.begin(clerk.clerkId, QStringLiteral("Ma"), QStringLiteral("2,10"));
    QVERIFY(access.isSelected(2) && access.isSelected(10) && !access.isSelected(3));
    access.toggle(2);
    QCOMPARE(access.selectedList(), (QVariantList {10}));
    access.toggleAll();
    QVERIFY(access.allSelected());

    // A clerk of no shop: the server's refusal is the message, the dialog stays.
    access.begin(QStringLiteral("999999"), QStringLiteral("Ghost"), QString());
    await(access.confirmTask());
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("店员不存在"));
    QCOMPARE(saved.count(), 2);
    QVERIFY(!access.busy());
}

void TestProfileControllers::sanitizedFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("letters, digits, underscore") << "Amy_2" << "登录凭证_Amy_2.png";
    // Ideographs are kept because shop staff often carry such names; only characters outside the
    // accepted ranges are replaced.
    QTest::newRow("ideographs kept") << "小王" << "登录凭证_小王.png";
    // Each character that is not accepted becomes one underscore: the blank gives one, and "/../"
    // gives four. No separator is left, so a name cannot lead out of the image directory.
    QTest::newRow("blank and punctuation") << "Li Lei/../x" << "登录凭证_Li_Lei____x.png";
    // The accented letter and both full-width brackets are replaced, one underscore each, while
    // the ideographs between the brackets stay.
    QTest::newRow("full-width and accents") << QStringLiteral("Zoë（店长）") << "登录凭证_Zo__店长_.png";
    // The accepted ideographs end at U+9FA5; U+9FA6, the very next character, is already replaced.
    QTest::newRow("last ideograph of the range") << QStringLiteral("\u9FA5\u9FA6") << QStringLiteral("登录凭证_\u9FA5_.png");
    // This character takes two UTF-16 units in a QString but must give one underscore, so the
    // replacement has to work on whole characters, not on units.
    QTest::newRow("one character outside the basic plane") << QStringLiteral("a\U0001F600b") << "登录凭证_a_b.png";
    QTest::newRow("empty") << "" << "登录凭证_.png";
}

void TestProfileControllers::sanitizedFileName()
{
    QFETCH(QString, name);
    QTEST(CredentialController::imageFileName(name), "file");
}

void TestProfileControllers::qrImageShowsTheToken()
{
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
    const auto grid = QrCode::modules(token);
    QVERIFY(!grid.isEmpty());
    // Finder patterns sit in three corners: a dark outer ring with a light ring inside.
    const int n = int(grid.size());
    // A finder pattern is seven modules wide, hence n - 7 for the far corners. The offsets 0 and 6
    // hit the dark outer ring, 3 the dark centre and 1 the light ring. The bottom right corner has
    // no such pattern.
    for (const auto& [x, y] : QList<std::pair<int, int>> {{0, 0}, {n - 7, 0}, {0, n - 7}}) {
        QVERIFY(grid[y][x] && grid[y + 6][x + 6] && grid[y + 3][x + 3]);
        QVERIFY(!grid[y + 1][x + 1]);
    }
    // An empty text gives an empty grid, not the code of an empty string.
    QVERIFY(QrCode::modules(QString()).isEmpty());
    QVERIFY(QrCode::modules(token + QStringLiteral("x")) != grid);

    // The image draws every module where the grid has it, inside a white quiet zone.
    const QImage image = QrCode::render(token, 720);
    QCOMPARE(image.size(), QSize(720, 720));
    // The quiet zone is four modules on each side, so the picture is n + 8 modules wide. With n =
    // 33, for example, a module is 720 / 41, about 17.6 pixels, and the margin about 70.
    const qreal module = 720.0 / (n + 8);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Samples the middle of each module: 4 skips the quiet zone and 0.5 goes to the
            // centre. A module need not be a whole number of pixels wide, so pixels at its edges
            // could belong to a neighbour.
            const QPoint centre(int((x + 4 + 0.5) * module), int((y + 4 + 0.5) * module));
            QCOMPARE(qGray(image.pixel(centre)) < 128, bool(grid[y][x]));
        }
    }
    // Two pixels in from opposite corners lies well inside the quiet zone, which must be pure
    // white and not merely light.
    QCOMPARE(image.pixel(2, 2), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(717, 717), qRgb(255, 255, 255));
}

void TestProfileControllers::saveImageWritesAndHandsOn()
{
    // Declared before the controller, so the directory still exists when the controller is
    // destroyed and removes its last picture.
    QTemporaryDir dir;
    CredentialController credential;
    credential.setImageDirectory(dir.path());
    QString sharedPath;
    QString sharedTitle;
    // Takes the place of the platform's sharing and records what it is handed. Returning true
    // reports that the share worked; the failing case is at the end of this test.
    credential.setShareHandler([&](const QString& path, const QString& title) {
        sharedPath = path;
        sharedTitle = title;
        return true;
    });
    QSignalSpy said(&credential, &CredentialController::message);

    // Without a token nothing is written.
    credential.begin(QStringLiteral("5"), QStringLiteral("小王 A"), QStringLiteral("5"), QString());
    credential.saveImage();
    QVERIFY(sharedPath.isEmpty());
    QCOMPARE(said.count(), 0);

    credential.begin(QStringLiteral("5"), QStringLiteral("小王 A"), QStringLiteral("5"), QStringLiteral("tok-123"));
    credential.saveImage();
    QCOMPARE(sharedPath, dir.filePath(QStringLiteral("登录凭证_小王_A.png")));
    // Only the file name is sanitized; the title shows the name as it is, with its blank.
    QCOMPARE(sharedTitle, QStringLiteral("小王 A · 登录凭证"));
    QCOMPARE(said.count(), 0);
    QImage written(sharedPath, "PNG");
    QCOMPARE(written.size(), QSize(720, 720));
    // PNG keeps every pixel, so the file must equal a fresh rendering. The conversion is needed
    // because a loaded image may have another pixel format, and QImage does not treat images of
    // different formats as equal.
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), QrCode::render(QStringLiteral("tok-123"), 720));
    QVERIFY(!credential.saving());
    // The picture is a credential: this user's only, and gone when sharing ends.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(sharedPath).permissions() & ~userBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFileInfo(dir.path()).permissions() & ~userBits,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Opening the page for another clerk ends the earlier share, so the first clerk's picture must
    // be gone.
    credential.begin(QStringLiteral("6"), QStringLiteral("小李"), QStringLiteral("6"), QStringLiteral("tok-456"));
    QVERIFY(!QFileInfo::exists(sharedPath));
    {
        // A second controller in its own scope shows that destruction removes the picture too,
        // without another begin().
        CredentialController closing;
        closing.setImageDirectory(dir.path());
        QString closingPath;
        closing.setShareHandler([&](const QString& path, const QString&) {
            closingPath = path;
            return true;
        });
        closing.begin(QStringLiteral("7"), QStringLiteral("小张"), QStringLiteral("7"), QStringLiteral("tok-789"));
        closing.saveImage();
        QVERIFY(QFileInfo::exists(closingPath));
        // closingPath ends with this scope, so the path is copied out for the check after it.
        sharedPath = closingPath;
    }
    QVERIFY(!QFileInfo::exists(sharedPath));

    // A directory that cannot be made, or a share that fails: the one failure text.
    TestSupport::writeAll(dir.filePath(QStringLiteral("file")), "x");
    credential.setImageDirectory(dir.filePath(QStringLiteral("file/sub")));
    sharedPath.clear();
    // The controller still holds the token of its last begin(), so this attempt gets past the
    // check for a missing token and fails at the directory. The share handler is not reached.
    credential.saveImage();
    QVERIFY(sharedPath.isEmpty());
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("保存失败，请稍后再试"));
    credential.setImageDirectory(dir.path());
    // Now the directory is fine and only the share reports failure. The count of 2 shows one
    // message for each failed attempt.
    credential.setShareHandler([](const QString&, const QString&) { return false; });
    credential.saveImage();
    QCOMPARE(said.count(), 2);
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("保存失败，请稍后再试"));
}

void TestProfileControllers::resetThroughThePage()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-credential"));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel profile(device.auth, device.api);
    QCOMPARE(await(profile.createClerk(QStringLiteral("Wei"))), std::nullopt);
    const ClerkModel clerk = profile.clerks().constFirst();

    CredentialController credential;
    credential.setProfileData(&profile);
    credential.begin(clerk.clerkId, clerk.userName, clerk.clerkId, clerk.userToken);
    QSignalSpy said(&credential, &CredentialController::message);
    QSignalSpy busy(&credential, &CredentialController::busyChanged);
    await(credential.resetTokenTask());
    // Two changes: busy when the request starts and idle when it ends.
    QCOMPARE(busy.count(), 2);
    QVERIFY(!credential.resetting());
    QVERIFY(!credential.token().isEmpty());
    QVERIFY(credential.token() != clerk.userToken);
    // The page and the clerk list must show the same new token; otherwise reopening the page would
    // show the old code.
    QCOMPARE(credential.token(), profile.clerks().constFirst().userToken);
    QCOMPARE(messages(said), QStringList {QStringLiteral("重置成功")});

    // A refusal keeps the code and says the server's text.
    const QString kept = credential.token();
    // The id is unknown to the server, but the token shown is a real one, so the check can tell
    // that a failed reset leaves it in place.
    credential.begin(QStringLiteral("999999"), QStringLiteral("Ghost"), QStringLiteral("999999"), kept);
    await(credential.resetTokenTask());
    QCOMPARE(credential.token(), kept);
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("店员不存在"));

    // No answer at all: the client's text; without any text the fallback.
    device.api.setBaseUrl(QStringLiteral("http://127.0.0.1:9/php"));
    await(credential.resetTokenTask());
    QVERIFY(!said.last().at(0).toString().isEmpty());
    QCOMPARE(credential.token(), kept);
}

void TestProfileControllers::addStaffAndPermission()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-team"));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel profile(device.auth, device.api);
    TeamController team;
    team.setProfileData(&profile);
    team.setAuthModel(&device.auth);
    QSignalSpy said(&team, &TeamController::message);
    QSignalSpy saved(&team, &TeamController::permissionSaved);
    QSignalSpy failed(&team, &TeamController::permissionFailed);

    const QVariantList levels = team.permissionLevels();
    QCOMPARE(levels.size(), 9);
    QCOMPARE(levels.first().toMap().value("level").toString(), QStringLiteral("I级"));
    QCOMPARE(levels.last().toMap().value("level").toString(), QStringLiteral("\u2168级"));
    QCOMPARE(levels.last().toMap().value("level").toString().size(), 2);
    QCOMPARE(levels.at(7).toMap().value("description").toString(), QStringLiteral("仅用：入库、出库功能且不可查看和修改价格"));

    // The blanks are trimmed before the name is sent. The third call uses the bare name, and its
    // refusal shows that this is how the first one was stored.
    await(team.addStaffTask(QStringLiteral("  小王  ")));
    await(team.addStaffTask(QStringLiteral("   ")));
    await(team.addStaffTask(QStringLiteral("小王")));
    QCOMPARE(messages(said), (QStringList {QStringLiteral("已创建店员: 小王"), QStringLiteral("请输入员工姓名"),
                                           QStringLiteral("该店员名称已存在")}));
    QCOMPARE(profile.clerks().size(), 1);
    const QString id = profile.clerks().constFirst().clerkId;

    // Every level the dialog offers is one the server accepts.
    for (const QVariant& level : levels) {
        const QString name = level.toMap().value("level").toString();
        await(team.setPermissionTask(id, QStringLiteral("小王"), name));
        QCOMPARE(said.last().at(0).toString(), QStringLiteral("小王 的权限已设为 ") + name);
        QCOMPARE(profile.clerks().constFirst().powerLevel, name);
    }
    QCOMPARE(saved.count(), 9);
    QCOMPARE(failed.count(), 0);

    // Without a clerk id the request fails with permissionFailed, whose first argument is the
    // text. The saved count stays at the nine successes of the loop.
    await(team.setPermissionTask(QString(), QStringLiteral("小王"), QStringLiteral("II级")));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.last().at(0).toString(), QStringLiteral("店员信息异常"));
    QCOMPARE(saved.count(), 9);
    QVERIFY(!team.busy());
}

void TestProfileControllers::shopName()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-shop"));
    QVERIFY(registerManager(device, nextPhone()));
    TeamController team;
    team.setAuthModel(&device.auth);
    QSignalSpy said(&team, &TeamController::message);

    // A blank shop name is dropped without a word, unlike a blank staff name, which gets a
    // message.
    await(team.renameShopTask(QStringLiteral("  ")));
    QCOMPARE(said.count(), 0);
    await(team.renameShopTask(QStringLiteral(" 街角杂货铺 ")));
    QCOMPARE(messages(said), QStringList {QStringLiteral("修改成功")});
    QCOMPARE(device.auth.shopName(), QStringLiteral("街角杂货铺"));

    // A clerk's session may not rename the shop: nothing is sent.
    UserModel clerk = *device.auth.user();
    clerk.isClerk = true;
    device.storage.save(clerk);
    device.auth.restore();
    await(team.renameShopTask(QStringLiteral("别的名字")));
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("店员账号无法修改店铺名称"));
    QCOMPARE(device.auth.shopName(), QStringLiteral("街角杂货铺"));
}

void TestProfileControllers::tilesTotalsAndSwitching()
{
    Shop shop;
    // Watches the model from before the first load and reports inconsistent signals or indexes as
    // test failures.
    QAbstractItemModelTester tester(shop.controller.tiles(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    WarehouseTileModel* tiles = shop.controller.tiles();
    // The ten tiles exist before anything is loaded; only loaded() tells whether their totals have
    // been read.
    QCOMPARE(tiles->rowCount(), 10);
    QVERIFY(!shop.controller.loaded());

    shop.controller.reload();
    QVERIFY(shop.controller.loaded());
    QCOMPARE(shop.controller.totalSum(), 16.5);
    QCOMPARE(WarehouseListController::formatTotal(shop.controller.totalSum()), QStringLiteral("16.50"));
    // A tile's index is its warehouse number less one: index 0 is warehouse 1 with 2.5 + 4, and
    // index 2 is warehouse 3.
    QCOMPARE(tiles->index(0).data(WarehouseTileModel::TotalRole).toDouble(), 6.5);
    QCOMPARE(tiles->index(2).data(WarehouseTileModel::TotalRole).toDouble(), 10.0);
    QCOMPARE(tiles->index(9).data(WarehouseTileModel::WarehouseIdRole).toInt(), 10);
    QCOMPARE(tiles->index(9).data(WarehouseTileModel::NameRole).toString(), QStringLiteral("仓库10"));
    QVERIFY(tiles->index(0).data(WarehouseTileModel::CurrentRole).toBool());

    QSignalSpy said(&shop.controller, &WarehouseListController::message);
    // Attached after reload(), so only the changes made by the switch are counted.
    QSignalSpy rows(tiles, &QAbstractItemModel::dataChanged);
    shop.controller.switchTo(3);
    QCOMPARE(shop.warehouses.activeId(), 3);
    QCOMPARE(messages(said), QStringList {QStringLiteral("已切换到「仓库3」")});
    QVERIFY(!tiles->index(0).data(WarehouseTileModel::CurrentRole).toBool());
    QVERIFY(tiles->index(2).data(WarehouseTileModel::CurrentRole).toBool());
    QCOMPARE(rows.count(), 2); // the old and the new current tile

    // 11 and 0 lie just outside 1 to 10. Both are ignored, with no message and no change of the
    // active warehouse.
    shop.controller.switchTo(11);
    shop.controller.switchTo(0);
    QCOMPARE(shop.warehouses.activeId(), 3);
    QCOMPARE(said.count(), 1);
}

void TestProfileControllers::renameWritesAllNamesToTheDatabase()
{
    Shop shop;
    QSignalSpy said(&shop.controller, &WarehouseListController::message);
    shop.controller.rename(2, QStringLiteral("   "));
    QCOMPARE(said.count(), 0);
    // The row for the names does not exist before the first rename, and a refused blank name must
    // not create it.
    QCOMPARE(shop.value("select count(*) from userInfo_1 where BG_userInfoKey = '1005'"), QStringLiteral("0"));

    shop.controller.rename(2, QStringLiteral(" 东库 "));
    QCOMPARE(messages(said), QStringList {QStringLiteral("仓库已重命名为「东库」")});
    QCOMPARE(shop.warehouses.nameOf(2), QStringLiteral("东库"));
    QCOMPARE(shop.controller.tiles()->index(1).data(WarehouseTileModel::NameRole).toString(), QStringLiteral("东库"));
    QVERIFY(shop.database.isDirty());

    // Every warehouse's table holds all ten names, in order.
    const QString stored = shop.value("select BG_warehouseNameArr from userInfo_7 where BG_userInfoKey = '1005'");
    // The stored text is a JSON array ordered by warehouse number. Each entry holds the name and,
    // under "type", the number as text, so index 9 has type "10".
    const QJsonArray names = QJsonDocument::fromJson(stored.toUtf8()).array();
    QCOMPARE(names.size(), 10);
    QCOMPARE(names.at(0).toObject().value("warehouseName").toString(), QStringLiteral("仓库1"));
    QCOMPARE(names.at(1).toObject().value("warehouseName").toString(), QStringLiteral("东库"));
    QCOMPARE(names.at(9).toObject().value("type").toString(), QStringLiteral("10"));
    // Warehouses 7 and 1 are compared as samples: the text must be the same in both tables, not
    // merely similar.
    QCOMPARE(shop.value("select BG_warehouseNameArr from userInfo_1 where BG_userInfoKey = '1005'"), stored);

    shop.controller.rename(12, QStringLiteral("x"));
    QCOMPARE(said.count(), 1);
}

void TestProfileControllers::clearAsksNameThenPassword_data()
{
    QTest::addColumn<QString>("password");  // set before; "" = none
    QTest::addColumn<QString>("typed");     // the name typed in the second confirmation
    QTest::addColumn<QStringList>("attempts"); // passwords typed into the prompt, in order
    QTest::addColumn<bool>("cancelAtEnd");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("lastMessage");

    const QString done = QStringLiteral("「仓库3」库存已清空");
    // The last message tells the outcomes apart: success and a wrong name say something, while a
    // cancelled prompt ends silently with "".
    QTest::newRow("no password, no prompt") << "" << "仓库3" << QStringList {} << false << true << done;
    QTest::newRow("name with blanks accepted") << "" << "  仓库3 " << QStringList {} << false << true << done;
    // The name is checked before the password, so a wrong name ends the operation at once.
    QTest::newRow("wrong name") << "" << "仓库1" << QStringList {} << false << false
                                << QStringLiteral("仓库名不一致，清空失败");
    QTest::newRow("right password") << "2580" << "仓库3" << QStringList {"2580"} << false << true << done;
    // A wrong password leaves the same prompt open for another try, and blanks around the right
    // one are ignored.
    QTest::newRow("wrong then right") << "2580" << "仓库3" << QStringList {"1111", " 2580 "} << false << true << done;
    QTest::newRow("wrong then cancel") << "2580" << "仓库3" << QStringList {"1111"} << true << false << "";
    QTest::newRow("cancel at once") << "2580" << "仓库3" << QStringList {} << true << false << "";
}

void TestProfileControllers::clearAsksNameThenPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(QStringList, attempts);
    QFETCH(bool, cancelAtEnd);
    QFETCH(bool, cleared);
    QFETCH(QString, lastMessage);

    Shop shop;
    shop.passwords.setPassword(password);
    shop.controller.reload();
    QSignalSpy said(&shop.controller, &WarehouseListController::message);
    QSignalSpy prompts(&shop.guard, &OperationGuard::promptChanged);

    // The task runs up to its end or to the open prompt before this call returns, so the prompt
    // can be checked before anything is awaited.
    auto task = shop.controller.clearWarehouseTask(3, typed);
    // A prompt is expected only when a password is set and the trimmed name matches, which is the
    // order in which the operation asks.
    const bool prompted = !password.isEmpty() && typed.trimmed() == QStringLiteral("仓库3");
    QCOMPARE(shop.guard.promptOpen(), prompted);
    if (prompted) {
        QCOMPARE(shop.guard.action(), QStringLiteral("清空仓库"));
        QVERIFY(shop.controller.busy());
    }
    for (const QString& attempt : attempts) {
        const bool right = attempt.trimmed() == password;
        shop.guard.submit(attempt);
        QCOMPARE(shop.guard.promptOpen(), !right);
        QCOMPARE(shop.guard.wrongPassword(), !right);
    }
    if (cancelAtEnd)
        shop.guard.cancel();
    // Awaited only now: with the prompt still unanswered, the task could not end.
    await(std::move(task));

    QVERIFY(!shop.guard.promptOpen());
    QVERIFY(!shop.controller.busy());
    QCOMPARE(prompts.count() > 0, prompted);
    QCOMPARE(shop.value("select count(*) from storage_3"), cleared ? QStringLiteral("0") : QStringLiteral("1"));
    // The other warehouse's two rows must survive in every case.
    QCOMPARE(shop.value("select count(*) from storage_1"), QStringLiteral("2"));
    // The controller has to bring its totals up to date itself; the test does not call reload()
    // after clearing.
    QCOMPARE(shop.controller.totals().value(3), cleared ? 0.0 : 10.0);
    QCOMPARE(said.isEmpty() ? QString() : said.last().at(0).toString(), lastMessage);
}

void TestProfileControllers::clearEndsWithTheScreen()
{
    Shop shop;
    shop.passwords.setPassword(QStringLiteral("2580"));
    // A screen no longer shown asks nothing and does nothing.
    shop.guard.setActive(false);
    await(shop.controller.clearWarehouseTask(3, QStringLiteral("仓库3")));
    QVERIFY(!shop.guard.promptOpen());
    QCOMPARE(shop.value("select count(*) from storage_3"), QStringLiteral("1"));

    // The screen goes away while its prompt is open: the answer is no.
    auto guard = std::make_unique<OperationGuard>();
    guard->setStore(&shop.passwords);
    shop.controller.setGuard(guard.get());
    auto task = shop.controller.clearWarehouseTask(3, QStringLiteral("仓库3"));
    QVERIFY(guard->promptOpen());
    // Destroying the guard has to wake the waiting task with a refusal; otherwise the await below
    // would not finish and the controller would stay busy.
    guard.reset();
    await(std::move(task));
    QCOMPARE(shop.value("select count(*) from storage_3"), QStringLiteral("1"));
    QVERIFY(!shop.controller.busy());
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestProfileControllers)
#include "tst_profile_controllers.moc"
