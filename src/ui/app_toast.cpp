#include "ui/app_toast.h"

AppToast::AppToast(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppToast::expire);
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
    if (noticeShowing()) {
        m_waitingMessage = Message{trimmed, durationMs};
        return;
    }
    display({trimmed, durationMs}, false);
}

void AppToast::showNotice(const QString& text, int durationMs)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_hostReady)
        return;
    if (noticeShowing()) {
        m_waitingNotices.append({trimmed, durationMs});
        return;
    }
    display({trimmed, durationMs}, true);
}

void AppToast::display(const Message& message, bool notice)
{
    m_text = message.text;
    m_notice = notice;
    m_timer.start(message.durationMs > 0 ? message.durationMs : kDefaultDurationMs);
    emit changed();
}

void AppToast::hide()
{
    if (noticeShowing())
        return;
    m_timer.stop();
    if (m_text.isEmpty())
        return;
    m_text.clear();
    emit changed();
}

void AppToast::expire()
{
    m_timer.stop();
    m_notice = false;
    if (!m_text.isEmpty()) {
        m_text.clear();
        emit changed();
    }
    if (!m_waitingNotices.isEmpty()) {
        display(m_waitingNotices.takeFirst(), true);
    } else if (m_waitingMessage) {
        const Message next = *m_waitingMessage;
        m_waitingMessage.reset();
        display(next, false);
    }
}

QStringList AppToast::waiting() const
{
    QStringList texts;
    for (const Message& message : m_waitingNotices)
        texts << message.text;
    if (m_waitingMessage)
        texts << m_waitingMessage->text;
    return texts;
}
