/*
 * Tests names against a search text without regard to case, and narrows a list to the names that
 * pass while keeping their order.
 */
#include "features/warehouse/models/picker_search.h"

namespace PickerSearch {

bool matches(const QString& name, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || name.toLower().contains(needle);
}

QStringList filter(const QStringList& names, const QString& search)
{
    QStringList shown;
    for (const QString& name : names) {
        if (matches(name, search))
            shown.append(name);
    }
    return shown;
}

} // namespace PickerSearch
