#pragma once

#include "features/auth/data/auth_model.h"
#include "ui/app_loading.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>


// The sign-in page: its mode, fields, busy state and error, the device-account
// check made once per page, and the submission through AuthModel.
class LoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AuthModel* authModel READ authModel WRITE setAuthModel NOTIFY dependenciesChanged)
    Q_PROPERTY(AppLoading* loading READ loading WRITE setLoading NOTIFY dependenciesChanged)
    Q_PROPERTY(bool registering READ registering NOTIFY modeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured WRITE setPasswordObscured NOTIFY passwordObscuredChanged)
    Q_PROPERTY(QString account MEMBER m_account NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(QString security MEMBER m_security NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)

public:
    explicit LoginController(QObject* parent = nullptr);

    AuthModel* authModel() const { return m_auth; }
    void setAuthModel(AuthModel* model);
    AppLoading* loading() const { return m_loading; }
    void setLoading(AppLoading* loading);
    bool registering() const { return m_registering; }
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    bool passwordObscured() const { return m_passwordObscured; }
    void setPasswordObscured(bool obscured);
    void setFields(const QString& account, const QString& password, const QString& security = {},
                   const QString& email = {});

    // The page opened: the device-account check starts now and is reused.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleMode() { toggleModeTask(); }
    Q_INVOKABLE void submit() { submitTask(); }

    QCoro::Task<> toggleModeTask();
    QCoro::Task<> submitTask();
    // Whether this device already registered an account (then the notice is shown).
    QCoro::Task<bool> blockedByDeviceAccount();
    int deviceChecksStarted() const { return m_deviceChecksStarted; }

    static QString deviceNoticeZh(const QStringList& names);
    static QString deviceNoticeEn(const QStringList& names);

signals:
    void dependenciesChanged();
    void modeChanged();
    void busyChanged();
    void errorTextChanged();
    void passwordObscuredChanged();
    void fieldsChanged();
    // The notice that this device already holds an account.
    void noticeRequested(const QString& zhText, const QString& enText);
    // Signed in or registered; `message` is the server's text, maybe empty.
    void succeeded(const QString& message);
    void failed(const QString& message);
    void deviceCheckFinished();

private:
    QCoro::Task<QStringList> deviceAccounts();
    QCoro::Task<> runDeviceCheck();
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    QPointer<AuthModel> m_auth;
    QPointer<AppLoading> m_loading;
    bool m_registering = false;
    bool m_busy = false;
    bool m_checking = false;
    QString m_errorText;
    bool m_passwordObscured = true;
    QString m_account;
    QString m_password;
    QString m_security;
    QString m_email;
    std::optional<QStringList> m_deviceAccounts;
    bool m_deviceCheckRunning = false;
    int m_deviceChecksStarted = 0;
};
