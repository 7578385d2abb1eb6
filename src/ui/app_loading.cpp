/*
 * Holds the state of a busy overlay: show() raises it and starts a timer, and one hideAll(),
 * called or timed out, lowers it whatever the show count.
 */
#include "ui/app_loading.h"

AppLoading::AppLoading(QObject* parent) : QObject(parent)
{
    m_safetyTimer.setSingleShot(true);
    m_safetyTimer.setInterval(kSafetyTimeoutMs);
    connect(&m_safetyTimer, &QTimer::timeout, this, [this] {
        if (m_visible)
            hideAll();
    });
}

void AppLoading::setHostReady(bool ready)
{
    if (ready == m_hostReady)
        return;
    m_hostReady = ready;
    emit hostReadyChanged();
}

void AppLoading::show(const QString& message)
{
    ++m_showCount;
    m_message = message;
    // The timer is not restarted here, so its limit runs from the first show(), not the latest
    // message.
    if (m_visible) {
        emit changed();
        return;
    }
    if (!m_hostReady) {
        m_showCount = 0;
        return;
    }
    m_visible = true;
    m_safetyTimer.start();
    emit changed();
}

void AppLoading::hideAll()
{
    m_showCount = 0;
    m_safetyTimer.stop();
    m_message.clear();
    if (!m_visible)
        return;
    m_visible = false;
    emit changed();
}
