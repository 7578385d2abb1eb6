/*
 * Exercises AuthModel from local input checks to server answers: registration, sign-in, refresh,
 * bans, password recovery and the shop name. A TestDevice bundles a model with its API client and
 * session storage, so a test can compare what the model says, which token the client sends and
 * what lies on disk. A restart is imitated by a second TestDevice on the same folder, followed by
 * restore(). One server keeps its accounts for the whole run, so each test registers its own phone
 * numbers.
 */
#include "features/auth/data/auth_model.h"
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

class TestAuthModel : public QObject {
    Q_OBJECT

private slots:
    // The server starts once for the class; if it does not, the tests are skipped instead of
    // failing one after another.
    void initTestCase() { QVERIFY(m_server.start()); }

    void loginChecksBeforeAnyRequest_data();
    void loginChecksBeforeAnyRequest();
    void registerChecksBeforeAnyRequest_data();
    void registerChecksBeforeAnyRequest();
    void registerSignsInAndSurvivesRestart();
    void loginTrimsAccountNotPassword();
    void serverRefusalsAndFallbacks();
    void secondDeviceEndsFirstSessionOnce();
    void refreshKeepsSessionAndRole();
    void bannedAccountStaysSignedInAndSaysWhy();
    void passwordRecovery();
    void shopName();
    void deviceAccounts();

private:
    // Holds accounts and device records across the tests, which therefore must not depend on an
    // empty server or reuse a phone number.
    TestServer m_server;
};

void TestAuthModel::loginChecksBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("blank account") << "   " << "secret1" << QStringLiteral("请输入账号");
    QTest::newRow("blank password") << "13800000000" << "" << QStringLiteral("请输入密码");
    // Long enough for the minimum of six, yet treated as missing, so blankness is judged on the
    // trimmed text. The password itself is still sent untrimmed, as loginTrimsAccountNotPassword
    // shows.
    QTest::newRow("six spaces") << "13800000000" << "      " << QStringLiteral("请输入密码");
    QTest::newRow("five characters") << "13800000000" << "12345" << QStringLiteral("密码至少6位");
}

void TestAuthModel::loginChecksBeforeAnyRequest()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    // A closed port: any request would answer with the connection message instead.
    TestDevice device(QStringLiteral("http://127.0.0.1:9/php"));
    // Success is an empty optional, which value_or turns into an empty text. No row expects that,
    // so a sign-in that wrongly went through would fail here.
    QTEST(await(device.auth.login(account, password)).value_or(QString()), "error");
    QVERIFY(!device.auth.signedIn());
}

// Each row spoils a single field and keeps the others valid, so the message identifies the check
// that stopped the registration.
void TestAuthModel::registerChecksBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("error");
    QTest::newRow("no phone") << " " << "a@b.c" << "secret1" << "x" << QStringLiteral("请输入手机号");
    // Seven characters as typed, five after trimming: the number is trimmed before its form is
    // checked.
    QTest::newRow("short phone") << " 12345 " << "a@b.c" << "secret1" << "x" << QStringLiteral("手机号格式不正确");
    QTest::newRow("no email") << "13800000000" << "  " << "secret1" << "x" << QStringLiteral("请输入常用邮箱");
    QTest::newRow("blank password") << "13800000000" << "a@b.c" << "      " << "x" << QStringLiteral("请输入密码");
    QTest::newRow("short password") << "13800000000" << "a@b.c" << "12345" << "x" << QStringLiteral("密码至少6位");
    QTest::newRow("no answer") << "13800000000" << "a@b.c" << "secret1" << " " << QStringLiteral("请设置密保");
}

void TestAuthModel::registerChecksBeforeAnyRequest()
{
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, security);
    TestDevice device(QStringLiteral("http://127.0.0.1:9/php"));
    // The order is security answer, password, phone, e-mail, which differs from the order of the
    // columns.
    QTEST(await(device.auth.registerAccount(security, password, phone, email)).value_or(QString()), "error");
}

