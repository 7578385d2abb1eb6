#pragma once

#include <QString>
#include <QStringList>

// The search of the picker sheets (parties, goods kinds).
namespace PickerSearch {

// A name is shown when its lower-case text contains the trimmed, lower-cased
// search text; a blank search shows every name.
bool matches(const QString& name, const QString& search);

// The names shown for a search, in their order.
QStringList filter(const QStringList& names, const QString& search);

} // namespace PickerSearch
