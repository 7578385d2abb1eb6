#pragma once

#include "ui/operation_guard.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// What the stock-in page, the restock dialog and the stock-out dialog share:
// a form that books once. Busy holds from the press to the answer, and a
// booking that went through closes the form for good until start() opens it
// again, so a double press, a double click or a scanner's repeated Enter books
// once even when the store answers before the second press arrives.
class BookingForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The last refusal or failure, shown in the form until the next try.
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(OperationGuard* guard READ guard WRITE setGuard NOTIFY changed)

public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    QString failure() const { return m_failure; }
    // When set, a booking asks it first (with `guardAction` as the prompt's action).
    OperationGuard* guard() const { return m_guard; }
    void setGuard(OperationGuard* guard)
    {
        m_guard = guard;
        emit changed();
    }

signals:
    void changed();
    void toastRequested(const QString& text);
    // The booking went through; the form closes.
    void finished();

protected:
    // Whether a press may book now.
    bool canBook() const { return !m_busy && !m_booked; }
    // A new form: the next press books again.
    void reopen() { m_booked = false; }
    // A check refused the entries: the form keeps them and says why.
    void refuse(const QString& text);
    // Runs one booking; a failure reads `failurePrefix` and the reason. With a
    // guard and an action, the operation password is asked first, inside the
    // busy time, so a second press meanwhile books nothing.
    QCoro::Task<> runBooking(std::function<QCoro::Task<>()> booking, QString failurePrefix,
                             QString guardAction = {});

    QString m_failure;

private:
    QPointer<OperationGuard> m_guard;
    bool m_busy = false;
    bool m_booked = false;
};
