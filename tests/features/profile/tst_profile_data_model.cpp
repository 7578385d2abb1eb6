/*
 * Checks ProfileDataModel, which keeps a shop's clerks in step with the server, and the staff list
 * model that shows them. Most tests sign in a new manager, change a clerk, check the model's own
 * entry and its row, then load the list again to see what the server kept. The test server is
 * shared, while a fresh phone number gives each signed-in test its own shop. Two further tests
 * need no server and cover the texts and values used when a field is empty.
 */
#include "features/auth/data/auth_model.h"
#include "features/profile/data/profile_data_model.h"
#include "features/profile/models/staff_list_model.h"
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

namespace {

// Returns the list's own entry, not a copy, or null if no clerk has that name. The pointer must
// not be used once the list has been replaced, so tests that go on changing clerks copy the field
// they need.
const ClerkModel* clerkNamed(const ProfileDataModel& model, const QString& name)
{
    for (const ClerkModel& clerk : model.clerks()) {
        if (clerk.userName == name)
            return &clerk;
    }
    return nullptr;
}

// The clerk as a phone that scanned its credential: who am I, with that token.
ApiResponse askAsClerk(TestDevice& device, const QString& token)
{
    // The device keeps this token and the clerk flag after the call, so each call sets them anew.
    // The token goes out both as the device's own and as a parameter.
    device.api.setUserToken(token);
    device.api.setClerk(true);
    ApiParams params {{QStringLiteral("user_token"), token}};
    return await(device.api.get(QStringLiteral("GetUserInfo"), params));
}

} // namespace

class TestProfileDataModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void withoutManagerNothingIsSent_data();
    void withoutManagerNothingIsSent();
    void createAndListClerks();
    void permissionLevels_data();
    void permissionLevels();
    void warehouseLevels_data();
    void warehouseLevels();
    void resetTokenEndsTheOldOne();
    void failedListEmptiesIt();
    void failureTextFallsBack_data();
    void failureTextFallsBack();
    void staffMemberFallbacks_data();
    void staffMemberFallbacks();

private:
    TestServer m_server;
    int m_nextPhone = 0;
    // Pads the counter to four digits, so each call gives another number of the same length and
    // with it a separate shop.
    QString nextPhone() { return QStringLiteral("1370000%1").arg(++m_nextPhone, 4, 10, QLatin1Char('0')); }
};

void TestProfileDataModel::withoutManagerNothingIsSent_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("error");
    QTest::newRow("create") << "create" << ProfileDataModel::kNoManager;
    QTest::newRow("power level") << "power" << ProfileDataModel::kNoManager;
    QTest::newRow("warehouse level") << "warehouse" << ProfileDataModel::kNoManager;
    // Resetting answers with a token and not with an error text, and loading answers with nothing,
    // so the last two rows expect an empty string.
    QTest::newRow("reset token") << "reset" << QString();
    QTest::newRow("list") << "list" << QString();
}

void TestProfileDataModel::withoutManagerNothingIsSent()
{
    QFETCH(QString, operation);
    QFETCH(QString, error);
    // Signed out, against the real server: its log shows whether anything was asked.
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-none"));
    ProfileDataModel model(device.auth, device.api);
    // Called before both readings of the log, so that output from starting up is not taken for a
    // request made by the model.
    TestSupport::settle();
    const qsizetype logBefore = m_server.serverLog().size();
    // Holds an error text for the first three operations and a token for the reset; loading leaves
    // it unset. value_or() turns an unset answer into "" for the comparison.
    std::optional<QString> answer;
    if (operation == QLatin1String("create"))
        answer = await(model.createClerk(QStringLiteral("小王")));
    else if (operation == QLatin1String("power"))
        answer = await(model.updateClerkPowerLevel(QStringLiteral("1"), QStringLiteral("II级")));
    else if (operation == QLatin1String("warehouse"))
        answer = await(model.updateClerkWarehouseLevel(QStringLiteral("1"), QStringLiteral("1,2")));
    else if (operation == QLatin1String("reset"))
        answer = await(model.resetClerkToken(QStringLiteral("1")));
    else
        await(model.loadClerks());
    QCOMPARE(answer.value_or(QString()), error);
    QVERIFY(!model.loading());
    // An operation refused for lack of a manager must not look like a finished load.
    QVERIFY(!model.loaded());
    QCOMPARE(model.lastMessage(), QString());
    TestSupport::settle();
    QCOMPARE(m_server.serverLog().size(), logBefore);
}

