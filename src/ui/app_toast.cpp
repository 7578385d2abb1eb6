/*
 * Shows one message at a time, where a non-empty text is what makes it visible.
 */
#include "ui/app_toast.h"

AppToast::AppToast(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppToast::hide);
}

void AppToast::setHostReady(bool ready)
{
    if (ready == m_hostReady)
        return;
    m_hostReady = ready;
    emit hostReadyChanged();
}

void AppToast::show(const QString& text, int durationMs)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_hostReady)
        return;
    m_text = trimmed;
    // A zero or negative duration means the default; restarting the timer gives a replacing
    // message its full time.
    m_timer.start(durationMs > 0 ? durationMs : kDefaultDurationMs);
    emit changed();
}

void AppToast::hide()
{
    m_timer.stop();
    if (m_text.isEmpty())
        return;
    m_text.clear();
    emit changed();
}
