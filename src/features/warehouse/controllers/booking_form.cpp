/*
 * Runs a booking as a coroutine around the busy and booked flags: an optional confirmation, the
 * booking itself, then either finished() or a failure text that leaves the form open for another
 * try.
 */
#include "booking_form.h"

#include "booking_support.h"

#include <QPointer>

void BookingForm::refuse(const QString& text)
{
    m_failure = text;
    emit changed();
    emit toastRequested(text);
}

// The callable is taken by value, so the coroutine keeps it and what it captured alive across the
// awaits.
QCoro::Task<> BookingForm::runBooking(std::function<QCoro::Task<>()> booking, QString failurePrefix,
                                      QString guardAction)
{
    if (!canBook())
        co_return;
    const QPointer<BookingForm> self(this);
    m_busy = true;
    m_failure.clear();
    emit changed();
    if (!guardAction.isEmpty() && m_guard) {
        QCoro::Task<bool> asking = m_guard->confirm(guardAction);
        const bool confirmed = co_await std::move(asking);
        if (!self)
            co_return;
        if (!confirmed) {
            // Not confirmed: the form stays as it was, to try again or leave.
            m_busy = false;
            emit changed();
            co_return;
        }
    }
    std::exception_ptr failure;
    try {
        co_await booking();
    } catch (...) {
        // Kept instead of handled here, because the form may be gone and self has to be checked
        // before refuse() touches it.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    if (failure) {
        refuse(failurePrefix + BookingSupport::failureText(failure));
        co_return;
    }
    // Set before the signals: m_busy is already false, so m_booked alone makes canBook() refuse a
    // further press.
    m_booked = true;
    emit changed();
    emit finished();
}
