#pragma once

#include "update/update_service.h"
#include "update_offer.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>

class AppRouter;

// The quiet check a few seconds after start. An update it finds is offered
// once a signed-in page shows, never over the splash or the sign-in.
class UpdatePrompt : public QObject {
    Q_OBJECT
    Q_PROPERTY(UpdateOffer* offer READ offer NOTIFY offerReady)

public:
    static constexpr std::chrono::milliseconds kStartDelay{3000};

    UpdatePrompt(UpdateService& service, AppRouter& router, QObject* parent = nullptr);

    // Runs the silent check once after `delay`.
    void startAfter(std::chrono::milliseconds delay = kStartDelay);
    QCoro::Task<> checkTask();
    UpdateOffer* offer() const { return m_shown; }
    bool hasWaitingOffer() const { return m_waiting != nullptr; }

signals:
    // The view opens the update dialog on it.
    void offerReady(UpdateOffer* offer);

private:
    bool ready() const;
    void offerWaiting();

    UpdateService& m_service;
    AppRouter& m_router;
    QPointer<UpdateOffer> m_waiting;
    QPointer<UpdateOffer> m_shown;
};
