#include "booking_sound.h"

#include "models/app_settings_model.h"

#include <QSoundEffect>

BookingSound::BookingSound(AppSettingsModel* settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_player([this] { playEffect(); })
{
}

BookingSound::~BookingSound() = default;

bool BookingSound::bookingSucceeded()
{
    if (!m_settings || !m_settings->toggle(kToggle))
        return false;
    m_player();
    return true;
}

void BookingSound::playEffect()
{
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(kSource);
        m_effect->setVolume(0.6f);
    }
    // A sound still playing starts over rather than queueing behind itself.
    m_effect->stop();
    m_effect->play();
}
