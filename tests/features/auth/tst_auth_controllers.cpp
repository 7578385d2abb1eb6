/*
 * Drives the sign-in and password recovery controllers as their pages would: fill the fields,
 * await a task, then look at the emitted signals and the state left behind. Each controller works
 * through the AuthModel of a TestDevice, and most of those devices talk to one test server that
 * runs for the whole class. Accounts stay on that server from one test to the next, so every test
 * that registers uses its own phone number and device name. Where only local checks matter, the
 * device points at a port without a server instead.
 */
#include "features/auth/controllers/login_controller.h"
#include "features/auth/controllers/password_recovery_controller.h"
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

class TestAuthControllers : public QObject {
    Q_OBJECT

private slots:
    // Without a running server the tests that register or sign in could not work, so a failed
    // start here stops the whole class.
    void initTestCase() { QVERIFY(m_server.start()); }

    void signInSuccessAndFailure();
    void deviceWithAccountCannotRegister();
    void registerFromNewDevice();
    void recoveryChecks_data();
    void recoveryChecks();
    void recoveryByEmail();
    void recoveryBySecurity();
    void switchingMethodEmptiesTheForm();

private:
    // Shared by the tests and never reset between them. A new test needs an unused phone number
    // and device name, or it meets the accounts of an earlier one.
    TestServer m_server;
};

// The account is registered from one device and used from another, so the sign-in depends on the
// server and not on anything stored locally.
void TestAuthControllers::signInSuccessAndFailure()
{
    TestDevice owner(m_server.apiBaseUrl(), QStringLiteral("ctl-owner"));
    // registerAccount takes the security answer, password, phone and e-mail in that order. It
    // yields an error text or nothing, so the negation means success.
    QVERIFY(!await(owner.auth.registerAccount(QStringLiteral("a"), QStringLiteral("secret1"),
                                              QStringLiteral("13700000001"), QStringLiteral("c@shop.test"))));

    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("ctl-1"));
    LoginController controller;
    controller.setAuthModel(&device.auth);
    QSignalSpy succeeded(&controller, &LoginController::succeeded);
    QSignalSpy failed(&controller, &LoginController::failed);

    // Seven characters pass the local minimum of six, so the refusal comes from the server and not
    // from a form check.
    controller.setFields(QStringLiteral("13700000001"), QStringLiteral("wrong-1"));
    await(controller.submitTask());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!controller.errorText().isEmpty());
    // The signal carries the same text that the controller keeps, so a page may use either one.
    QCOMPARE(failed.first().first().toString(), controller.errorText());
    // After a failure the form has to be usable again, in contrast to the success below.
    QVERIFY(!controller.busy());
    QVERIFY(succeeded.isEmpty());

    controller.setFields(QStringLiteral("13700000001"), QStringLiteral("secret1"));
    await(controller.submitTask());
    QCOMPARE(succeeded.size(), 1);
    QVERIFY(controller.errorText().isEmpty()); // cleared when the submission starts
    QVERIFY(device.auth.signedIn());
    QVERIFY(controller.busy()); // the page leaves; the button stays busy until then
}

// The server remembers which device registered an account, and signing out does not change that.
// Asking for the registration form must then give a notice and leave the page in sign-in mode.
void TestAuthControllers::deviceWithAccountCannotRegister()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("ctl-2"));
    QVERIFY(!await(device.auth.registerAccount(QStringLiteral("a"), QStringLiteral("secret1"),
                                               QStringLiteral("13700000002"), QStringLiteral("c@shop.test"))));
    device.auth.logout();

    AppLoading loading;
    LoginController controller;
    controller.setAuthModel(&device.auth);
    controller.setLoading(&loading);
    // The signal carries two texts, the Chinese one first and the English one second.
    QSignalSpy notices(&controller, &LoginController::noticeRequested);
    controller.start();
    controller.start(); // one check per page

    // The task waits for the answer of the device check before it decides about the mode, so the
    // result can be tested directly after it.
    await(controller.toggleModeTask());
    QVERIFY(!controller.registering());
    QCOMPARE(notices.size(), 1);
    // The phone number of the existing account stands in a paragraph of its own, between blank
    // lines.
    QVERIFY(notices.first().at(0).toString().contains(QStringLiteral("\n\n13700000002\n\n")));
    QVERIFY(notices.first().at(0).toString().startsWith(QStringLiteral("当前设备已经注册过账号")));
    QVERIFY(notices.first().at(1).toString().startsWith(QStringLiteral("This device has already registered")));
    // The loading indicator must be gone once the answer is there; otherwise it would still cover
    // the page under the notice.
    QVERIFY(!loading.visible());

    // Asking again reuses the first answer.
    await(controller.toggleModeTask());
    QCOMPARE(notices.size(), 2);
    // Two calls of start and two toggles share one check, while each toggle still shows its own
    // notice.
    QCOMPARE(controller.deviceChecksStarted(), 1);
}

