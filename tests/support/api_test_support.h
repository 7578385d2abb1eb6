#pragma once

// Runs the application's coroutines to their end inside a test.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace TestSupport {

template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}

// Lets queued work (a scheduled sign-out, a timer of 0 ms) run.
inline void settle(int ms = 50)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace TestSupport
