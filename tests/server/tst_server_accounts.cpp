// Accounts against the real server: registration, sign-in, tokens, rate
// limits, the device account list and both password resets.

#include "server/server_test_client.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// The server puts this text beside error code -2, which these tests see for an unknown, malformed
// or superseded token alike.
const QString kTokenExpired = QStringLiteral("access token expire!");
const QString kWrongCredentials = QStringLiteral("账号或密码错误");
// Shared by three locks that all answer code 4: failures on one account from one address, failures
// from one address over many names, and wrong security answers. The hash, registration and mail
// limits also answer 4 but with texts of their own, so the message is what tells which limit was
// hit.
const QString kTooMany = QStringLiteral("尝试次数过多，请15分钟后再试");
const QString kCodeRejected = QStringLiteral("验证码错误或已过期");

// Anchored at both ends, so a longer string that merely contains 64 lower-case hex digits does not
// pass.
const QRegularExpression kTokenShape(QStringLiteral("^[0-9a-f]{64}$"));

// Used with both get() and getFrom(), so sign-ins from different loopback addresses carry the same
// parameters and differ only in where they come from.
Params loginParams(const QString& userName, const QString& password)
{
    return {{QStringLiteral("action"), QStringLiteral("login")},
            {QStringLiteral("userName"), userName},
            {QStringLiteral("password"), password}};
}

// Makes the latest code look older, as if the minute between two codes had passed.
void ageMailCodes(TestServer& server)
{
    // There is no WHERE clause, so each call moves all codes back by 120, and a code that is aged
    // twice ends up 240 back. The rows themselves stay, which is why aged codes still count
    // towards the daily cap and the wrong-guess limit. It writes to the database of a server that
    // is still running.
    TestSupport::sqlite3(server.dataDir() + QStringLiteral("/server.db"),
                         QStringLiteral("UPDATE mail_codes SET sent_time = sent_time - 120;\n"));
}

} // namespace

// Drives a real server process per test through HTTP and checks the JSON envelope, while the mail
// outbox, database file and log are looked at directly in the server's data. init() starts a
// default server and a client for it, and cleanup() takes both down. Three tests need a command
// line limit and swap in a server of their own before their first request. The small helpers below
// send one request each and leave all checking to the caller.
class TestServerAccounts : public QObject {
    Q_OBJECT

private:
    // Declared before the client, because members are destroyed in reverse order and the client
    // keeps a reference to this server.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ServerTestClient> m_client;

    // Only valid once init() has built the client; the pointer is null between cleanup() and the
    // next init().
    ServerTestClient& client() { return *m_client; }

    // Sends no token, since signing in is what yields one. The device id travels as a header and
    // not as a parameter, so tests can sign in from "another device" by changing only the last
    // argument.
    Reply login(const QString& userName, const QString& password, const QString& device = QStringLiteral("device-test-1"))
    {
        return client().get(QStringLiteral("UserLogin"), loginParams(userName, password), Identity {{}, false, device});
    }

    // Sends the token twice, as the query parameter and as the Authorization header, so the two
    // agree. Tests about a disagreement between them have to build the request themselves.
    Reply userInfo(const QString& token, bool clerk = false)
    {
        return client().get(QStringLiteral("GetUserInfo"), {{QStringLiteral("user_token"), token}},
                            Identity {token, clerk});
    }

    // The slash in the action name becomes part of the path below the API root. No identity is
    // given, so the request carries the default device id and no token, like somebody who cannot
    // sign in.
    Reply sendCode(const QString& userName, const QString& email)
    {
        return client().get(QStringLiteral("PHPMailer/email"),
                            {{QStringLiteral("userName"), userName}, {QStringLiteral("email"), email}});
    }

    // User name and e-mail come from the same account and so always match, which leaves the code
    // and the new password as the only reasons for a refusal.
    Reply resetByEmail(const Account& account, const QString& code, const QString& password)
    {
        return client().get(QStringLiteral("ResetPsdByEmail"), {{QStringLiteral("userName"), account.userName},
                                                                {QStringLiteral("email"), account.email},
                                                                {QStringLiteral("code"), code},
                                                                {QStringLiteral("password"), password}});
    }

    // Takes the name and the answer separately, unlike resetByEmail(), so a test can pair a real
    // answer with an account that does not exist.
    Reply resetBySecurity(const QString& userName, const QString& security, const QString& password)
    {
        return client().get(QStringLiteral("ResetPsdBySecurity"), {{QStringLiteral("userName"), userName},
                                                                   {QStringLiteral("security"), security},
                                                                   {QStringLiteral("password"), password}});
    }

private slots:
    // QtTest runs this before each data row as well as before each plain test, so the 13 rows of
    // registrationRefusals get 13 servers.
    void init()
    {
        // A fresh server per test: attempt counters and accounts never leak between tests.
        m_server = std::make_unique<TestServer>();
        // A failure here returns before the client exists. QtTest then does not run the test
        // function, so client() is not called on a null pointer.
        QVERIFY(m_server->start());
        m_client = std::make_unique<ServerTestClient>(*m_server);
    }

    void cleanup()
    {
        // The client goes first because it refers to the server.
        m_client.reset();
        m_server.reset();
    }

