/*
 * Holds the state of the password-recovery page for QML: the chosen method, the fields of both
 * forms, and the flags that enable its buttons. QML calls sendCode() and reset(), which start
 * coroutines, and learns the outcome from signals. The methods are numbered from 0 in code: 0 is
 * the e-mail code, 1 the security answer.
 */
#pragma once

#include "features/auth/data/auth_model.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>


// The password-recovery page: method 1 by an e-mail code (with the 300 s
// send countdown), method 2 by the security answer.
class PasswordRecoveryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AuthModel* authModel READ authModel WRITE setAuthModel NOTIFY authModelChanged)
    Q_PROPERTY(int method READ method WRITE setMethod NOTIFY methodChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY stateChanged)
    Q_PROPERTY(bool canSendCode READ canSendCode NOTIFY stateChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured WRITE setPasswordObscured NOTIFY stateChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString answer MEMBER m_answer NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY fieldsChanged)

public:
    // Seconds between two code requests, while the close delay below is in milliseconds.
    static constexpr int kCountdownSeconds = 300;
    static constexpr int kCloseDelayMs = 300;

    explicit PasswordRecoveryController(QObject* parent = nullptr);

    AuthModel* authModel() const { return m_auth; }
    void setAuthModel(AuthModel* model);
    int method() const { return m_method; }
    // Switching the method starts the other form empty.
    void setMethod(int method);
    bool busy() const { return m_busy; }
    bool sending() const { return m_sending; }
    int countdown() const { return m_countdown; }
    // Derived from two fields, so a change to either must be followed by stateChanged() or
    // bindings keep the old answer.
    bool canSendCode() const { return !m_sending && m_countdown <= 0; }
    bool passwordObscured() const { return m_passwordObscured; }
    void setPasswordObscured(bool obscured);
    void setFields(const QString& phone, const QString& email, const QString& code, const QString& newPassword,
                   const QString& answer = {}, const QString& confirmPassword = {});

    // The returned task is dropped; a QCoro task starts at once and runs on without its handle.
    Q_INVOKABLE void sendCode() { sendCodeTask(); }
    Q_INVOKABLE void reset() { m_method == 0 ? resetByEmailTask() : resetBySecurityTask(); }

    QCoro::Task<> sendCodeTask();
    QCoro::Task<> resetByEmailTask();
    QCoro::Task<> resetBySecurityTask();

signals:
    void authModelChanged();
    void methodChanged();
    // Shared by busy, sending, countdown, canSendCode and passwordObscured, so one emission makes
    // bindings on all five read again.
    void stateChanged();
    void fieldsChanged();
    // A text for the page's bottom message host.
    void message(const QString& text);
    // The password was reset; the page closes itself.
    void closeRequested();

private:
    QCoro::Task<> finishReset(std::optional<QString> error);
    void setBusy(bool busy);
    void tick();

    // Not owned; the pointer turns null when the model is destroyed, which the tasks test before
    // using it.
    QPointer<AuthModel> m_auth;
    int m_method = 0;
    bool m_busy = false;
    bool m_sending = false;
    int m_countdown = 0;
    bool m_passwordObscured = true;
    // Sent as the user name by the code request and by both resets.
    QString m_phone;
    QString m_email;
    QString m_code;
    QString m_newPassword;
    QString m_answer;
    QString m_confirmPassword;
    QTimer m_countdownTimer;
};
