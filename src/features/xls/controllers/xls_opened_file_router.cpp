/*
 * Queues opened paths in arrival order and pushes one import page per path once the router is past
 * splash and login; a new path and a location change both start the attempt.
 */
#include "xls_opened_file_router.h"

#include "ui/app_router.h"

XlsOpenedFileRouter::XlsOpenedFileRouter(AppRouter& router, QObject* parent) : QObject(parent), m_router(router)
{
    connect(&m_router, &AppRouter::locationChanged, this, &XlsOpenedFileRouter::pushWaiting);
}

bool XlsOpenedFileRouter::ready() const
{
    const QString location = m_router.location();
    return m_router.signedIn() && location != AppRouter::kSplash && location != AppRouter::kLogin;
}

void XlsOpenedFileRouter::route(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return;
    m_waiting.append(trimmed);
    pushWaiting();
}

void XlsOpenedFileRouter::pushWaiting()
{
    if (!ready() || m_waiting.isEmpty())
        return;
    // Emptied before the pushes, since a push may change the location and call this slot again.
    const QStringList paths = std::exchange(m_waiting, {});
    for (const QString& path : paths)
        m_router.push(AppRouter::kXlsBuild, path);
}
