#include "utils/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace NumberText {

namespace {

// Shortest round-trip digits and the position of the decimal point in them:
// value = digits × 10^(pointPosition − digits.size()).
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    int pointPosition = 0;
};

ShortestDigits shortestDigits(double value)
{
    ShortestDigits result;
    char buffer[64];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                   std::chars_format::scientific).ptr;
    std::string_view sci(buffer, std::size_t(end - buffer));
    if (sci.front() == '-') {
        result.negative = true;
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    for (const char c : sci.substr(0, ePos)) {
        if (c != '.')
            result.digits += c;
    }
    std::string_view exponentText = sci.substr(ePos + 1);
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    result.pointPosition = exponent + 1;
    return result;
}

bool isIntegral(double value)
{
    return std::isfinite(value) && value == std::trunc(value);
}

QString integerText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    if (std::fabs(value) < 9.2e18)
        return QString::number(static_cast<long long>(value));
    // Beyond 64-bit integers: the digits without the ".0" (exponent form from 1e21 on).
    std::string text = doubleText(value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return QString::fromStdString(text);
}

// Digits of |value| rounded half away from zero at `decimals` places, as
// integer digits and fraction digits (exactly `decimals` of them).
void roundedParts(double value, int decimals, bool& negative, std::string& integer, std::string& fraction)
{
    const ShortestDigits d = shortestDigits(value);
    negative = d.negative;
    // Lay the digits out as a fixed-point text with `decimals + 1` fraction digits.
    std::string whole;
    std::string frac;
    if (d.pointPosition <= 0) {
        whole = "0";
        frac = std::string(std::size_t(-d.pointPosition), '0') + d.digits;
    } else if (std::size_t(d.pointPosition) >= d.digits.size()) {
        whole = d.digits + std::string(std::size_t(d.pointPosition) - d.digits.size(), '0');
    } else {
        whole = d.digits.substr(0, std::size_t(d.pointPosition));
        frac = d.digits.substr(std::size_t(d.pointPosition));
    }
    const bool roundUp = frac.size() > std::size_t(decimals) && frac[std::size_t(decimals)] >= '5';
    frac.resize(std::size_t(decimals), '0');
    std::string all = whole + frac;
    if (roundUp) {
        int i = int(all.size()) - 1;
        while (i >= 0 && all[std::size_t(i)] == '9') {
            all[std::size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[std::size_t(i)];
    }
    integer = all.substr(0, all.size() - std::size_t(decimals));
    fraction = all.substr(all.size() - std::size_t(decimals));
    const std::size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
}

} // namespace

void appendDoubleText(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    if (value == 0.0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    const ShortestDigits d = shortestDigits(value);
    const int digitCount = int(d.digits.size());
    const int exponent = d.pointPosition - 1;
    if (d.negative)
        out += '-';
    if (exponent > -7 && exponent < 21) {
        if (d.pointPosition <= 0) {
            out += "0.";
            out.append(std::size_t(-d.pointPosition), '0');
            out += d.digits;
        } else if (digitCount <= d.pointPosition) {
            out += d.digits;
            out.append(std::size_t(d.pointPosition - digitCount), '0');
            out += ".0";
        } else {
            out.append(d.digits, 0, std::size_t(d.pointPosition));
            out += '.';
            out.append(d.digits, std::size_t(d.pointPosition));
        }
        return;
    }
    out += d.digits.front();
    if (digitCount > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += exponent > 0 ? "e+" : "e-";
    out += std::to_string(exponent > 0 ? exponent : -exponent);
}

std::string doubleText(double value)
{
    std::string out;
    appendDoubleText(out, value);
    return out;
}

QString plainNumber(double value)
{
    if (isIntegral(value))
        return integerText(value);
    return QString::fromStdString(doubleText(value));
}

QString compactNumber(double value, int places)
{
    if (std::isfinite(value) && value == std::floor(value))
        return fixedText(value, 0);
    QString text = fixedText(value, std::max(places, 0));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::fromStdString(doubleText(value));
    bool negative = false;
    std::string integer;
    std::string fraction;
    roundedParts(value, decimals, negative, integer, fraction);
    const bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string text = (negative && !zero) ? "-" : "";
    text += integer;
    if (decimals > 0) {
        text += '.';
        text += fraction;
    }
    return QString::fromStdString(text);
}

double roundDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || isIntegral(value))
        return value;
    if (decimals >= 0 && decimals <= 15) {
        // A value that is already the double nearest to a number of `decimals`
        // places prints with no more places than that, so it reads back as
        // itself: the common case, settled without printing. The quotient of
        // two doubles is correctly rounded, so equality proves it.
        constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double scaled = value * kScale[decimals];
        const double whole = std::round(scaled);
        if (whole / kScale[decimals] == value)
            return value;
        // Below 2^31 the scaled value, and the shortest digits scaled alike,
        // are within 2^-22 of the exact one: unless it lies that close to a
        // half, both round to the same whole number, and the text of that
        // number over the scale reads back as their quotient.
        const double fraction = std::fabs(scaled - std::trunc(scaled));
        if (std::fabs(scaled) < 2147483648.0 && std::fabs(fraction - 0.5) > 1e-5)
            return whole == 0 ? 0.0 : whole / kScale[decimals];
    }
    if (decimals < 0 || decimals > 20) {
        // from_chars reads "12.5" whatever LC_NUMERIC says; strtod would stop at the "." under de_DE.
        const QByteArray text = fixedText(value, decimals).toLatin1();
        double result = value;
        std::from_chars(text.constData(), text.constData() + text.size(), result);
        return result;
    }
    // The text fixedText() gives, laid out in a buffer without allocating: every
    // figure of a record page passes here. A value that is not integral is below
    // 2^53, so its point lies within its 17 shortest digits.
    char sci[40];
    const char* sciEnd = std::to_chars(std::begin(sci), std::end(sci), std::fabs(value), std::chars_format::scientific).ptr;
    char digits[24];
    int count = 0;
    const char* c = sci;
    for (; c != sciEnd && *c != 'e'; ++c) {
        if (*c != '.')
            digits[count++] = *c;
    }
    int exponent = 0;
    ++c;
    if (c != sciEnd && *c == '+')
        ++c;
    std::from_chars(c, sciEnd, exponent);
    const int point = exponent + 1;
    auto digitAt = [&](int i) { return i >= 0 && i < count ? digits[i] : '0'; };

    // Integer digits, then `decimals` fraction digits, one spare place in front for a carry.
    char all[64];
    int size = 1;
    all[0] = '0';
    for (int i = 0; i < point; ++i)
        all[size++] = digitAt(i);
    if (point <= 0)
        all[size++] = '0';
    const int wholeEnd = size;
    for (int k = 0; k < decimals; ++k)
        all[size++] = digitAt(point + k);
    if (decimals < count - point && digitAt(point + decimals) >= '5') {
        int i = size - 1;
        while (all[i] == '9')
            all[i--] = '0';
        ++all[i];
    }
    int first = 0;
    while (first < wholeEnd - 1 && all[first] == '0')
        ++first;
    bool zero = true;
    for (int i = first; i < size; ++i)
        zero = zero && all[i] == '0';
    char text[72];
    int length = 0;
    if (value < 0 && !zero)
        text[length++] = '-';
    for (int i = first; i < wholeEnd; ++i)
        text[length++] = all[i];
    if (decimals > 0) {
        text[length++] = '.';
        for (int i = wholeEnd; i < size; ++i)
            text[length++] = all[i];
    }
    double result = value;
    std::from_chars(text, text + length, result);
    return result;
}

QString formattedNumber(double value)
{
    if (isIntegral(value))
        return integerText(value);
    return fixedText(value, 2);
}

QString formattedQuantity(double value)
{
    if (isIntegral(value))
        return integerText(value);
    const QString three = fixedText(value, 3);
    if (!three.endsWith(QLatin1Char('0')))
        return three;
    return fixedText(value, 2);
}

QString averageCostText(double value)
{
    return fixedText(value, 3);
}

namespace {
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

bool isBlank(const char* text)
{
    if (!text)
        return true;
    for (; *text; ++text) {
        if (!isSpace(*text))
            return false;
    }
    return true;
}

std::optional<double> parseNumberOrNone(const char* text)
{
    if (!text)
        return std::nullopt;
    while (isSpace(*text))
        ++text;
    const char* end = text + std::strlen(text);
    while (end > text && isSpace(end[-1]))
        --end;
    if (text < end && *text == '+') // accepted by the other editions' readers, not by from_chars
        ++text;
    if (text == end)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseNumberOrNone(const QString& text)
{
    return parseNumberOrNone(text.toUtf8().constData());
}

double parseStoredDouble(const char* text)
{
    return parseNumberOrNone(text).value_or(0);
}

double parseStoredDouble(const QString& text)
{
    return parseStoredDouble(text.toUtf8().constData());
}

} // namespace NumberText
