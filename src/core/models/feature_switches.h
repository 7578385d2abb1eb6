#pragma once

#include "models/app_settings_model.h"

#include <QList>
#include <QString>

#include <optional>

// The feature switches of the three switch views, in the order they are
// shown. Every switch is stored in the settings' toggle map; what it changes
// in this edition is its effect class.
namespace FeatureSwitches {

enum class List { Basic, Free, Professional };

enum class Effect {
    // The switch turns a behaviour of this edition on or off.
    Effective,
    // The feature always exists here, whatever the switch says.
    AlwaysOn,
    // There is no such feature in this edition.
    Absent,
};

struct Entry {
    QString key;
    List list;
    QString labelZh;
    QString labelEn;
    QString descriptionZh; // empty: none
    QString descriptionEn;
    QString onMessage;     // empty: the label + "已开启" / " enabled"
    QString offMessage;
    Effect effect;
};

const QList<Entry>& all();
QList<Entry> of(List list);
std::optional<Entry> find(const QString& key);

// What turning a switch said: the message pair, and whether it was stored.
struct Outcome {
    bool stored = false;
    QString zh;
    QString en;
};

// Turns `key` to `on` in the settings, with the refusal of the excluding pair
// ("serialCode" / "defaultQRCode") and the message the switch shows. A switch
// without effect here is stored too, and its message says so.
Outcome turn(AppSettingsModel& settings, const QString& key, bool on);

} // namespace FeatureSwitches
