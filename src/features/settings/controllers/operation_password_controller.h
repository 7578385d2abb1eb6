#pragma once

#include "security/operation_password_store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Setting, changing and clearing the operation password from the settings.
// A set password is changed or cleared only by someone who types it first.
class OperationPasswordController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OperationPasswordStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The usage-settings card speaks Chinese only and words its rule message its own way.
    Q_PROPERTY(bool cardTexts MEMBER m_cardTexts NOTIFY storeChanged)
    // False until the store has answered whether a password is set.
    Q_PROPERTY(bool known READ known NOTIFY stateChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY stateChanged)

public:
    explicit OperationPasswordController(QObject* parent = nullptr);

    OperationPasswordStore* store() const { return m_store; }
    void setStore(OperationPasswordStore* store);
    bool known() const { return m_known; }
    bool hasPassword() const { return m_hasPassword; }

    // Asks the store whether a password is set.
    Q_INVOKABLE void refresh();
    // The dialog's answer: `next` empty clears, else 4-8 digits; with a
    // password set, `current` must match it. True when the password changed.
    Q_INVOKABLE bool submit(const QString& current, const QString& next);

signals:
    void storeChanged();
    void stateChanged();
    void message(const QString& zh, const QString& en);

private:
    void say(const QString& zh, const QString& en) { emit message(zh, m_cardTexts ? zh : en); }

    QPointer<OperationPasswordStore> m_store;
    QMetaObject::Connection m_storeConnection;
    bool m_cardTexts = false;
    bool m_known = false;
    bool m_hasPassword = false;
};