// Follows one page from sign-in to registration, through a failed attempt and a change of mode, to
// an account, and counts the device checks on the way.
void TestAuthControllers::registerFromNewDevice()
{
    TestDevice device(m_server.apiBaseUrl(), QStringLiteral("ctl-3"));
    LoginController controller;
    controller.setAuthModel(&device.auth);
    QSignalSpy succeeded(&controller, &LoginController::succeeded);
    QSignalSpy modes(&controller, &LoginController::modeChanged);

    await(controller.toggleModeTask());
    QVERIFY(controller.registering());
    QCOMPARE(modes.size(), 1);

    // A validation failure keeps the registration form and shows the text.
    controller.setFields(QStringLiteral("13700000003"), QStringLiteral("secret1"), QStringLiteral("a"), QString());
    await(controller.submitTask());
    // Only the e-mail is missing: the arguments are phone, password, security answer and e-mail,
    // and the last one is null.
    QCOMPARE(controller.errorText(), QStringLiteral("请输入常用邮箱"));

    // Back to sign-in and forth again: the error goes, the first check is reused.
    await(controller.toggleModeTask());
    QVERIFY(!controller.registering());
    QVERIFY(controller.errorText().isEmpty());
    await(controller.toggleModeTask());
    QVERIFY(controller.registering());

    controller.setFields(QStringLiteral("13700000003"), QStringLiteral("secret1"), QStringLiteral("a"),
                         QStringLiteral("r@shop.test"));
    await(controller.submitTask());
    // One signal in total, so the attempt without an e-mail did not report success.
    QCOMPARE(succeeded.size(), 1);
    QVERIFY(device.auth.isManager());
    // Three toggles needed one check. The answer is kept for the life of the controller.
    QCOMPARE(controller.deviceChecksStarted(), 1);

    // The device now holds an account: another page cannot open the registration form.
    LoginController again;
    again.setAuthModel(&device.auth);
    QSignalSpy notices(&again, &LoginController::noticeRequested);
    // The kept answer belongs to a single controller. This new one asks for itself and so learns
    // of the account registered a moment ago, while the first still holds the answer from before.
    await(again.toggleModeTask());
    QVERIFY(!again.registering());
    QCOMPARE(notices.size(), 1);
}

// Method 0 is recovery by e-mail code and 1 is recovery by security answer. Each row leaves one
// thing wrong, so that the message shows which check caught it.
void TestAuthControllers::recoveryChecks_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("fields"); // phone, email, code, new password, answer, confirmation
    QTest::addColumn<QString>("message");
    QTest::newRow("email: no code") << 0 << QStringList{"139", "a@b.c", " ", "secret1", "", ""}
                                    << QStringLiteral("请完善信息");
    // Six spaces would pass a plain length check. They count as a missing password, because the
    // text is trimmed first.
    QTest::newRow("email: six spaces") << 0 << QStringList{"139", "a@b.c", "123456", "      ", "", ""}
                                       << QStringLiteral("请完善信息");
    // Seven characters as typed but five after trimming, so the length is measured on the trimmed
    // text.
    QTest::newRow("email: short") << 0 << QStringList{"139", "a@b.c", "123456", " 12345 ", "", ""}
                                  << QStringLiteral("新密码至少 6 位");
    QTest::newRow("security: no answer") << 1 << QStringList{"139", "", "", "secret1", " ", "secret1"}
                                         << QStringLiteral("请完善信息");
    QTest::newRow("security: differ") << 1 << QStringList{"139", "", "", "secret1", "x", "secret2"}
                                      << QStringLiteral("2次密码输入不一致!");
    // As typed, the two passwords differ by a space, yet the message is about the length and not
    // about a mismatch.
    QTest::newRow("security: short") << 1 << QStringList{"139", "", "", "12345", "x", " 12345"}
                                     << QStringLiteral("新密码至少 6 位");
}

