/*
 * Drives the sign-in page through coroutines that call AuthModel and report back by signals. One
 * cached device check, started by start() or on first need, gates both the switch to registration
 * and the submission of a registration; a plain sign-in skips it. m_busy and m_checking each shut
 * out a second toggle or submit while one is under way. The controller can be destroyed during a
 * co_await, so a QPointer to it is tested before members are touched again.
 */
#include "features/auth/controllers/login_controller.h"

#include "features/auth/data/auth_model.h"
#include "ui/app_loading.h"

#include <qcoro/qcorosignal.h>

using namespace Qt::Literals::StringLiterals;

LoginController::LoginController(QObject* parent) : QObject(parent) {}

void LoginController::setAuthModel(AuthModel* model)
{
    if (m_auth == model)
        return;
    m_auth = model;
    emit dependenciesChanged();
}

void LoginController::setLoading(AppLoading* loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit dependenciesChanged();
}

void LoginController::setPasswordObscured(bool obscured)
{
    if (m_passwordObscured == obscured)
        return;
    m_passwordObscured = obscured;
    emit passwordObscuredChanged();
}

void LoginController::setFields(const QString& account, const QString& password, const QString& security,
                                const QString& email)
{
    m_account = account;
    m_password = password;
    m_security = security;
    m_email = email;
    emit fieldsChanged();
}

void LoginController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LoginController::setErrorText(const QString& text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

// Names go one per line between blank lines: A and B give the opening line, an empty line, A, B,
// an empty line, then the closing text.
QString LoginController::deviceNoticeZh(const QStringList& names)
{
    return u"当前设备已经注册过账号\n\n"_s + names.join(u'\n')
        + u"\n\n请直接登录，不允许一个设备注册多个账号。如有疑问，请前往联系客服。"_s;
}

QString LoginController::deviceNoticeEn(const QStringList& names)
{
    return u"This device has already registered an account\n\n"_s + names.join(u'\n')
        + u"\n\nPlease sign in with it. One device can only register one account. "
          u"Contact support if you have any question."_s;
}

void LoginController::start()
{
    // runDeviceCheck() raises the running flag before it first suspends, so a second start() sends
    // no second request.
    if (!m_deviceAccounts && !m_deviceCheckRunning)
        runDeviceCheck();
}

QCoro::Task<> LoginController::runDeviceCheck()
{
    if (!m_auth)
        co_return;
    QPointer<LoginController> self(this);
    m_deviceCheckRunning = true;
    ++m_deviceChecksStarted;
    const QStringList names = co_await m_auth->checkDeviceAccounts();
    if (!self)
        co_return;
    // An empty list is stored too, and the optional then holds a value, so the check is not
    // repeated. Waiters in deviceAccounts() resume on the signal, so the result must be in place
    // before it is emitted.
    m_deviceAccounts = names;
    m_deviceCheckRunning = false;
    emit deviceCheckFinished();
}

QCoro::Task<QStringList> LoginController::deviceAccounts()
{
    QPointer<LoginController> self(this);
    if (!m_deviceAccounts && !m_deviceCheckRunning)
        runDeviceCheck();
    // Without a model runDeviceCheck() returns at once and leaves the flag false. Nothing would
    // then emit the signal, so the wait is skipped and the result is an empty list.
    if (!m_deviceAccounts && m_deviceCheckRunning)
        co_await qCoro(this, &LoginController::deviceCheckFinished);
    if (!self)
        co_return QStringList();
    co_return m_deviceAccounts.value_or(QStringList());
}

QCoro::Task<bool> LoginController::blockedByDeviceAccount()
{
    QPointer<LoginController> self(this);
    QPointer<AppLoading> loading = m_loading;
    if (loading)
        loading->show(u"验证中…"_s);
    const QStringList names = co_await deviceAccounts();
    // Done before the test of self, because the indicator is a separate object that may outlive
    // the controller.
    if (loading)
        loading->hideAll();
    if (!self)
        co_return true;
    if (names.isEmpty())
        co_return false;
    emit noticeRequested(deviceNoticeZh(names), deviceNoticeEn(names));
    co_return true;
}

QCoro::Task<> LoginController::toggleModeTask()
{
    if (m_busy || m_checking)
        co_return;
    QPointer<LoginController> self(this);
    // Only the way into registration is checked; the way back to sign-in switches at once.
    if (!m_registering) {
        m_checking = true;
        const bool blocked = co_await blockedByDeviceAccount();
        if (!self)
            co_return;
        // Lowered before the verdict is used, so a blocked device can still toggle or submit
        // afterwards.
        m_checking = false;
        if (blocked)
            co_return;
    }
    m_registering = !m_registering;
    emit modeChanged();
    setErrorText({});
}

QCoro::Task<> LoginController::submitTask()
{
    if (m_busy || m_checking || !m_auth)
        co_return;
    QPointer<LoginController> self(this);
    QPointer<AuthModel> auth = m_auth;
    const bool registering = m_registering;
    if (registering) {
        m_checking = true;
        const bool blocked = co_await blockedByDeviceAccount();
        if (!self)
            co_return;
        m_checking = false;
        if (blocked || !auth)
            co_return;
    }
    setBusy(true);
    setErrorText({});
    // Plain statements around co_await: GCC 12 miscompiles co_await inside a conditional expression.
    std::optional<QString> error;
    if (registering)
        error = co_await auth->registerAccount(m_security, m_password, m_account, m_email);
    else
        error = co_await auth->login(m_account, m_password);
    if (!self || !auth)
        co_return;
    // No error means success. Busy stays true on this path, so further toggles and submits are
    // refused.
    if (!error) {
        emit succeeded(auth->lastMessageText());
        co_return;
    }
    setBusy(false);
    setErrorText(*error);
    emit failed(*error);
}