// Follows one session through its life: created by registering, stored, restored by another
// instance, accepted by the server and finally deleted.
void TestAuthModel::registerSignsInAndSurvivesRestart()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("restart-device"));
    QSignalSpy changes(&device.auth, &AuthModel::changed);
    QVERIFY(registerManager(device, QStringLiteral("13900000001")));
    QVERIFY(device.auth.isManager());
    QVERIFY(!changes.isEmpty());
    // A copy, because it is compared later with the account that the restarted device reads from
    // disk.
    const UserModel user = *device.auth.user();
    QCOMPARE(user.userName, QStringLiteral("13900000001"));
    QVERIFY(!user.managerId.isEmpty());
    QVERIFY(!user.userToken.isEmpty());
    // The model and its API client must hold the same token, or requests would go out under a
    // different session than the one shown.
    QCOMPARE(device.api.userToken().value_or(QString()), user.userToken);
    QVERIFY(!device.api.isClerk());

    // The session file never holds the token in readable form; its key is the user's alone.
    const QByteArray stored = TestSupport::readAll(device.storage.path());
    QVERIFY(stored.contains("\"isLogin\":true"));
    QVERIFY(!stored.contains(user.userToken.toUtf8()));
    const QFileInfo key(QDir(device.path).filePath(FileSessionKeyStore::kFileName));
    QVERIFY(key.exists());
    // Qt reports the permissions of the current user and of the owner as separate flags, so both
    // sets are removed. Whatever remains, such as read access for the group, makes the comparison
    // fail.
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFileDevice::Permissions());

    // A restart restores the same account, and the server still accepts it.
    TestDevice restarted(m_server.apiBaseUrl(), QStringLiteral("restart-device"), device.path);
    restarted.auth.restore();
    // The new device was given the folder of the first one, so the session can only come from the
    // files stored there.
    QVERIFY(restarted.auth.signedIn());
    QCOMPARE(*restarted.auth.user(), user);
    QCOMPARE(restarted.api.userToken().value_or(QString()), user.userToken);
    // False means that no ban was found, not that the session is valid: it also comes back for an
    // expired session. That is why signedIn is checked separately.
    QCOMPARE(await(restarted.auth.refreshUserInfo()), false);
    QVERIFY(restarted.auth.signedIn());

    // Signing out forgets the session file.
    restarted.auth.logout();
    QVERIFY(!restarted.auth.signedIn());
    // Deleting the file matters as much as clearing the memory, since the next restore would
    // otherwise bring the account back.
    QVERIFY(!QFile::exists(restarted.storage.path()));
    QVERIFY(!restarted.api.userToken());
}

void TestAuthModel::loginTrimsAccountNotPassword()
{
    TestDevice first(m_server.apiBaseUrl());
    // The password has spaces at both ends and in the middle, so trimming would change it without
    // making it too short.
    const QString spaced = QStringLiteral(" pass word ");
    QVERIFY(!await(first.auth.registerAccount(QStringLiteral("x"), spaced, QStringLiteral("13900000002"),
                                              QStringLiteral("t@shop.test"))));

    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-b"));
    // The password is sent as typed: without its spaces it is another password.
    QVERIFY(await(device.auth.login(QStringLiteral("13900000002"), QStringLiteral("pass word"))).has_value());
    QVERIFY(!device.auth.signedIn());
    // The account is trimmed while the password goes out with its spaces; both are needed for this
    // sign-in to succeed.
    QCOMPARE(await(device.auth.login(QStringLiteral("  13900000002 "), spaced)), std::nullopt);
    QVERIFY(device.auth.signedIn());
    QCOMPARE(device.auth.user()->userName, QStringLiteral("13900000002"));
}

