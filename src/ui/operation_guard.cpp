/*
 * Lets an action go ahead only once the operation password has been typed, if one is set.
 * confirm() opens the prompt and suspends on a local answer object; a matching submit() or a
 * cancel() goes through finish(), whose finished signal reaches that object. A wrong password
 * keeps the prompt open and the caller waiting.
 */
#include "operation_guard.h"

#include <qcoro/qcorosignal.h>

OperationGuard::OperationGuard(QObject* parent) : QObject(parent) {}

OperationGuard::~OperationGuard()
{
    // A screen that goes away with its prompt open answers no, so its action never runs.
    if (m_promptOpen) {
        m_promptOpen = false;
        emit finished(false);
    }
}

void OperationGuard::setStore(OperationPasswordStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

QCoro::Task<bool> OperationGuard::confirm(QString action)
{
    // Without a store nothing can be checked, so nothing is allowed.
    if (!m_store)
        co_return false;
    if (!m_store->hasPassword())
        co_return true;
    // A second request during an open prompt is refused, as one finished signal would answer both
    // callers.
    if (!m_active || m_promptOpen)
        co_return false;
    // The guard may be deleted during the wait; self is then null and the answer is no.
    QPointer<OperationGuard> self(this);
    m_action = action;
    m_wrongPassword = false;
    m_busy = false;
    m_promptOpen = true;
    emit promptChanged();
    OperationGuardAnswer answer;
    connect(this, &OperationGuard::finished, &answer, &OperationGuardAnswer::answered);
    connect(this, &QObject::destroyed, &answer, [&answer] { emit answer.answered(false); });
    const bool confirmed = co_await qCoro(&answer, &OperationGuardAnswer::answered);
    co_return self && confirmed;
}

void OperationGuard::submit(const QString& input)
{
    if (!m_promptOpen || m_busy)
        return;
    m_busy = true;
    emit promptChanged();
    if (m_store && m_store->verify(input)) {
        finish(true);
        return;
    }
    m_wrongPassword = true;
    m_busy = false;
    emit promptChanged();
}

void OperationGuard::cancel()
{
    if (m_promptOpen)
        finish(false);
}

void OperationGuard::finish(bool confirmed)
{
    // State is cleared before finished goes out, so its listeners find the prompt closed.
    m_promptOpen = false;
    m_busy = false;
    m_wrongPassword = false;
    emit promptChanged();
    emit finished(confirmed);
}