    // The typed name is what the request carries and the stored name is what the server must
    // answer. The phone column shows that a name which is itself a mobile number is also reported
    // as phone_num, while other names leave that field blank.
    void registerLoginAndUserInfo_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("phone");
        QTest::newRow("letters") << QStringLiteral("shopkeeper") << QStringLiteral("shopkeeper") << QString();
        QTest::newRow("phone number") << QStringLiteral("13800138000") << QStringLiteral("13800138000")
                                      << QStringLiteral("13800138000");
        QTest::newRow("spaces around") << QStringLiteral("  店长账号abc  ") << QStringLiteral("店长账号abc") << QString();
    }

    void registerLoginAndUserInfo()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, storedName);
        QFETCH(QString, phone);
        // Characters a query string would otherwise misread.
        const QString password = QStringLiteral("p+a&ss=1 %x");

        // Written out instead of calling registerAccount(), because the test needs the whole reply
        // and a password of its own. get() percent-encodes that password to p%2Ba%26ss%3D1%20%25x;
        // left as it is, the & would end the parameter early.
        const Reply registered = client().get(QStringLiteral("UserLogin"),
                                              {{QStringLiteral("action"), QStringLiteral("register")},
                                               {QStringLiteral("userName"), typedName},
                                               {QStringLiteral("password"), password},
                                               {QStringLiteral("email"), QStringLiteral("owner@example.com")},
                                               {QStringLiteral("security"), QStringLiteral("小狗")}});
        QCOMPARE(registered.status, 200);
        QCOMPARE(registered.code(), 0);
        QCOMPARE(registered.message(), QStringLiteral("注册成功"));
        const QString registerToken = registered.text("user_token");
        QVERIFY(kTokenShape.match(registerToken).hasMatch());
        const QJsonObject user = registered.first();
        QCOMPARE(registered.data().toArray().size(), 1);
        QCOMPARE(user.value("user_name").toString(), storedName);
        QCOMPARE(user.value("user_token").toString(), registerToken);
        // For an owner's account both ids are the same.
        QCOMPARE(user.value("manager_id").toString(), user.value("table_id").toString());
        // The id arrives as a string. toLongLong() gives 0 for blank or non-numeric text, so the
        // comparison refuses those as well.
        QVERIFY(user.value("manager_id").toString().toLongLong() > 0);
        QCOMPARE(user.value("phone_num").toString(), phone);
        QCOMPARE(user.value("email").toString(), QStringLiteral("owner@example.com"));
        // The request did carry a security answer and a device id, yet these fields must come back
        // blank. A missing key would also read as an empty string here; the loop over the keys
        // below is what proves that they are present.
        QCOMPARE(user.value("security_str").toString(), QString());
        QCOMPARE(user.value("user_device").toString(), QString());
        QCOMPARE(user.value("clerk_id").toString(), QString());
        QCOMPARE(user.value("is_forbidden").toString(), QStringLiteral("0"));
        QCOMPARE(user.value("deregister_account").toString(), QStringLiteral("0"));
        const QStringList keys {"table_id", "manager_id", "shop_name", "user_name", "user_token", "register_time",
                                "last_loginTime", "is_forbidden", "device_token", "email", "phone_num", "security_str",
                                "clerk_id", "power_level", "reset_device_time", "user_device", "deregister_account",
                                "parameter1", "parameter2", "parameter3"};
        // Each key must be there and hold a string, even for ids, times and flags. A JSON number
        // or null would fail the second check.
        for (const QString& key : keys) {
            QVERIFY2(user.contains(key), qPrintable(key));
            QVERIFY2(user.value(key).isString(), qPrintable(key));
        }
        // Nothing secret or device-identifying leaks into the object.
        QVERIFY(!QString::fromUtf8(registered.body).contains(QStringLiteral("小狗")));
        // This is the default device id that get() sent in the X-Device-Id header of the
        // registration.
        QVERIFY(!QString::fromUtf8(registered.body).contains(QStringLiteral("device-test-1")));

        // Signs in with the name as typed, spaces included, so the row "spaces around" also shows
        // that sign-in trims the name the way registration does. The same password has to survive
        // the query string a second time.
        const Reply signedIn = login(typedName, password);
        QCOMPARE(signedIn.code(), 0);
        const QString token = signedIn.first().value("user_token").toString();
        QVERIFY(kTokenShape.match(token).hasMatch());
        // Signing in issues a new token and does not hand back the one from registration.
        QVERIFY(token != registerToken);
        // Equal times are accepted, because both requests may fall on the same tick of the
        // server's clock.
        QVERIFY(signedIn.first().value("last_loginTime").toString().toLongLong()
                >= user.value("register_time").toString().toLongLong());

        const Reply info = userInfo(token);
        QCOMPARE(info.code(), 0);
        QCOMPARE(info.first().value("user_name").toString(), storedName);
        QCOMPARE(info.first().value("user_token").toString(), token);
        QCOMPARE(info.first().value("manager_id").toString(), user.value("manager_id").toString());
    }

    // Three tokens exist by the end of the sign-ins: one from registration, one from device-a and
    // one from device-b. Only the last may still work.
    void signInElsewhereEndsTheEarlierToken()
    {
        const Account account = registerAccount(client(), QStringLiteral("twodevices"));
        const Reply first = login(account.userName, account.password, QStringLiteral("device-a"));
        const Reply second = login(account.userName, account.password, QStringLiteral("device-b"));
        const QString firstToken = first.first().value("user_token").toString();
        const QString secondToken = second.first().value("user_token").toString();
        // Without the check for an empty token, a failed first sign-in would look like a token
        // that differs from the second one.
        QVERIFY(!firstToken.isEmpty() && firstToken != secondToken);

        const Reply expired = userInfo(firstToken);
        // An expired token is an answer of the application and not of HTTP, so the status stays
        // 200 and the refusal is in the envelope.
        QCOMPARE(expired.status, 200);
        QCOMPARE(expired.code(), -2);
        QCOMPARE(expired.message(), kTokenExpired);
        QCOMPARE(expired.data().toArray().size(), 0);
        QCOMPARE(userInfo(account.token).code(), -2);  // the one from registration
        // This action has no user_token parameter, so here the Authorization header alone decides.
        // It shows that the earlier token has ended for other actions too, not just for
        // GetUserInfo.
        QCOMPARE(client().get(QStringLiteral("GetClerkList"), {{QStringLiteral("manager_id"), account.managerId}},
                              Identity {firstToken}).code(), -2);
        QCOMPARE(userInfo(secondToken).code(), 0);
    }

    void userInfoTokenMustAgreeWithTheHeader_data()
    {
        // The rows hold placeholders because the accounts, and with them their tokens, are only
        // made inside the test function.
        QTest::addColumn<QString>("query");   // "<own>" for the account's token
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("code");
        // A client that sends only the parameter is who it says.
        QTest::newRow("parameter alone") << "<own>" << "" << 0;
        // Both tokens are valid here, and the refusal comes purely from their belonging to
        // different accounts.
        QTest::newRow("another account's header") << "<own>" << "<other>" << -2;
        // Has the right length and only hex digits, so it gets past a check of form and must fail
        // because no account owns it. The next row fails on form already, and both get the same
        // answer.
        QTest::newRow("unknown token") << QString(64, QLatin1Char('a')) << QString(64, QLatin1Char('a')) << -2;
        QTest::newRow("not a token") << "xyz" << "xyz" << -2;
        QTest::newRow("both own") << "<own>" << "<own>" << 0;
    }

    void userInfoTokenMustAgreeWithTheHeader()
    {
        QFETCH(QString, query);
        QFETCH(QString, header);
        QFETCH(int, code);
        const Account own = registerAccount(client(), QStringLiteral("ownaccount"));
        const Account other = registerAccount(client(), QStringLiteral("otheraccount"));
        // Takes its argument by value because replace() changes the string in place. Rows without
        // a placeholder pass through unchanged.
        auto resolve = [&](QString value) {
            return value.replace(QStringLiteral("<own>"), own.token).replace(QStringLiteral("<other>"), other.token);
        };
        const Reply reply = client().get(QStringLiteral("GetUserInfo"), {{QStringLiteral("user_token"), resolve(query)}},
                                         Identity {resolve(header)});
        QCOMPARE(reply.code(), code);
        // On success the name is compared too, so an answer about the other account would not pass
        // as a good one.
        if (code == -2)
            QCOMPARE(reply.message(), kTokenExpired);
        else
            QCOMPARE(reply.first().value("user_name").toString(), own.userName);
    }

    // A wrong password and an unknown name must give the same code and text, so the reply does not
    // tell whether an account exists. Blank input is a different case, with code 1 and a text of
    // its own.
    void failedSignInsShareOneMessage_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "realaccount" << "not-the-password" << 2 << kWrongCredentials;
        // Uses the password that belongs to realaccount, so only the name is wrong.
        QTest::newRow("unknown account") << "nobodyhere" << "pass-realaccount" << 2 << kWrongCredentials;
        QTest::newRow("password of another case") << "realaccount" << "PASS-REALACCOUNT" << 2 << kWrongCredentials;
        QTest::newRow("blank name") << "" << "pass-realaccount" << 1 << QStringLiteral("请输入账号和密码");
        // Counts as blank because the name is trimmed before it is checked.
        QTest::newRow("spaces for a name") << "   " << "pass-realaccount" << 1 << QStringLiteral("请输入账号和密码");
        QTest::newRow("blank password") << "realaccount" << "" << 1 << QStringLiteral("请输入账号和密码");
    }

    void failedSignInsShareOneMessage()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, message);
        // registerAccount() sets the password to "pass-" plus the name. The rows with
        // "pass-realaccount" therefore carry a correct password and fail because of the name
        // alone.
        registerAccount(client(), QStringLiteral("realaccount"));
        const Reply reply = login(userName, password);
        QCOMPARE(reply.code(), code);
        QCOMPARE(reply.message(), message);
        QCOMPARE(reply.data().toArray().size(), 0);
    }

    void repeatedFailuresLockTheAccount()
    {
        const Account target = registerAccount(client(), QStringLiteral("targetacct"));
        const Account bystander = registerAccount(client(), QStringLiteral("bystander"));
        // All five failures, guess0 to guess4, still get the ordinary message. The lock shows from
        // the sixth attempt on.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(login(target.userName, QStringLiteral("guess%1").arg(i)).message(), kWrongCredentials);

        // Locked: even the right password is not checked now.
        const Reply locked = login(target.userName, target.password);
        QCOMPARE(locked.code(), 4);
        QCOMPARE(locked.message(), kTooMany);
        // Someone else from the same address is not affected.
        QCOMPARE(login(bystander.userName, bystander.password).code(), 0);
    }

    // The lock belongs to the pair of account and address. If it belonged to the account alone,
    // anybody who knows a user name could keep its owner from signing in.
    void strangerCannotLockTheOwnerOut()
    {
        const Account owner = registerAccount(client(), QStringLiteral("ownersacct"));
        const QString stranger = QStringLiteral("127.0.0.2");
        // getFrom() binds its socket to the given loopback address before it connects, so the
        // server sees a different peer. Its reply holds only the status and the envelope, which is
        // enough for code() and message().
        for (int i = 0; i < 5; ++i)
            QCOMPARE(client().getFrom(stranger, QStringLiteral("UserLogin"), loginParams(owner.userName, QStringLiteral("g%1").arg(i))).code(), 2);
        // The stranger's address is locked for this account, even with the right password...
        const Reply locked = client().getFrom(stranger, QStringLiteral("UserLogin"), loginParams(owner.userName, owner.password));
        QCOMPARE(locked.code(), 4);
        QCOMPARE(locked.message(), kTooMany);
        // ...the owner's own address is not.
        QCOMPARE(login(owner.userName, owner.password).code(), 0);
    }

    // Two budgets of five hashes are traced here, one for each address and one for each account.
    // The first address spends 2 on registering and 3 on wrong passwords, which makes 5. The sums
    // hold only while the whole test stays within the limiter's minute.
    void slowHashingIsRateLimited()
    {
        // Replaces the server from init(), since the limit is given on the command line. The
        // client refers to the server it was made with, so a new one has to be built as well.
        m_server = std::make_unique<TestServer>();
        m_client.reset();
        QVERIFY(m_server->start({QStringLiteral("--hash-actions-per-minute"), QStringLiteral("5")}));
        m_client = std::make_unique<ServerTestClient>(*m_server);
        const Account target = registerAccount(client(), QStringLiteral("hashtarget"));  // two hashes
        QVERIFY(!target.token.isEmpty());
        // Three failures stay below the five that lock an account, so the refusal that follows can
        // only come from the hash limit.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(login(target.userName, QStringLiteral("wrong%1").arg(i)).code(), 2);
        // This address has used its hashes for the minute; nothing is checked now.
        const Reply busy = login(target.userName, target.password);
        QCOMPARE(busy.code(), 4);
        QCOMPARE(busy.message(), QStringLiteral("操作过于频繁，请稍后再试"));
        // Name and answer are right, and the reset is still refused: checking a security answer
        // draws on the same budget as checking a password.
        QCOMPARE(resetBySecurity(target.userName, target.security, QStringLiteral("new-pass-9")).code(), 4);
        // Another address may still sign in to another account, but not hash for this one.
        const QString other = QStringLiteral("127.0.0.3");
        const Reply registered = client().getFrom(other, QStringLiteral("UserLogin"),
                                                  {{QStringLiteral("action"), QStringLiteral("register")},
                                                   {QStringLiteral("userName"), QStringLiteral("elsewhere1")},
                                                   {QStringLiteral("password"), QStringLiteral("pass-elsewhere")},
                                                   {QStringLiteral("email"), QStringLiteral("e@example.com")},
                                                   {QStringLiteral("security"), QStringLiteral("答案")}});
        QCOMPARE(registered.code(), 0);
        // This address has now used three hashes, two for registering and one for signing in, so
        // it is still within its five.
        QCOMPARE(client().getFrom(other, QStringLiteral("UserLogin"), loginParams(QStringLiteral("elsewhere1"), QStringLiteral("pass-elsewhere"))).code(), 0);
        // The account itself has five hashes a minute, wherever they come from.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(client().getFrom(QStringLiteral("127.0.0.4"), QStringLiteral("UserLogin"),
                                      loginParams(target.userName, QStringLiteral("other%1").arg(i))).code(), 2);
        // A new address with the right password leaves only the account's budget to refuse it: 3
        // wrong sign-ins from the first address and 2 from the fourth make 5. The expected codes
        // work out only if the hashes from registration and the refused attempts are not charged
        // to the account.
        QCOMPARE(client().getFrom(QStringLiteral("127.0.0.5"), QStringLiteral("UserLogin"),
                                  loginParams(target.userName, target.password)).code(), 4);
    }

    void registrationsPerAddressAreCapped()
    {
        m_server = std::make_unique<TestServer>();
        m_client.reset();
        QVERIFY(m_server->start({QStringLiteral("--registrations-per-day"), QStringLiteral("2")}));
        m_client = std::make_unique<ServerTestClient>(*m_server);
        QVERIFY(!registerAccount(client(), QStringLiteral("firstshop")).token.isEmpty());
        QVERIFY(!registerAccount(client(), QStringLiteral("secondshop")).token.isEmpty());
        // Kept in one list so that the refused request and the accepted one at the end differ in
        // nothing but their address.
        const Params third {{QStringLiteral("action"), QStringLiteral("register")},
                            {QStringLiteral("userName"), QStringLiteral("thirdshop")},
                            {QStringLiteral("password"), QStringLiteral("pass-thirdshop")},
                            {QStringLiteral("email"), QStringLiteral("t@example.com")},
                            {QStringLiteral("security"), QStringLiteral("答案")}};
        const Reply refused = client().get(QStringLiteral("UserLogin"), third);
        QCOMPARE(refused.code(), 4);
        QCOMPARE(refused.message(), QStringLiteral("今日注册次数已达上限，请明天再试"));
        // Code 2 means that the name is unknown, so the refused registration left no account
        // behind.
        QCOMPARE(login(QStringLiteral("thirdshop"), QStringLiteral("pass-thirdshop")).code(), 2);
        // Another address has its own allowance.
        QCOMPARE(client().getFrom(QStringLiteral("127.0.0.2"), QStringLiteral("UserLogin"), third).code(), 0);
    }

    void successResetsTheAccountCounter()
    {
        const Account account = registerAccount(client(), QStringLiteral("forgetful"));
        // Four failures are one short of the lock. If a success did not clear the counter, the
        // first typo of round two would be the fifth failure and the second typo would get code 4
        // instead of 2.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i)
                QCOMPARE(login(account.userName, QStringLiteral("typo%1").arg(i)).code(), 2);
            QCOMPARE(login(account.userName, account.password).code(), 0);
        }
    }

    // Failures are also counted per address, whatever name they were tried on. Otherwise a client
    // could go on guessing by changing the name before each lock.
    void repeatedFailuresLockTheAddress()
    {
        const Account account = registerAccount(client(), QStringLiteral("victimacct"));
        // Twenty failures from one address, never five on one name.
        for (int name = 0; name < 5; ++name) {
            // Five names with four tries each make 20 failures. None of the names exists, so
            // attempts on unknown accounts count as well.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(login(QStringLiteral("probe%1name").arg(name), QStringLiteral("x%1").arg(i)).code(), 2);
        }
        // This account has no failure of its own and the password is right, so the refusal is due
        // to the address.
        const Reply refused = login(account.userName, account.password);
        QCOMPARE(refused.code(), 4);
        QCOMPARE(refused.message(), kTooMany);
    }

    // Each row spoils one field and leaves the others valid, so the expected message can only come
    // from that field. Code 1 stands for input that is refused as such, and code 3 for a name that
    // is already taken.
    void registrationRefusals_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("security");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("newowner");
        const QString password = QStringLiteral("secret1");
        const QString email = QStringLiteral("a@b.cn");
        const QString security = QStringLiteral("blue");
        const QString shortName = QStringLiteral("账号至少6位");
        const QString badEmail = QStringLiteral("邮箱格式不正确");
        QTest::newRow("five characters") << "abcde" << password << email << security << 1 << shortName;
        // Nine characters as typed but five after trimming, so the length has to be measured on
        // the trimmed name.
        QTest::newRow("five after trimming") << "  abcde  " << password << email << security << 1 << shortName;
        QTest::newRow("missing name") << "" << password << email << security << 1 << shortName;
        // Long enough to pass the length check, which leaves the inner space as the only fault.
        // Spaces at the ends are trimmed away, but one in the middle is refused.
        QTest::newRow("space inside") << "new owner" << password << email << security << 1
                                      << QStringLiteral("账号不能包含空格");
        QTest::newRow("short password") << name << "12345" << email << security << 1 << QStringLiteral("密码至少6位");
        QTest::newRow("no at sign") << name << password << "ab.cn" << security << 1 << badEmail;
        QTest::newRow("nothing before at") << name << password << "@b.cn" << security << 1 << badEmail;
        QTest::newRow("nothing after at") << name << password << "a@" << security << 1 << badEmail;
        QTest::newRow("two at signs") << name << password << "a@b@c" << security << 1 << badEmail;
        QTest::newRow("blank security") << name << password << email << "" << 1 << QStringLiteral("请输入密保答案");
        QTest::newRow("spaces as security") << name << password << email << "   " << 1 << QStringLiteral("请输入密保答案");
        QTest::newRow("taken name") << "takenname" << password << email << security << 3 << QStringLiteral("该账号已注册");
        // Trimming has to come before the search for an existing name, or this would create a
        // second account that looks the same.
        QTest::newRow("taken after trimming") << " takenname " << password << email << security << 3
                                              << QStringLiteral("该账号已注册");
    }

    void registrationRefusals()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, email);
        QFETCH(QString, security);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The account gets the password "pass-takenname", which none of the rows uses. That lets
        // the closing check, that the sign-in fails, hold for the "taken" rows too, although their
        // account does exist.
        registerAccount(client(), QStringLiteral("takenname"));
        const Reply reply = client().get(QStringLiteral("UserLogin"), {{QStringLiteral("action"), QStringLiteral("register")},
                                                                       {QStringLiteral("userName"), userName},
                                                                       {QStringLiteral("password"), password},
                                                                       {QStringLiteral("email"), email},
                                                                       {QStringLiteral("security"), security}});
        QCOMPARE(reply.code(), code);
        QCOMPARE(reply.message(), message);
        QVERIFY(reply.text("user_token").isEmpty());
        // Nothing was created: the name still cannot sign in.
        QCOMPARE(login(userName, password).code() == 0, false);
    }

    void deviceAccountsAreListedPerDevice()
    {
        registerAccount(client(), QStringLiteral("firstondevice"), QStringLiteral("device-a"));
        registerAccount(client(), QStringLiteral("elsewhere"), QStringLiteral("device-b"));
        registerAccount(client(), QStringLiteral("secondondevice"), QStringLiteral("device-a"));
        // A reply with an error becomes the entry "<error>". Otherwise a failed call would give an
        // empty list and pass for a device without accounts.
        auto names = [&](const QString& device) {
            const Reply reply = client().get(QStringLiteral("CheckDeviceAccount"), {}, Identity {{}, false, device});
            QStringList list;
            for (const auto& value : reply.data().toArray())
                list << value.toString();
            return reply.code() == 0 ? list : QStringList {QStringLiteral("<error>")};
        };
        // The comparison includes the order: accounts are expected in the order they were
        // registered, with the one from device-b left out.
        QCOMPARE(names(QStringLiteral("device-a")),
                 (QStringList {QStringLiteral("firstondevice"), QStringLiteral("secondondevice")}));
        QCOMPARE(names(QStringLiteral("device-b")), QStringList {QStringLiteral("elsewhere")});
        QCOMPARE(names(QStringLiteral("device-c")), QStringList {});
        // A request without a device id gets an empty list and code 0, not an error and not the
        // accounts of other devices.
        QCOMPARE(names(QString()), QStringList {});
    }

    void emailCodeResetsThePassword()
    {
        const Account account = registerAccount(client(), QStringLiteral("mailreset"));
        // Signing in ends the token from registration, so this one is current until the reset.
        // That makes its later refusal a result of the reset.
        const QString oldToken = login(account.userName, account.password).first().value("user_token").toString();

        // The address is matched trimmed and without regard to case. The outbox check below shows
        // that the mail goes to the address as it was registered.
        const Reply sent = sendCode(account.userName, QStringLiteral("  MAILRESET@Example.com "));
        QCOMPARE(sent.code(), 0);
        QCOMPARE(sent.message(), QStringLiteral("验证码已发送"));
        const QString code = m_server->lastMailCode(account.userName);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch());
        QVERIFY(m_server->mailOutbox().contains(QStringLiteral("to=") + account.email));
        // The outbox holds working codes in plain text, so neither the group nor others may have
        // read permission on the file.
        QCOMPARE(QFileInfo(m_server->dataDir() + QStringLiteral("/mail-outbox.log")).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions {});

        // Chosen so that it can never equal the real code, even in the rare case that the code is
        // 000000.
        const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
        const Reply refused = resetByEmail(account, wrong, QStringLiteral("brand-new-1"));
        QCOMPARE(refused.code(), 2);
        QCOMPARE(refused.message(), kCodeRejected);
        // A password that is too short is refused with its own message and must not use up the
        // code, because the next step succeeds with the same one.
        QCOMPARE(resetByEmail(account, code, QStringLiteral("short")).message(), QStringLiteral("密码至少6位"));

        const Reply reset = resetByEmail(account, code, QStringLiteral("brand-new-1"));
        QCOMPARE(reset.code(), 0);
        QCOMPARE(reset.message(), QStringLiteral("密码重置成功"));
        QCOMPARE(userInfo(oldToken).code(), -2);
        QCOMPARE(login(account.userName, account.password).code(), 2);
        QCOMPARE(login(account.userName, QStringLiteral("brand-new-1")).code(), 0);
        // A used code is spent.
        QCOMPARE(resetByEmail(account, code, QStringLiteral("another-2")).message(), kCodeRejected);
        // The refused second reset must leave the password as the first one set it.
        QCOMPARE(login(account.userName, QStringLiteral("brand-new-1")).code(), 0);
    }

    // A wrong address and an unknown account share one message, so the reply does not tell which
    // of the two was wrong.
    void emailCodeRefusals_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString mismatch = QStringLiteral("账号与邮箱不匹配");
        QTest::newRow("other e-mail") << "mailowner" << "someone@example.com" << 2 << mismatch;
        QTest::newRow("unknown account") << "nosuchuser" << "mailowner@example.com" << 2 << mismatch;
        QTest::newRow("blank e-mail") << "mailowner" << "" << 1 << QStringLiteral("请输入账号和邮箱");
    }

    void emailCodeRefusals()
    {
        QFETCH(QString, userName);
        QFETCH(QString, email);
        QFETCH(int, code);
        QFETCH(QString, message);
        registerAccount(client(), QStringLiteral("mailowner"));
        const Reply reply = sendCode(userName, email);
        QCOMPARE(reply.code(), code);
        QCOMPARE(reply.message(), message);
        // A refusal must not send anything, so the outbox has to be empty in each row.
        QCOMPARE(m_server->mailOutbox(), QString());
    }

    void emailCodesAreSpacedApart()
    {
        const Account account = registerAccount(client(), QStringLiteral("impatient"));
        QCOMPARE(sendCode(account.userName, account.email).code(), 0);
        const QString code = m_server->lastMailCode(account.userName);
        const Reply again = sendCode(account.userName, account.email);
        // Same code as the daily cap in mailCodesPerDayAreCapped(), so the message is what
        // identifies the wait between two codes.
        QCOMPARE(again.code(), 4);
        QCOMPARE(again.message(), QStringLiteral("发送过于频繁，请稍后再试"));
        // The outbox gets one line per mail, so counting line ends counts the mails that were
        // sent.
        QCOMPARE(m_server->mailOutbox().count(QLatin1Char('\n')), 1);
        // The first code still works.
        QCOMPARE(resetByEmail(account, code, QStringLiteral("fresh-pass")).code(), 0);
    }

    void fifthWrongCodeVoidsTheCode()
    {
        const Account account = registerAccount(client(), QStringLiteral("guesser1"));
        QCOMPARE(sendCode(account.userName, account.email).code(), 0);
        const QString code = m_server->lastMailCode(account.userName);
        int wrong = 0;
        // Runs through 000000, 000001 and so on, and counts only the guesses that were really
        // sent. If the code were 000002, the five guesses would be 000000, 000001, 000003, 000004
        // and 000005.
        for (int candidate = 0; wrong < 5; ++candidate) {
            const QString guess = QStringLiteral("%1").arg(candidate, 6, 10, QLatin1Char('0'));
            if (guess == code)
                continue;
            QCOMPARE(resetByEmail(account, guess, QStringLiteral("new-pass-1")).message(), kCodeRejected);
            ++wrong;
        }
        // The code is the right one now, but five wrong guesses have voided it. The sign-in that
        // follows shows that the password did not change.
        QCOMPARE(resetByEmail(account, code, QStringLiteral("new-pass-1")).message(), kCodeRejected);
        QCOMPARE(login(account.userName, account.password).code(), 0);
    }

    void wrongCodesCountAcrossNewCodes()
    {
        const Account account = registerAccount(client(), QStringLiteral("guesser2"));
        QCOMPARE(sendCode(account.userName, account.email).code(), 0);
        int wrong = 0;
        // Sends the given number of wrong codes and adds them to the shared count. Three guesses
        // start at 100000, and the next call starts at 100003. A value may repeat if the real code
        // was skipped earlier, which does no harm because it is still wrong. A failing QCOMPARE
        // leaves only the lambda, though the test is still marked as failed.
        auto guess = [&](int times) {
            for (int candidate = 100000 + wrong; times > 0; ++candidate) {
                const QString value = QString::number(candidate);
                // Reads the latest code on each pass, so the same lambda also avoids the second
                // code once that has been sent.
                if (value == m_server->lastMailCode(account.userName))
                    continue;
                QCOMPARE(resetByEmail(account, value, QStringLiteral("new-pass-1")).message(), kCodeRejected);
                ++wrong;
                --times;
            }
        };
        guess(3);
        // A fresh code does not bring fresh guesses.
        ageMailCodes(*m_server);
        // Works only because the first code was aged just before; without that the server would
        // refuse with code 4 for sending too soon.
        QCOMPARE(sendCode(account.userName, account.email).code(), 0);
        guess(2);
        // Three wrong guesses on the first code and two on the second make five, so even the
        // correct second code is refused.
        QCOMPARE(resetByEmail(account, m_server->lastMailCode(account.userName), QStringLiteral("new-pass-1")).message(),
                 kCodeRejected);
        QCOMPARE(login(account.userName, account.password).code(), 0);
    }

    void mailCodesPerDayAreCapped()
    {
        m_server = std::make_unique<TestServer>();
        m_client.reset();
        QVERIFY(m_server->start({QStringLiteral("--mail-codes-per-day"), QStringLiteral("2")}));
        m_client = std::make_unique<ServerTestClient>(*m_server);
        const Account account = registerAccount(client(), QStringLiteral("mailflood"));
        QCOMPARE(sendCode(account.userName, account.email).code(), 0);
        // Ageing takes the wait between codes out of play here and after the second code. The
        // third request can then only be refused by the daily cap.
        ageMailCodes(*m_server);
        QCOMPARE(sendCode(account.userName, account.email).code(), 0);
        ageMailCodes(*m_server);
        const Reply refused = sendCode(account.userName, account.email);
        QCOMPARE(refused.code(), 4);
        QCOMPARE(refused.message(), QStringLiteral("今日验证码发送次数已达上限，请明天再试"));
        // Two lines for three requests: the refused one sent no mail.
        QCOMPARE(m_server->mailOutbox().count(QLatin1Char('\n')), 2);
    }

    void securityAnswerResetsThePassword()
    {
        const Account account = registerAccount(client(), QStringLiteral("securityuser"));
        const QString token = login(account.userName, account.password).first().value("user_token").toString();

        const Reply wrong = resetBySecurity(account.userName, QStringLiteral("wrong answer"), QStringLiteral("reset-pass"));
        QCOMPARE(wrong.code(), 2);
        QCOMPARE(wrong.message(), QStringLiteral("密保答案错误"));
        // An unknown account with a perfectly good answer gets the same text as a wrong answer, so
        // this reset does not reveal which names exist either.
        QCOMPARE(resetBySecurity(QStringLiteral("unknownuser"), account.security, QStringLiteral("reset-pass")).message(),
                 QStringLiteral("密保答案错误"));
        QCOMPARE(resetBySecurity(account.userName, account.security, QStringLiteral("12345")).message(),
                 QStringLiteral("密码至少6位"));

        // The answer is compared trimmed.
        const Reply reset = resetBySecurity(account.userName, QStringLiteral("  ") + account.security + QStringLiteral(" "),
                                            QStringLiteral("reset-pass"));
        QCOMPARE(reset.code(), 0);
        QCOMPARE(reset.message(), QStringLiteral("密码重置成功"));
        // A reset ends the session that was open before it, as the reset by e-mail does.
        QCOMPARE(userInfo(token).code(), -2);
        QCOMPARE(login(account.userName, account.password).code(), 2);
        QCOMPARE(login(account.userName, QStringLiteral("reset-pass")).code(), 0);
    }

    void securityAnswersAreRateLimited()
    {
        const Account account = registerAccount(client(), QStringLiteral("answerguess"));
        // The five wrong answers each get code 2. The sixth attempt carries the right answer and
        // is refused without success.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(resetBySecurity(account.userName, QStringLiteral("guess %1").arg(i), QStringLiteral("new-pass")).code(), 2);
        const Reply locked = resetBySecurity(account.userName, account.security, QStringLiteral("new-pass"));
        QCOMPARE(locked.code(), 4);
        QCOMPARE(locked.message(), kTooMany);
        // Shows two things at once: the locked reset did not change the password, and wrong
        // security answers do not lock the ordinary sign-in.
        QCOMPARE(login(account.userName, account.password).code(), 0);
    }

    // Goes through each kind of request that carries something secret, eight in all: register,
    // sign in, user info, create clerk, send code, both resets and a failed sign-in. A request
    // added here also changes the line count at the end.
    void serverLogHoldsNoSecrets()
    {
        const Account account = registerAccount(client(), QStringLiteral("loggeduser"));
        const QString token = login(account.userName, account.password).first().value("user_token").toString();
        QCOMPARE(userInfo(token).code(), 0);
        const Reply clerk = client().get(QStringLiteral("CreateClerk"), {{QStringLiteral("manager_id"), account.managerId},
                                                                         {QStringLiteral("userName"), QStringLiteral("收银员")}},
                                         Identity {token});
        const QString clerkToken = clerk.first().value("user_token").toString();
        QVERIFY(!clerkToken.isEmpty());
        QCOMPARE(sendCode(account.userName, account.email).code(), 0);
        const QString code = m_server->lastMailCode(account.userName);
        QCOMPARE(resetByEmail(account, code, QStringLiteral("second-secret")).code(), 0);
        QCOMPARE(resetBySecurity(account.userName, account.security, QStringLiteral("third-secret")).code(), 0);
        QCOMPARE(login(account.userName, QStringLiteral("wrong-secret")).code(), 2);
        // Stopped before the log is read, so nothing more can be written while it is being
        // checked.
        QVERIFY(m_server->stop());

        const QString log = m_server->serverLog();
        // The last two entries are not secrets but signs that a query string was logged, which
        // would bring passwords and tokens with it. An empty entry counts as contained in any
        // text, so a token that was never received fails the check instead of passing unnoticed.
        const QStringList secrets {account.password, account.token, token, clerkToken, code, account.security,
                                   QStringLiteral("second-secret"), QStringLiteral("third-secret"),
                                   QStringLiteral("wrong-secret"), account.email, QStringLiteral("device-test-1"),
                                   QStringLiteral("user_token="), QStringLiteral("?")};
        for (const QString& secret : secrets)
            QVERIFY2(!log.contains(secret), qPrintable(QStringLiteral("log contains ") + secret));
        // One line per request, naming the action and its outcome.
        QVERIFY(log.contains(QRegularExpression(QStringLiteral("GET /php/UserLogin action=UserLogin code=0 \\d+ms"))));
        // The failed sign-in is logged by its code alone. Registration appears as UserLogin as
        // well, because "register" is only a parameter and parameters are not logged.
        QVERIFY(log.contains(QRegularExpression(QStringLiteral("GET /php/UserLogin action=UserLogin code=2 \\d+ms"))));
        QVERIFY(log.contains(QStringLiteral("action=PHPMailer/email code=0")));
        QCOMPARE(log.count(QStringLiteral(" action=")), 8);
    }
};

// The tests need an event loop for the network but no windows, so a QCoreApplication is enough and
// they can run without a display.
QTEST_GUILESS_MAIN(TestServerAccounts)
#include "tst_server_accounts.moc"