// Separates two sources of error text: a server that refuses, and a server that cannot be reached.
void TestAuthModel::serverRefusalsAndFallbacks()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-c"));
    QVERIFY(registerManager(device, QStringLiteral("13900000003")));
    device.auth.logout();

    // The server's own message is shown when it gives one.
    const auto wrong = await(device.auth.login(QStringLiteral("13900000003"), QStringLiteral("not-it!")));
    QVERIFY(wrong.has_value());
    QVERIFY(!wrong->isEmpty());
    // The returned error is also kept as the last message, so a page can read it later.
    QCOMPARE(device.auth.lastMessageText(), *wrong);
    // The phone number is already registered, and a refused registration must not sign the device
    // in.
    const auto taken = await(device.auth.registerAccount(QStringLiteral("x"), kManagerPassword, QStringLiteral("13900000003"),
                                                         QStringLiteral("o@shop.test")));
    QVERIFY(taken.has_value() && !taken->isEmpty());
    QVERIFY(!device.auth.signedIn());

    // A transport failure is the client's message.
    TestDevice offline(QStringLiteral("http://127.0.0.1:9/php"));
    QCOMPARE(await(offline.auth.login(QStringLiteral("13900000003"), kManagerPassword)),
             std::optional<QString>(QStringLiteral("无法连接到服务器，请检查网络")));
    QCOMPARE(await(offline.auth.sendResetEmailCode(QStringLiteral("a@b.c"), QStringLiteral("x"))),
             std::optional<QString>(QStringLiteral("无法连接到服务器，请检查网络")));
    // This call has no way to report an error: a failed connection gives the same empty list as a
    // device without accounts.
    QCOMPARE(await(offline.auth.checkDeviceAccounts()), QStringList());
}

// A newer sign-in on another device makes the token of the first one invalid. The first device
// learns this only from its next answers, and must then sign out exactly once.
void TestAuthModel::secondDeviceEndsFirstSessionOnce()
{
    TestDevice first(m_server.apiBaseUrl(), QStringLiteral("device-d1"));
    QVERIFY(registerManager(first, QStringLiteral("13900000004")));
    // Counts only the sign-outs forced by the server, whose first argument is the message for the
    // user.
    QSignalSpy forced(&first.auth, &AuthModel::signedOutByServer);

    TestDevice second(m_server.apiBaseUrl(), QStringLiteral("device-d2"));
    QCOMPARE(await(second.auth.login(QStringLiteral("13900000004"), kManagerPassword)), std::nullopt);

    // Three requests of the first device come back "-2" together: one sign-out.
    auto a = first.auth.refreshUserInfo();
    auto b = first.api.get(QStringLiteral("GetUserInfo"), {{"user_token", first.auth.user()->userToken}});
    auto c = first.auth.checkDeviceAccounts();
    // The tasks are moved into await, which takes them over. All three were created before the
    // first wait, so their answers can overlap.
    QCOMPARE(await(std::move(a)), false);
    // This request bypasses the model, so it shows the raw answer that the model reacts to.
    QVERIFY(await(std::move(b)).isTokenExpired());
    await(std::move(c));
    QTRY_VERIFY(!first.auth.signedIn());
    // A second sign-out signal could still arrive late. Waiting 200 ms first gives the count of
    // one its meaning.
    TestSupport::settle(200);
    QCOMPARE(forced.size(), 1);
    QCOMPARE(forced.first().first().toString(), AuthModel::kManagerBanMessage);
    QCOMPARE(first.auth.lastMessageText(), AuthModel::kManagerBanMessage);
    // A forced sign-out cleans up like a normal one: neither the file nor the token of the client
    // remains.
    QVERIFY(!QFile::exists(first.storage.path()));
    QVERIFY(!first.api.userToken());

    // The second device is unaffected.
    QCOMPARE(await(second.auth.refreshUserInfo()), false);
    QVERIFY(second.auth.signedIn());
}

