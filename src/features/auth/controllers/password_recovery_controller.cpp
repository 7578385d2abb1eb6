/*
 * Runs the two password-recovery forms: each task trims and checks the fields, calls AuthModel,
 * and reports through message(). Both resets end in finishReset(), which shows the outcome and, on
 * success, asks the page to close after a short delay. Sending a code has its own flag and
 * countdown, apart from m_busy, so a running countdown does not hold up a reset.
 */
#include "features/auth/controllers/password_recovery_controller.h"

#include "features/auth/data/auth_model.h"

#include <qcoro/qcorotimer.h>

using namespace Qt::Literals::StringLiterals;

PasswordRecoveryController::PasswordRecoveryController(QObject* parent) : QObject(parent)
{
    // One tick per second makes m_countdown a count of seconds.
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, &PasswordRecoveryController::tick);
}

void PasswordRecoveryController::setAuthModel(AuthModel* model)
{
    if (m_auth == model)
        return;
    m_auth = model;
    emit authModelChanged();
}

// Only 0 and 1 are accepted, and choosing the current method again keeps what was typed. The send
// countdown is left running, so switching forms and back does not shorten the wait.
void PasswordRecoveryController::setMethod(int method)
{
    if (method == m_method || method < 0 || method > 1)
        return;
    m_method = method;
    setFields({}, {}, {}, {}, {}, {});
    setPasswordObscured(true);
    emit methodChanged();
}

void PasswordRecoveryController::setPasswordObscured(bool obscured)
{
    if (m_passwordObscured == obscured)
        return;
    m_passwordObscured = obscured;
    emit stateChanged();
}

void PasswordRecoveryController::setFields(const QString& phone, const QString& email, const QString& code,
                                           const QString& newPassword, const QString& answer,
                                           const QString& confirmPassword)
{
    m_phone = phone;
    m_email = email;
    m_code = code;
    m_newPassword = newPassword;
    m_answer = answer;
    m_confirmPassword = confirmPassword;
    emit fieldsChanged();
}

void PasswordRecoveryController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit stateChanged();
}

// At 1 the tick lowers the count to 0 and stops the timer in the same call. The signal is sent on
// that last tick too, which lets canSendCode be read again as true.
void PasswordRecoveryController::tick()
{
    if (m_countdown > 0)
        --m_countdown;
    if (m_countdown <= 0)
        m_countdownTimer.stop();
    emit stateChanged();
}

QCoro::Task<> PasswordRecoveryController::sendCodeTask()
{
    if (!canSendCode() || !m_auth)
        co_return;
    const QString phone = m_phone.trimmed();
    const QString email = m_email.trimmed();
    if (phone.isEmpty()) {
        emit message(u"请先输入账号"_s);
        co_return;
    }
    if (email.isEmpty()) {
        emit message(u"请先输入常用邮箱"_s);
        co_return;
    }
    QPointer<PasswordRecoveryController> self(this);
    m_sending = true;
    emit stateChanged();
    const std::optional<QString> error = co_await m_auth->sendResetEmailCode(email, phone);
    if (!self)
        co_return;
    // Lowered for both outcomes. The countdown starts only after a successful send, so a failed
    // one can be repeated at once.
    m_sending = false;
    if (error) {
        emit stateChanged();
        emit message(*error);
        co_return;
    }
    m_countdown = kCountdownSeconds;
    m_countdownTimer.start();
    emit stateChanged();
    emit message(u"验证码已发送至邮箱"_s);
}

QCoro::Task<> PasswordRecoveryController::resetByEmailTask()
{
    if (m_busy || !m_auth)
        co_return;
    const QString phone = m_phone.trimmed();
    const QString email = m_email.trimmed();
    const QString code = m_code.trimmed();
    const QString password = m_newPassword.trimmed();
    if (phone.isEmpty() || email.isEmpty() || code.isEmpty() || password.isEmpty()) {
        emit message(u"请完善信息"_s);
        co_return;
    }
    // The length is taken after trimming, and the trimmed text is what gets sent: five letters
    // with a space on either side count as 5 and are refused, six pass.
    if (password.size() <= 5) {
        emit message(u"新密码至少 6 位"_s);
        co_return;
    }
    QPointer<PasswordRecoveryController> self(this);
    setBusy(true);
    const std::optional<QString> error = co_await m_auth->resetPasswordByEmail(code, email, password, phone);
    if (!self)
        co_return;
    co_await finishReset(error);
}

QCoro::Task<> PasswordRecoveryController::resetBySecurityTask()
{
    if (m_busy || !m_auth)
        co_return;
    const QString phone = m_phone.trimmed();
    const QString answer = m_answer.trimmed();
    const QString password = m_newPassword.trimmed();
    const QString confirm = m_confirmPassword.trimmed();
    if (phone.isEmpty() || answer.isEmpty() || password.isEmpty() || confirm.isEmpty()) {
        emit message(u"请完善信息"_s);
        co_return;
    }
    // Both entries were trimmed, so a difference in outer spaces alone is not a mismatch.
    if (password != confirm) {
        emit message(u"2次密码输入不一致!"_s);
        co_return;
    }
    if (password.size() <= 5) {
        emit message(u"新密码至少 6 位"_s);
        co_return;
    }
    QPointer<PasswordRecoveryController> self(this);
    setBusy(true);
    const std::optional<QString> error = co_await m_auth->resetPasswordBySecurity(password, answer, phone);
    if (!self)
        co_return;
    co_await finishReset(error);
}

// The reset calls store the server's text in AuthModel on success, so it is read back from there,
// with a fixed text when it is empty or the model has gone. Busy is already off during the closing
// delay.
QCoro::Task<> PasswordRecoveryController::finishReset(std::optional<QString> error)
{
    setBusy(false);
    if (error) {
        emit message(*error);
        co_return;
    }
    const QString last = m_auth ? m_auth->lastMessageText() : QString();
    emit message(last.isEmpty() ? u"密码重置成功"_s : last);
    QPointer<PasswordRecoveryController> self(this);
    // The timer lives in the coroutine frame and so lasts through the wait, even if the controller
    // is destroyed meanwhile; self is tested for that case.
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(kCloseDelayMs);
    co_await delay;
    if (self)
        emit closeRequested();
}
