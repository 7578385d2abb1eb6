#include "ui/price_input.h"

#include "utils/input_kit.h"

QVariantMap PriceInput::apply(const QString& text, int cursor) const
{
    const TextEditValue result = InputKit::applyPriceFormatters({text, cursor});
    return {{QStringLiteral("text"), result.text}, {QStringLiteral("cursor"), result.cursor}};
}

int PriceInput::keyboardHints(bool decimal) const
{
    return decimal ? int(Qt::ImhFormattedNumbersOnly) : int(Qt::ImhDigitsOnly);
}
