#include "utils/input_kit.h"

#include <algorithm>

namespace InputKit {

TextEditValue filterPriceCharacters(const TextEditValue& value)
{
    TextEditValue result;
    result.text.reserve(value.text.size());
    int cursor = std::clamp(value.cursor, 0, int(value.text.size()));
    for (qsizetype i = 0; i < value.text.size(); ++i) {
        const QChar c = value.text.at(i);
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            result.text.append(c);
        else if (i < value.cursor)
            --cursor;
    }
    result.cursor = std::clamp(cursor, 0, int(result.text.size()));
    return result;
}

TextEditValue applyLeadingZero(const TextEditValue& value)
{
    const QString& text = value.text;
    if (text.size() < 2 || !text.startsWith(QLatin1Char('0')))
        return value;
    qsizetype zeros = 0;
    while (zeros < text.size() && text.at(zeros) == QLatin1Char('0'))
        ++zeros;
    QString result = text.mid(zeros);
    if (result.isEmpty())
        result = QStringLiteral("0");
    else if (result.startsWith(QLatin1Char('.')))
        result.prepend(QLatin1Char('0'));
    if (result == text)
        return value;
    const int removed = int(text.size() - result.size());
    return {result, std::clamp(value.cursor - removed, 0, int(result.size()))};
}

TextEditValue applyPriceFormatters(const TextEditValue& value)
{
    return applyLeadingZero(filterPriceCharacters(value));
}

} // namespace InputKit
