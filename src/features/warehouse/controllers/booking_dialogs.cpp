/*
 * Leaves filtering, number formatting and parsing to shared helpers and adds only trimming and a
 * title rewrite, so each call depends on its arguments alone.
 */
#include "booking_dialogs.h"

#include "features/warehouse/models/picker_search.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

QStringList BookingDialogs::matching(const QStringList& names, const QString& search)
{
    return PickerSearch::filter(names, search);
}

QString BookingDialogs::quantityText(double value, bool allowDecimal)
{
    return allowDecimal ? NumberText::plainNumber(value) : NumberText::fixedText(value, 0);
}

QVariantList BookingDialogs::quantityValues(const QStringList& texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString& text : texts)
        values.append(InputKit::parseTyped(text.trimmed()));
    return values;
}

QString BookingDialogs::optionAddTitle(const QString& sheetTitle)
{
    // Every 选择 in the title goes, wherever it stands; a title without one only gains the prefix,
    // so "颜色" gives "新增颜色".
    return QStringLiteral("新增") + QString(sheetTitle).remove(QStringLiteral("选择"));
}
