/*
 * Obtains the device id and publishes it together with a state of reading, failed or ready. The
 * load takes the client's id if it already has one, otherwise reads the stored file on a pool
 * thread, and asks the client to make one when that gives nothing. Each path ends in finish, which
 * sets the state that copy depends on.
 */
#include "features/settings/controllers/device_id_controller.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

DeviceIdController::DeviceIdController(QObject* parent) : QObject(parent) {}

void DeviceIdController::setApi(ApiClient* api)
{
    if (m_api == api)
        return;
    m_api = api;
    emit apiChanged();
}

QCoro::Task<> DeviceIdController::loadTask()
{
    m_state = State::Reading;
    emit stateChanged();
    if (!m_api) {
        finish({});
        co_return;
    }
    if (m_api->hasDeviceId()) {
        finish(m_api->ensureDeviceId());
        co_return;
    }
    // The stored id is a file read; only a first start has to make one, on this thread as the client does.
    const QString path = QDir(m_api->supportDirectory()).filePath(ApiClient::kDeviceIdFile);
    QPointer<DeviceIdController> self(this);
    // The worker captures just the path, so it touches neither the controller nor the client, and
    // either may be destroyed while it reads.
    QFuture<QString> reading = QtConcurrent::run([path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    });
    const QString stored = co_await reading;
    if (!self)
        co_return;
    // An unreadable or blank file leads to ensureDeviceId. If the client has gone meanwhile, the
    // empty text is passed on and the state becomes Failed.
    finish(!stored.isEmpty() || !m_api ? stored : m_api->ensureDeviceId());
}

void DeviceIdController::finish(const QString& id)
{
    m_deviceId = id.trimmed();
    m_state = m_deviceId.isEmpty() ? State::Failed : State::Ready;
    emit stateChanged();
}

bool DeviceIdController::copy()
{
    if (m_state != State::Ready)
        return false;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_deviceId);
    emit copied();
    return true;
}
