#pragma once

#include "update/update_service.h"
#include "update_offer.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The update dialog's state: the download's progress, then the installer's
// start. While either runs there are no buttons and no way to close it.
class UpdateDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UpdateService* service MEMBER m_service NOTIFY inputsChanged)
    Q_PROPERTY(UpdateOffer* offer READ offer WRITE setOffer NOTIFY inputsChanged)
    // -1 while no download runs, else 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY stateChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // Tapping outside or going back closes the dialog only when this holds.
    Q_PROPERTY(bool dismissable READ dismissable NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY stateChanged)

public:
    explicit UpdateDialogController(QObject* parent = nullptr);

    UpdateOffer* offer() const { return m_offer; }
    void setOffer(UpdateOffer* offer);
    double progress() const { return m_progress; }
    bool downloading() const { return m_progress >= 0 && m_filePath.isEmpty(); }
    bool installing() const { return m_installing; }
    bool busy() const { return downloading() || m_installing; }
    bool dismissable() const;
    QString statusText() const;
    const QString& filePath() const { return m_filePath; }

    // "立即更新": download, verify, install.
    Q_INVOKABLE void update() { updateTask(); }
    QCoro::Task<> updateTask();
    // "跳过此版本".
    Q_INVOKABLE void skip() { skipTask(); }
    QCoro::Task<> skipTask();
    // "去 App Store 更新".
    Q_INVOKABLE void openStore() { openStoreTask(); }
    QCoro::Task<> openStoreTask();

signals:
    void inputsChanged();
    void stateChanged();
    void closeRequested();
    void toast(const QString& text);

private:
    void setProgress(double progress);

    QPointer<UpdateService> m_service;
    QPointer<UpdateOffer> m_offer;
    double m_progress = -1;
    QString m_filePath;
    bool m_installing = false;
};
