/*
 * Fills the version list from the service's history when a service is set, and empties it when the
 * service is taken away.
 */
#include "version_history_controller.h"

VersionHistoryController::VersionHistoryController(QObject* parent) : QObject(parent) {}

void VersionHistoryController::setService(UpdateService* service)
{
    if (m_service == service)
        return;
    m_service = service;
    if (m_service) {
        m_service->history().init();
        m_model.setEntries(m_service->history().entries());
    } else {
        m_model.setEntries({});
    }
    // Sent after the model is filled, so loaded and currentVersion are re-read against the
    // finished list.
    emit changed();
}

QString VersionHistoryController::currentVersion() const
{
    return m_service ? m_service->history().currentVersion() : VersionHistory::kNoVersion;
}
