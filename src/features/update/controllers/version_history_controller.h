/*
 * Gives QML the version history: setting the service fills the list model, while the loaded flag
 * and the current version are read from the service on request.
 */
#pragma once

#include "features/update/models/version_history_model.h"
#include "update/update_service.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The version history view: the change log read once at start, as a list.
class VersionHistoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UpdateService* service READ service WRITE setService NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* entries READ entries CONSTANT)

public:
    explicit VersionHistoryController(QObject* parent = nullptr);

    UpdateService* service() const { return m_service; }
    void setService(UpdateService* service);
    // False without a service, and otherwise asked of the history on each read.
    bool loaded() const { return m_service && m_service->history().isLoaded(); }
    QString currentVersion() const;
    // The pointer stays the same for the controller's life, as CONSTANT requires; a new service
    // changes the rows, not the model.
    VersionHistoryModel* entries() { return &m_model; }

signals:
    void changed();

private:
    QPointer<UpdateService> m_service;
    VersionHistoryModel m_model;
};