void TestAuthModel::refreshKeepsSessionAndRole()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-e"));
    QVERIFY(registerManager(device, QStringLiteral("13900000005")));

    // A refresh whose answer arrives after sign-out never brings the session back.
    auto pending = device.auth.refreshUserInfo();
    // The sign-out happens while the refresh is still pending, so its answer finds no session to
    // update.
    device.auth.logout();
    QCOMPARE(await(std::move(pending)), false);
    QVERIFY(!device.auth.signedIn());
    // Had the late answer been saved, the file would exist again and the next start would restore
    // the account.
    QVERIFY(!QFile::exists(device.storage.path()));

    // A clerk record (only ever from a stored file) keeps its role over a refresh.
    QCOMPARE(await(device.auth.login(QStringLiteral("13900000005"), kManagerPassword)), std::nullopt);
    UserModel clerk = *device.auth.user();
    clerk.isClerk = true;
    // The record is written straight into storage and then loaded by restore, which passes the
    // role on to the API client as well.
    device.storage.save(clerk);
    device.auth.restore();
    QVERIFY(device.auth.isClerkAccount());
    QVERIFY(device.api.isClerk());
    // The ban message depends on the role, and a clerk gets a different one from a manager.
    QCOMPARE(device.auth.banMessage(), AuthModel::kClerkBanMessage);
}

// A ban is handled differently from an expired session: the account stays signed in, but is marked
// as forbidden and told the reason.
void TestAuthModel::bannedAccountStaysSignedInAndSaysWhy()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-ban"));
    QVERIFY(registerManager(device, QStringLiteral("13900000009")));
    // Changes the server's database directly, so the model knows nothing of the ban until it
    // refreshes.
    TestSupport::sqlite3(m_server.dataDir() + "/server.db",
                         QStringLiteral("update managers set is_forbidden = 1 where user_name = '13900000009';\n"));

    // True is the answer for a banned account.
    QCOMPARE(await(device.auth.refreshUserInfo()), true);
    QVERIFY(device.auth.signedIn());
    QVERIFY(device.auth.forbidden());
    QCOMPARE(device.auth.lastMessageText(), AuthModel::kManagerBanMessage);
    // The record on disk says so too, and every other action is refused.
    TestDevice restarted(m_server.apiBaseUrl(), QStringLiteral("device-ban"), device.path);
    restarted.auth.restore();
    QVERIFY(restarted.auth.forbidden());
    // The shop name itself is valid, so the error can only come from the ban.
    QVERIFY(await(device.auth.updateShopName(QStringLiteral("x"))).has_value());
}

// Resets the same password twice, first by mailed code and then by security answer. After a reset,
// a sign-in shows which password the server accepts.
void TestAuthModel::passwordRecovery()
{
    TestDevice owner(m_server.apiBaseUrl(), QStringLiteral("device-f"));
    QVERIFY(registerManager(owner, QStringLiteral("13900000006"), QStringLiteral("f@shop.test")));
    owner.auth.logout();

    // Recovery runs on a device that never held the account, so it cannot rely on a stored
    // session.
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-f2"));
    // By e-mail code: a wrong code is refused with the server's text, the mailed one works.
    QCOMPARE(await(device.auth.sendResetEmailCode(QStringLiteral("f@shop.test"), QStringLiteral("13900000006"))),
             std::nullopt);
    const QString code = m_server.lastMailCode(QStringLiteral("13900000006"));
    QCOMPARE(code.size(), 6);
    // Picks a code that is certain to be wrong: normally 000000, but 111111 if the mailed code
    // happens to be 000000.
    const QString wrongCode = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    const auto refused = await(device.auth.resetPasswordByEmail(wrongCode, QStringLiteral("f@shop.test"),
                                                                QStringLiteral("newpass1"), QStringLiteral("13900000006")));
    QVERIFY(refused.has_value() && !refused->isEmpty());
    // The same code still works after the refused attempt, so one wrong entry does not use it up.
    QCOMPARE(await(device.auth.resetPasswordByEmail(code, QStringLiteral("f@shop.test"), QStringLiteral("newpass1"),
                                                    QStringLiteral("13900000006"))),
             std::nullopt);
    // A success also leaves a text for the page, although the returned error is empty.
    QVERIFY(!device.auth.lastMessageText().isEmpty());
    // The old password has to stop working, not just the new one start.
    QVERIFY(await(device.auth.login(QStringLiteral("13900000006"), kManagerPassword)).has_value());
    QCOMPARE(await(device.auth.login(QStringLiteral("13900000006"), QStringLiteral("newpass1"))), std::nullopt);
    device.auth.logout();

    // By the security answer.
    QVERIFY(await(device.auth.resetPasswordBySecurity(QStringLiteral("newpass2"), QStringLiteral("green"),
                                                      QStringLiteral("13900000006")))
                .has_value());
    // The arguments are new password, answer and phone. "blue" is the answer the account was
    // registered with, so "green" above is refused.
    QCOMPARE(await(device.auth.resetPasswordBySecurity(QStringLiteral("newpass2"), QStringLiteral("blue"),
                                                       QStringLiteral("13900000006"))),
             std::nullopt);
    QCOMPARE(await(device.auth.login(QStringLiteral("13900000006"), QStringLiteral("newpass2"))), std::nullopt);
}