void TestProfileDataModel::createAndListClerks()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-create"));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel model(device.auth, device.api);
    QAbstractItemModelTester tester(model.staff(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    await(model.loadAll());
    // A shop without clerks is a successful load with no rows, which loaded() tells apart from a
    // list never fetched.
    QVERIFY(model.loaded());
    QVERIFY(!model.loading());
    QCOMPARE(model.staff()->rowCount(), 0);

    // A blank name is answered by the model itself and leaves lastMessage() alone, whereas a
    // refusal by the server below sets both.
    QCOMPARE(await(model.createClerk(QStringLiteral("   "))), QStringLiteral("请输入员工姓名"));
    QCOMPARE(model.lastMessage(), QString());

    QSignalSpy changed(&model, &ProfileDataModel::changed);
    QCOMPARE(await(model.createClerk(QStringLiteral("  小王 "))), std::nullopt);
    QCOMPARE(model.lastMessage(), QStringLiteral("创建成功"));
    // Only a lower bound, so further notifications do not break the test.
    QVERIFY(changed.count() >= 3); // message, loading, loaded
    QCOMPARE(await(model.createClerk(QStringLiteral("Amy"))), std::nullopt);

    // The list came back from the server after each creation, in its order.
    QCOMPARE(model.clerks().size(), 2);
    const ClerkModel* wang = clerkNamed(model, QStringLiteral("小王"));
    QVERIFY(wang);
    QVERIFY(!wang->clerkId.isEmpty());
    QVERIFY(!wang->userToken.isEmpty());
    QCOMPARE(model.staff()->rowCount(), 2);
    const QModelIndex first = model.staff()->index(0);
    QCOMPARE(first.data(StaffListModel::NameRole).toString(), QStringLiteral("小王"));
    QCOMPARE(first.data(StaffListModel::IdRole).toString(), wang->clerkId);
    QCOMPARE(first.data(StaffListModel::TokenRole).toString(), wang->userToken);
    // A clerk without a level is shown as I级. Both cases are allowed for, so the test does not
    // depend on the level the server gives a new clerk.
    QCOMPARE(first.data(StaffListModel::PermissionLevelRole).toString(),
             wang->powerLevel.isEmpty() ? QStringLiteral("I级") : wang->powerLevel);
    QCOMPARE(model.staff()->memberByClerkId(wang->clerkId).value("name").toString(), QStringLiteral("小王"));
    // An empty id finds nobody and gives an empty map, even though the list has entries.
    QVERIFY(model.staff()->memberByClerkId(QString()).isEmpty());

    // The server's refusal is the answer and the message; the list stays.
    QCOMPARE(await(model.createClerk(QStringLiteral("小王"))), QStringLiteral("该店员名称已存在"));
    QCOMPARE(model.lastMessage(), QStringLiteral("该店员名称已存在"));
    QCOMPARE(model.clerks().size(), 2);

    // Another shop's manager sees none of them.
    TestDevice other(m_server.apiBaseUrl(), QStringLiteral("device-create-2"));
    QVERIFY(registerManager(other, nextPhone()));
    ProfileDataModel otherModel(other.auth, other.api);
    await(otherModel.loadClerks());
    QVERIFY(otherModel.loaded());
    QVERIFY(otherModel.clerks().isEmpty());
    // The clerk exists, but in another shop. The server answers as it does for an unknown id, and
    // the pointer is still good because only the other model has been used since.
    QCOMPARE(await(otherModel.updateClerkPowerLevel(wang->clerkId, QStringLiteral("II级"))),
             QStringLiteral("店员不存在"));
}

void TestProfileDataModel::permissionLevels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("error");
    QTest::newRow("second") << QStringLiteral("II级") << QString();
    QTest::newRow("ninth, one Roman numeral") << QStringLiteral("\u2168级") << QString();
    QTest::newRow("ninth spelt with letters") << QStringLiteral("IX级") << QStringLiteral("权限等级无效");
    QTest::newRow("empty") << QString() << QStringLiteral("权限等级无效");
}

