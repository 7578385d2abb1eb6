#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class AppSettingsModel;
class QSoundEffect;

// The short sound of a booking that went through (stock in, stock out,
// restock, a cashier settlement, a combination sale), played only while the
// "voiceOn" switch is on. The views call bookingSucceeded() on success.
class BookingSound : public QObject {
    Q_OBJECT

public:
    static inline const QString kToggle = QStringLiteral("voiceOn");
    static inline const QUrl kSource = QUrl(QStringLiteral("qrc:/Stockmere/assets/sounds/booking_done.wav"));

    explicit BookingSound(AppSettingsModel* settings, QObject* parent = nullptr);
    ~BookingSound() override;

    // Plays the sound when the switch is on; answers whether it did.
    Q_INVOKABLE bool bookingSucceeded();

    // What playing does; tests put a counter here instead of the speaker.
    void setPlayer(std::function<void()> player) { m_player = std::move(player); }

private:
    void playEffect();

    QPointer<AppSettingsModel> m_settings;
    std::function<void()> m_player;
    // Made at the first sound: a shop that never turns the switch on never opens the audio device.
    std::unique_ptr<QSoundEffect> m_effect;
};
