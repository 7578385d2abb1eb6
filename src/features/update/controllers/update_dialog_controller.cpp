/*
 * Drives the update dialog from an offer to the installer's start, the skip or the App Store. Its
 * state lives in three members read together: m_progress below 0 means no download, m_filePath is
 * filled once the file is there, and m_installing covers the installer's start. downloading() and
 * busy() derive from them, and the three tasks refuse to start while busy() holds. Each task
 * checks a QPointer to the controller after its awaits, since the dialog may be gone by then.
 */
#include "update_dialog_controller.h"

#include <QDir>

#include <cmath>

UpdateDialogController::UpdateDialogController(QObject* parent) : QObject(parent) {}

void UpdateDialogController::setOffer(UpdateOffer* offer)
{
    if (m_offer == offer)
        return;
    m_offer = offer;
    m_progress = -1;
    m_filePath.clear();
    m_installing = false;
    emit inputsChanged();
    emit stateChanged();
}

bool UpdateDialogController::dismissable() const
{
    return !busy() && !(m_offer && m_offer->mandatory());
}

QString UpdateDialogController::statusText() const
{
    if (m_installing)
        return QStringLiteral("正在启动安装程序，应用即将退出…");
    if (downloading())
        return QStringLiteral("正在下载… %1%").arg(int(std::round(m_progress * 100)));
    return {};
}

void UpdateDialogController::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    emit stateChanged();
}

QCoro::Task<> UpdateDialogController::updateTask()
{
    if (!m_service || !m_offer || busy())
        co_return;
    QPointer<UpdateDialogController> self(this);
    // A copy, since m_offer can be replaced or destroyed during the awaits.
    const AppUpdateInfo info = m_offer->info();
    // The old path must go before setProgress(0): downloading() needs an empty path and
    // setProgress() emits stateChanged, so on a retry the view would otherwise read that no
    // download runs.
    m_filePath.clear();
    setProgress(0);
    // g++ 12 destroys temporaries of a co_await expression twice: the task is made first.
    const UpdateService::ErrorSink onError = [self](const QString& message) {
        if (!self)
            return;
        self->setProgress(-1);
        emit self->toast(message);
    };
    const UpdateService::Progress onProgress = [self](double fraction) {
        // Once onError has set -1, a late fraction must not make the download look alive again.
        if (self && self->m_progress >= 0)
            self->setProgress(fraction);
    };
    auto download = m_service->downloadInstaller(info, onError, onProgress);
    const auto file = co_await std::move(download);
    if (!self)
        co_return;
    if (!file) {
        // Changes nothing when onError has already set -1.
        setProgress(-1);
        co_return;
    }
    m_filePath = *file;
    m_installing = true;
    emit stateChanged();
    auto install = m_service->installAndExit(*file);
    const bool started = co_await std::move(install);
    // After a successful start m_installing stays true, so busy() keeps holding and the dialog
    // cannot be dismissed.
    if (!self || started)
        co_return;
    // Back to idle so that another try is possible; m_filePath is kept because the toast names it.
    m_installing = false;
    m_progress = -1;
    emit stateChanged();
    emit toast(QStringLiteral("启动安装程序失败，请手动运行：") + QDir::toNativeSeparators(m_filePath));
}

QCoro::Task<> UpdateDialogController::skipTask()
{
    if (!m_service || !m_offer || busy() || m_offer->mandatory())
        co_return;
    QPointer<UpdateDialogController> self(this);
    co_await m_service->skipVersion(m_offer->versionCode());
    if (self)
        emit closeRequested();
}

QCoro::Task<> UpdateDialogController::openStoreTask()
{
    if (!m_service || !m_offer || busy())
        co_return;
    QPointer<UpdateDialogController> self(this);
    auto open = m_service->openAppStore(m_offer->info());
    const bool opened = co_await std::move(open);
    if (!self)
        co_return;
    if (opened)
        emit closeRequested();
    else
        emit toast(QStringLiteral("打开 App Store 失败，请手动在 App Store 里搜索「零售货栈通」"));
}
