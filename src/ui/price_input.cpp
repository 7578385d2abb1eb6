/*
 * Stateless forwarding of field text to InputKit and NumberText, with the outcome of an edit
 * packed into a map for QML.
 */
#include "ui/price_input.h"

#include "utils/input_kit.h"
#include "utils/number_text.h"

QVariantMap PriceInput::apply(const QString& text, int cursor) const
{
    // Decimal with unlimited places; the map carries "refused" here as well.
    return applyRule(text, cursor, true, -1);
}

QVariantMap PriceInput::applyRule(const QString& text, int cursor, bool decimal, int places) const
{
    const auto result = InputKit::applyNumberRule({text, cursor}, {decimal, places});
    // A refused edit returns this key alone, so callers must check it before reading text or
    // cursor.
    if (!result)
        return {{QStringLiteral("refused"), true}};
    return {{QStringLiteral("text"), result->text}, {QStringLiteral("cursor"), result->cursor},
            {QStringLiteral("refused"), false}};
}

double PriceInput::parse(const QString& text) const
{
    return InputKit::parseTyped(text);
}

QString PriceInput::compact(double value, int places) const
{
    return NumberText::compactNumber(value, places);
}

QString PriceInput::money(double value) const
{
    return NumberText::fixedText(value, 2);
}

int PriceInput::keyboardHints(bool decimal) const
{
    return decimal ? int(Qt::ImhFormattedNumbersOnly) : int(Qt::ImhDigitsOnly);
}