void TestAuthControllers::recoveryChecks()
{
    QFETCH(int, method);
    QFETCH(QStringList, fields);
    // No server answers at this address. A check that let the input through would end in a
    // connection error, so the expected message also proves that nothing was sent.
    TestDevice device(QStringLiteral("http://127.0.0.1:9/php"));
    PasswordRecoveryController controller;
    controller.setAuthModel(&device.auth);
    controller.setMethod(method);
    controller.setFields(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    QSignalSpy messages(&controller, &PasswordRecoveryController::message);
    await(method == 0 ? controller.resetByEmailTask() : controller.resetBySecurityTask());
    QCOMPARE(messages.size(), 1);
    // QTEST compares with the named column of the current row, which is why that column is not
    // fetched above.
    QTEST(messages.first().first().toString(), "message");
    QVERIFY(!controller.busy());
}

// Walks through the whole e-mail path: the checks before sending, the countdown after it, the
// reset with the mailed code, and a sign-in with the new password.
void TestAuthControllers::recoveryByEmail()
{
    TestDevice owner(m_server.apiBaseUrl(), QStringLiteral("ctl-4"));
    QVERIFY(!await(owner.auth.registerAccount(QStringLiteral("a"), QStringLiteral("secret1"),
                                              QStringLiteral("13700000004"), QStringLiteral("m@shop.test"))));
    owner.auth.logout();

    PasswordRecoveryController controller;
    controller.setAuthModel(&owner.auth);
    QSignalSpy messages(&controller, &PasswordRecoveryController::message);
    QSignalSpy closes(&controller, &PasswordRecoveryController::closeRequested);

    // The account is checked before the e-mail. Code and password stay empty, since sending a code
    // does not need them.
    controller.setFields(QStringLiteral("  "), QStringLiteral("m@shop.test"), {}, {});
    await(controller.sendCodeTask());
    QCOMPARE(messages.last().first().toString(), QStringLiteral("请先输入账号"));
    controller.setFields(QStringLiteral("13700000004"), QStringLiteral(" "), {}, {});
    await(controller.sendCodeTask());
    QCOMPARE(messages.last().first().toString(), QStringLiteral("请先输入常用邮箱"));

    // The spaces must be trimmed before the request, or the server would not find the account.
    controller.setFields(QStringLiteral(" 13700000004 "), QStringLiteral(" m@shop.test "), {}, {});
    await(controller.sendCodeTask());
    QCOMPARE(messages.last().first().toString(), QStringLiteral("验证码已发送至邮箱"));
    // Sending starts a countdown of 300 seconds, and no further code can be sent while it runs.
    QCOMPARE(controller.countdown(), 300);
    QVERIFY(!controller.canSendCode());
    // A snapshot of the mail sent so far; a second mail would make the later reading differ.
    const QString outbox = m_server.mailOutbox();
    // A second press during the countdown sends nothing.
    await(controller.sendCodeTask());
    QCOMPARE(m_server.mailOutbox(), outbox);
    // The macro keeps the event loop running, so the timer can tick. The limit of 2.5 seconds
    // leaves room for a slow machine, though one tick is enough.
    QTRY_COMPARE_WITH_TIMEOUT(controller.countdown(), 299, 2500);

    const QString code = m_server.lastMailCode(QStringLiteral("13700000004"));
    controller.setFields(QStringLiteral("13700000004"), QStringLiteral("m@shop.test"), code,
                         QStringLiteral(" newpass1 "));
    await(controller.resetByEmailTask()); // the task ends with the page's short pause before closing
    QVERIFY(!messages.last().first().toString().isEmpty());
    QCOMPARE(closes.size(), 1);
    // The new password is the trimmed one.
    QCOMPARE(await(owner.auth.login(QStringLiteral("13700000004"), QStringLiteral("newpass1"))), std::nullopt);
}

void TestAuthControllers::recoveryBySecurity()
{
    TestDevice owner(m_server.apiBaseUrl(), QStringLiteral("ctl-5"));
    QVERIFY(!await(owner.auth.registerAccount(QStringLiteral("river"), QStringLiteral("secret1"),
                                              QStringLiteral("13700000005"), QStringLiteral("s@shop.test"))));
    owner.auth.logout();

    PasswordRecoveryController controller;
    controller.setAuthModel(&owner.auth);
    controller.setMethod(1);
    QSignalSpy messages(&controller, &PasswordRecoveryController::message);
    QSignalSpy closes(&controller, &PasswordRecoveryController::closeRequested);

    // The arguments are phone, e-mail, code, new password, answer and confirmation. The account
    // was registered with the answer "river", so "sea" must be refused.
    controller.setFields(QStringLiteral("13700000005"), {}, {}, QStringLiteral("newpass2"), QStringLiteral("sea"),
                         QStringLiteral("newpass2"));
    await(controller.resetBySecurityTask());
    QVERIFY(!messages.last().first().toString().isEmpty());
    QVERIFY(closes.isEmpty()); // a refusal keeps the page

    // The answer is trimmed, so " river " matches the registered one.
    controller.setFields(QStringLiteral("13700000005"), {}, {}, QStringLiteral("newpass2"), QStringLiteral(" river "),
                         QStringLiteral("newpass2"));
    await(controller.resetBySecurityTask());
    QCOMPARE(closes.size(), 1);
    QCOMPARE(await(owner.auth.login(QStringLiteral("13700000005"), QStringLiteral("newpass2"))), std::nullopt);
}

// Fields typed for one recovery method must not carry over to the other. This needs no AuthModel,
// because no request is made.
void TestAuthControllers::switchingMethodEmptiesTheForm()
{
    PasswordRecoveryController controller;
    QSignalSpy fields(&controller, &PasswordRecoveryController::fieldsChanged);
    controller.setFields(QStringLiteral("139"), QStringLiteral("a@b.c"), QStringLiteral("1"), QStringLiteral("p"));
    // Switched away from its default so that the reset by setMethod can be seen.
    controller.setPasswordObscured(false);
    controller.setMethod(1);
    QCOMPARE(controller.method(), 1);
    QCOMPARE(controller.property("phone").toString(), QString());
    QCOMPARE(controller.property("email").toString(), QString());
    QVERIFY(controller.passwordObscured());
    // Only the two known methods are accepted: 5 is ignored and the method stays 1.
    controller.setMethod(5);
    QCOMPARE(controller.method(), 1);
}

// Creates an application object, which the timers and network replies behind await depend on.
QTEST_MAIN(TestAuthControllers)
#include "tst_auth_controllers.moc"
