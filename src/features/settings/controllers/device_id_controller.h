#pragma once

#include "network/api_client.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The device-id card: the id the API client sends, read without holding up
// the UI, and copied to the clipboard on request.
class DeviceIdController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ApiClient* api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY stateChanged)

public:
    enum class State { Reading, Failed, Ready };
    Q_ENUM(State)

    explicit DeviceIdController(QObject* parent = nullptr);

    ApiClient* api() const { return m_api; }
    void setApi(ApiClient* api);
    State state() const { return m_state; }
    QString deviceId() const { return m_deviceId; }

    Q_INVOKABLE void load() { loadTask(); }
    QCoro::Task<> loadTask();
    // Puts the shown id on the clipboard; false when there is none.
    Q_INVOKABLE bool copy();

signals:
    void apiChanged();
    void stateChanged();
    void copied();

private:
    void finish(const QString& id);

    QPointer<ApiClient> m_api;
    State m_state = State::Reading;
    QString m_deviceId;
};
