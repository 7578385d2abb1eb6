/*
 * Runs an update check on request and turns its result into one signal: an offer, or a message
 * that the version is current or with the failure's text. checkTask() holds m_checking for the
 * length of the check, so a second call meanwhile returns without checking.
 */
#include "update_check_controller.h"

UpdateCheckController::UpdateCheckController(QObject* parent) : QObject(parent) {}

void UpdateCheckController::setService(UpdateService* service)
{
    if (m_service == service)
        return;
    m_service = service;
    emit serviceChanged();
}

QString UpdateCheckController::versionName() const
{
    return m_service ? m_service->installedVersion().name : VersionHistory::kNoVersion;
}

void UpdateCheckController::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

QCoro::Task<> UpdateCheckController::checkTask()
{
    if (!m_service || m_checking)
        co_return;
    // The controller can be destroyed while the check is awaited; self then reads null and no
    // member is touched.
    QPointer<UpdateCheckController> self(this);
    setChecking(true);
    const UpdateCheckResult result = co_await m_service->check(false);
    if (!self)
        co_return;
    // Cleared before the result goes out, so a handler of it can already start the next check.
    setChecking(false);
    switch (result.kind) {
    case UpdateCheckResult::Kind::UpdateAvailable:
        emit updateAvailable(new UpdateOffer(result.info, this));
        break;
    case UpdateCheckResult::Kind::UpdateNotNeeded:
        emit message(QStringLiteral("已是最新版本"));
        break;
    case UpdateCheckResult::Kind::UpdateCheckFailed:
        emit message(result.message);
        break;
    }
}