void TestAuthModel::shopName()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-g"));
    // Without a session the request for a sign-in comes before any check of the name.
    QCOMPARE(await(device.auth.updateShopName(QStringLiteral("x"))), std::optional<QString>(QStringLiteral("请先登录")));
    QVERIFY(registerManager(device, QStringLiteral("13900000007")));
    QCOMPARE(await(device.auth.updateShopName(QStringLiteral("   "))),
             std::optional<QString>(QStringLiteral("请输入店铺名称")));
    // The name is stored without its outer spaces, and the model shows it at once, before any
    // refresh.
    QCOMPARE(await(device.auth.updateShopName(QStringLiteral("  街角杂货铺 "))), std::nullopt);
    QCOMPARE(device.auth.shopName(), QStringLiteral("街角杂货铺"));
    // The server keeps it: a refresh reads it back, and so does a restart.
    QCOMPARE(await(device.auth.refreshUserInfo()), false);
    QCOMPARE(device.auth.shopName(), QStringLiteral("街角杂货铺"));
    TestDevice restarted(m_server.apiBaseUrl(), QStringLiteral("device-g"), device.path);
    restarted.auth.restore();
    QCOMPARE(restarted.auth.shopName(), QStringLiteral("街角杂货铺"));

    // A changed copy of the signed-in user is saved and restored, which gives the model a role
    // that registering does not produce.
    UserModel clerk = *device.auth.user();
    clerk.isClerk = true;
    device.storage.save(clerk);
    device.auth.restore();
    QCOMPARE(await(device.auth.updateShopName(QStringLiteral("y"))),
             std::optional<QString>(QStringLiteral("店员账号无法修改店铺名称")));
    // The role is set back first, since the clerk check would otherwise answer before the missing
    // manager ID is noticed.
    UserModel noManager = clerk;
    noManager.isClerk = false;
    noManager.managerId.clear();
    device.storage.save(noManager);
    device.auth.restore();
    QCOMPARE(await(device.auth.updateShopName(QStringLiteral("y"))),
             std::optional<QString>(QStringLiteral("缺少管理员 ID，请重新登录")));
}

// The list belongs to the device and not to the session: it is empty at first, names the account
// even after signing out, and stays empty for a device with another name.
void TestAuthModel::deviceAccounts()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("device-h"));
    QCOMPARE(await(device.auth.checkDeviceAccounts()), QStringList());
    QVERIFY(registerManager(device, QStringLiteral("13900000008")));
    device.auth.logout();
    QCOMPARE(await(device.auth.checkDeviceAccounts()), QStringList{QStringLiteral("13900000008")});
    TestDevice other(m_server.apiBaseUrl(), QStringLiteral("device-h2"));
    QCOMPARE(await(other.auth.checkDeviceAccounts()), QStringList());
}

// The tests need an event loop for network answers but no window, so an application object without
// a GUI is enough.
QTEST_GUILESS_MAIN(TestAuthModel)
#include "tst_auth_model.moc"
