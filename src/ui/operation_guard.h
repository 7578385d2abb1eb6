#pragma once

#include "security/operation_password_store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// Carries the prompt's answer to a waiting confirm(); it lives in the waiting
// coroutine, so the answer arrives even when the guard itself goes away.
class OperationGuardAnswer : public QObject {
    Q_OBJECT
signals:
    void answered(bool confirmed);
};

// The one call guarded actions make before they run: without an operation
// password it answers yes at once; otherwise it opens the prompt (a view
// bound to this object) and answers what the prompt ends with.
class OperationGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OperationPasswordStore* store READ store WRITE setStore NOTIFY storeChanged)
    // False while the calling screen is not shown: nothing is asked then.
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)
    Q_PROPERTY(bool promptOpen READ promptOpen NOTIFY promptChanged)
    Q_PROPERTY(QString action READ action NOTIFY promptChanged)
    Q_PROPERTY(bool wrongPassword READ wrongPassword NOTIFY promptChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY promptChanged)

public:
    explicit OperationGuard(QObject* parent = nullptr);
    ~OperationGuard() override;

    OperationPasswordStore* store() const { return m_store; }
    void setStore(OperationPasswordStore* store);
    bool promptOpen() const { return m_promptOpen; }
    QString action() const { return m_action; }
    // The last attempt did not match ("操作密码错误").
    bool wrongPassword() const { return m_wrongPassword; }
    bool busy() const { return m_busy; }
    void setActive(bool active) { m_active = active; emit activeChanged(); }

    QCoro::Task<bool> confirm(QString action);

    // The prompt's buttons.
    Q_INVOKABLE void submit(const QString& input);
    Q_INVOKABLE void cancel();

signals:
    void storeChanged();
    void activeChanged();
    void promptChanged();
    void finished(bool confirmed);

private:
    void finish(bool confirmed);

    QPointer<OperationPasswordStore> m_store;
    bool m_active = true;
    bool m_promptOpen = false;
    bool m_busy = false;
    QString m_action;
    bool m_wrongPassword = false;
};
