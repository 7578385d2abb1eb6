/*
 * Runs a delayed update check and holds what it finds until the router shows a fitting page.
 * checkTask() puts the offer in m_waiting; offerWaiting() moves it to m_shown and emits offerReady
 * once ready() holds. The router's signals call offerWaiting() again, so an offer found during
 * sign-in goes out afterwards.
 */
#include "update_prompt.h"

#include "ui/app_router.h"

#include <QTimer>

UpdatePrompt::UpdatePrompt(UpdateService& service, AppRouter& router, QObject* parent)
    : QObject(parent), m_service(service), m_router(router)
{
    connect(&m_router, &AppRouter::locationChanged, this, &UpdatePrompt::offerWaiting);
    connect(&m_router, &AppRouter::signedInChanged, this, &UpdatePrompt::offerWaiting);
}

void UpdatePrompt::startAfter(std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, this, [this] { checkTask(); });
}

bool UpdatePrompt::ready() const
{
    const QString location = m_router.location();
    return m_router.signedIn() && location != AppRouter::kSplash && location != AppRouter::kLogin;
}

QCoro::Task<> UpdatePrompt::checkTask()
{
    QPointer<UpdatePrompt> self(this);
    const UpdateCheckResult result = co_await m_service.check(true);
    if (!self || result.kind != UpdateCheckResult::Kind::UpdateAvailable)
        co_return;
    if (m_waiting)
        m_waiting->deleteLater();
    m_waiting = new UpdateOffer(result.info, this);
    offerWaiting();
}

void UpdatePrompt::offerWaiting()
{
    if (!m_waiting || !ready())
        return;
    if (m_shown)
        m_shown->deleteLater();
    // Moved before the signal, so offer() already returns it in the handlers and the next router
    // change does not offer it twice.
    m_shown = m_waiting;
    m_waiting = nullptr;
    emit offerReady(m_shown);
}
