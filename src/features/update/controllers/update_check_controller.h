/*
 * Declares the QML side of the update check: the properties a card binds to, check() to start it
 * and the signals for its outcome. The caller gets no return value from check(); the answer comes
 * through updateAvailable or message, and checking is true in between.
 */
#pragma once

#include "update/update_service.h"
#include "update_offer.h"
#include "version/version_history.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The check card of the version history view: the installed version, and a
// check by hand that offers skipped versions again.
class UpdateCheckController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UpdateService* service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString versionName READ versionName NOTIFY serviceChanged)
    Q_PROPERTY(QString platformLabel READ platformLabel CONSTANT)

public:
    explicit UpdateCheckController(QObject* parent = nullptr);

    UpdateService* service() const { return m_service; }
    void setService(UpdateService* service);
    bool checking() const { return m_checking; }
    QString versionName() const;
    static QString platformLabel() { return VersionHistory::platformLabel(); }

    // The returned task is dropped: a QCoro task starts when it is called and runs on without its
    // Task object.
    Q_INVOKABLE void check() { checkTask(); }
    QCoro::Task<> checkTask();

signals:
    void serviceChanged();
    void checkingChanged();
    // The offer is a child of this controller and is destroyed with it at the latest.
    void updateAvailable(UpdateOffer* offer);
    void message(const QString& text);

private:
    void setChecking(bool checking);

    // Turns null by itself when the service is destroyed, hence the null checks before each use.
    QPointer<UpdateService> m_service;
    bool m_checking = false;
};
