/*
 * Cleans the text of number fields while keeping the caret beside the same characters. Each step
 * takes a text with its caret and returns a new pair, so steps chain by feeding one result to the
 * next. applyPriceFormatters only filters and strips zeros, whereas applyNumberRule normalises
 * first and can refuse the edit. No state is kept between calls.
 */
#include "utils/input_kit.h"

#include <algorithm>
#include <cmath>

namespace InputKit {

TextEditValue filterPriceCharacters(const TextEditValue& value)
{
    TextEditValue result;
    result.text.reserve(value.text.size());
    // Only characters dropped before the caret move it: "1a2b" with the caret at 3 becomes "12"
    // with the caret at 2.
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
    // A lone "0" is left alone, otherwise "0.5" could not be typed from its start.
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
    // "0.5" loses its zero and gets it back, so it returns here with the caret untouched.
    if (result == text)
        return value;
    // The clamp matters when the caret stood among the removed zeros: "007.5" with the caret at 1
    // gives 1 - 2, which becomes 0.
    const int removed = int(text.size() - result.size());
    return {result, std::clamp(value.cursor - removed, 0, int(result.size()))};
}

TextEditValue applyPriceFormatters(const TextEditValue& value)
{
    return applyLeadingZero(filterPriceCharacters(value));
}

} // namespace InputKit

namespace InputKit {

TextEditValue normalizeNumberCharacters(const TextEditValue& value)
{
    TextEditValue result;
    result.text.reserve(value.text.size());
    int cursor = std::clamp(value.cursor, 0, int(value.text.size()));
    for (qsizetype i = 0; i < value.text.size(); ++i) {
        const char16_t c = value.text.at(i).unicode();
        if (c >= u'０' && c <= u'９')
            result.text.append(QChar(u'0' + (c - u'０')));
        else if (c == u',' || c == u'，' || c == u'．' || c == u'。')
            result.text.append(QLatin1Char('.'));
        else if (QChar(c).isSpace()) {
            // Blanks are the only characters removed; the rest are replaced one for one and leave
            // the caret where it is. isSpace also matches the full-width space.
            if (i < value.cursor)
                --cursor;
        } else
            result.text.append(QChar(c));
    }
    result.cursor = std::clamp(cursor, 0, int(result.text.size()));
    return result;
}

std::optional<TextEditValue> applyNumberRule(const TextEditValue& value, NumberRule rule)
{
    const TextEditValue normal = normalizeNumberCharacters(value);
    if (!rule.decimal || rule.places == 0) {
        if (normal.text.contains(QLatin1Char('.')))
            return std::nullopt;
    }
    const TextEditValue filtered = filterPriceCharacters(normal);
    const qsizetype point = filtered.text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        if (filtered.text.indexOf(QLatin1Char('.'), point + 1) >= 0)
            return std::nullopt;
        // With places 2, "12.345" has its point at index 2, so 6 - 2 - 1 = 3 digits follow and the
        // edit is refused. A negative limit skips the test.
        if (rule.places >= 0 && filtered.text.size() - point - 1 > rule.places)
            return std::nullopt;
    }
    return applyLeadingZero(filtered);
}

double parseTyped(const QString& text)
{
    const QString normal = normalizeNumberCharacters({text, 0}).text;
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace InputKit