void TestProfileDataModel::permissionLevels()
{
    QFETCH(QString, level);
    QFETCH(QString, error);
    // The row's tag becomes part of the device name, so each row works with a device of its own.
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-power-") + QString(QTest::currentDataTag()));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel model(device.auth, device.api);
    QAbstractItemModelTester tester(model.staff(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(await(model.createClerk(QStringLiteral("Li"))), std::nullopt);
    // The second clerk is there to show that an update touches only the one it names.
    QCOMPARE(await(model.createClerk(QStringLiteral("Wu"))), std::nullopt);
    // Copied as strings, because the update and the reload below change the entries they come
    // from.
    const QString li = clerkNamed(model, QStringLiteral("Li"))->clerkId;
    const QString before = clerkNamed(model, QStringLiteral("Li"))->powerLevel;
    QSignalSpy rows(model.staff(), &QAbstractItemModel::dataChanged);

    // A blank id is refused before the level is looked at, so the answer is the same in every row.
    QCOMPARE(await(model.updateClerkPowerLevel(QStringLiteral(" "), level)), QStringLiteral("店员信息异常"));
    QCOMPARE(await(model.updateClerkPowerLevel(li, level)).value_or(QString()), error);
    const QString expected = error.isEmpty() ? level : before;
    QCOMPARE(model.lastMessage(), error.isEmpty() ? QStringLiteral("修改成功") : error);
    QCOMPARE(clerkNamed(model, QStringLiteral("Li"))->powerLevel, expected);
    QCOMPARE(clerkNamed(model, QStringLiteral("Wu"))->powerLevel, before);
    // One changed row for an accepted level and none for a refused one. The attempt with the blank
    // id must not add to the count.
    QCOMPARE(rows.count(), error.isEmpty() ? 1 : 0);

    // What the server kept.
    await(model.loadClerks());
    QCOMPARE(clerkNamed(model, QStringLiteral("Li"))->powerLevel, expected);
}

void TestProfileDataModel::warehouseLevels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("error");
    QTest::newRow("two and ten") << "2,10" << QString();
    QTest::newRow("all") << "1,2,3,4,5,6,7,8,9,10" << QString();
    QTest::newRow("one") << "7" << QString();
    // The server wants ascending numbers from 1 to 10: the same two warehouses pass as "2,10" and
    // fail as "10,2".
    QTest::newRow("descending") << "10,2" << QStringLiteral("仓库权限格式错误");
    QTest::newRow("eleven") << "1,11" << QStringLiteral("仓库权限格式错误");
}

void TestProfileDataModel::warehouseLevels()
{
    QFETCH(QString, level);
    QFETCH(QString, error);
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-wh-") + QString(QTest::currentDataTag()));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel model(device.auth, device.api);
    QCOMPARE(await(model.createClerk(QStringLiteral("Zhao"))), std::nullopt);
    const QString id = model.clerks().constFirst().clerkId;

    QCOMPARE(await(model.updateClerkWarehouseLevel(QString(), level)), QStringLiteral("店员信息异常"));
    QCOMPARE(await(model.updateClerkWarehouseLevel(id, level)).value_or(QString()), error);
    // A new clerk's warehouse level is empty, so after a refusal both the model and the server
    // must still have "".
    const QString expected = error.isEmpty() ? level : QString();
    QCOMPARE(model.clerks().constFirst().warehouseLevel, expected);
    QCOMPARE(model.staff()->index(0).data(StaffListModel::WarehouseLevelRole).toString(), expected);
    await(model.loadClerks());
    QCOMPARE(model.clerks().constFirst().warehouseLevel, expected);
}

void TestProfileDataModel::resetTokenEndsTheOldOne()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-reset"));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel model(device.auth, device.api);
    QCOMPARE(await(model.createClerk(QStringLiteral("Qian"))), std::nullopt);
    // A copy, because the old token is needed after the reset has replaced it in the list.
    const ClerkModel clerk = model.clerks().constFirst();

    TestDevice phone(m_server.apiBaseUrl(), QStringLiteral("device-clerk-phone"));
    // Shows that the token works before the reset; without this, the refusal further down would
    // prove nothing.
    QVERIFY(askAsClerk(phone, clerk.userToken).isSuccess());

    // An empty id gives no token, and the clerk's token stays as it was.
    QCOMPARE(await(model.resetClerkToken(QString())), std::nullopt);
    const std::optional<QString> token = await(model.resetClerkToken(clerk.clerkId));
    QVERIFY(token);
    QVERIFY(!token->isEmpty());
    QVERIFY(*token != clerk.userToken);
    QCOMPARE(model.lastMessage(), QStringLiteral("重置成功"));
    QCOMPARE(model.clerks().constFirst().userToken, *token);
    QCOMPARE(model.staff()->index(0).data(StaffListModel::TokenRole).toString(), *token);

    // The old credential is ended, the new one signs in.
    QCOMPARE(askAsClerk(phone, clerk.userToken).errorCode, ApiResponse::kTokenExpired);
    QVERIFY(askAsClerk(phone, *token).isSuccess());

    // An unknown clerk: no token, the server's text kept.
    QCOMPARE(await(model.resetClerkToken(QStringLiteral("987654"))), std::nullopt);
    QCOMPARE(model.lastMessage(), QStringLiteral("店员不存在"));
    QCOMPARE(model.clerks().constFirst().userToken, *token);
}

void TestProfileDataModel::failedListEmptiesIt()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-fail"));
    QVERIFY(registerManager(device, nextPhone()));
    ProfileDataModel model(device.auth, device.api);
    QAbstractItemModelTester tester(model.staff(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(await(model.createClerk(QStringLiteral("Sun"))), std::nullopt);
    QCOMPARE(model.staff()->rowCount(), 1);
    QVERIFY(model.loaded());

    // The server stops answering: the list is emptied, "loaded" remembers the earlier success.
    device.api.setBaseUrl(QStringLiteral("http://127.0.0.1:9/php"));
    QSignalSpy changed(&model, &ProfileDataModel::changed);
    // The task is kept instead of awaited at once, because loading() is already true when the call
    // returns and is false again at its end.
    auto pending = model.loadClerks();
    QVERIFY(model.loading());
    await(std::move(pending));
    QVERIFY(!model.loading());
    QVERIFY(model.clerks().isEmpty());
    QCOMPARE(model.staff()->rowCount(), 0);
    QVERIFY(model.loaded());
    // One notification for the start of loading and one for its end, when the emptied list is
    // announced.
    QCOMPARE(changed.count(), 2);
    // Creation fails with the client's own text: nothing to reload.
    const auto error = await(model.createClerk(QStringLiteral("Zhou")));
    QVERIFY(error);
    // The caller and lastMessage() get the same text, so a page may show either.
    QCOMPARE(*error, model.lastMessage());
    QVERIFY(!error->isEmpty());
}

void TestProfileDataModel::failureTextFallsBack_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("shown");
    // The server's own text wins; the fallback is used only when that text is empty, as in the
    // rows below.
    QTest::newRow("server text") << "店员不存在" << "设置权限失败" << "店员不存在";
    QTest::newRow("no text, create") << "" << "新增店员失败" << "新增店员失败";
    QTest::newRow("no text, power") << "" << "设置权限失败" << "设置权限失败";
    QTest::newRow("no text, warehouses") << "" << "设置仓库权限失败" << "设置仓库权限失败";
}

void TestProfileDataModel::failureTextFallsBack()
{
    QFETCH(QString, message);
    QFETCH(QString, fallback);
    const ApiResponse response = ApiResponse::fromObject({{"error_code", 1}, {"error_msg", message.toStdString()}});
    QTEST(ProfileDataModel::failureText(response, fallback), "shown");
}

void TestProfileDataModel::staffMemberFallbacks_data()
{
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<QString>("clerkId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("powerLevel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("level");
    QTest::newRow("complete") << "7" << "31" << "小李" << "III级" << "小李" << "31" << "III级";
    // Without a name the clerk id is shown in its place, so 31 appears as both name and id.
    QTest::newRow("no name") << "7" << "31" << "" << "II级" << "31" << "31" << "II级";
    // Without a clerk id the table id 7 takes its place, and an empty power level becomes I级.
    QTest::newRow("no clerk id") << "7" << "" << "小李" << "" << "小李" << "7" << "I级";
}

void TestProfileDataModel::staffMemberFallbacks()
{
    ClerkModel clerk;
    QFETCH(QString, tableId);
    QFETCH(QString, clerkId);
    QFETCH(QString, userName);
    QFETCH(QString, powerLevel);
    clerk.tableId = tableId;
    clerk.clerkId = clerkId;
    clerk.userName = userName;
    clerk.powerLevel = powerLevel;
    const StaffMember member = StaffMember::fromClerk(clerk);
    QTEST(member.name, "name");
    QTEST(member.id, "id");
    QTEST(member.permissionLevel, "level");
}

// These tests show nothing on screen, so a core application without the GUI is enough to run the
// event loop.
QTEST_GUILESS_MAIN(TestProfileDataModel)
#include "tst_profile_data_model.moc"
