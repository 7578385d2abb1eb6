#pragma once

#include <QString>
#include <optional>
#include <string>

// Text forms of numbers stored in the shared database layout. Every number
// there is text; these are the only writers and `parseStoredDouble` the only reader.
namespace NumberText {

// Shortest decimal text that reads back as the same double, laid out like
// JavaScript's Number#toString, with ".0" on integral values: 12 → "12.0",
// 2.5 → "2.5", 1e21 → "1e+21".
std::string doubleText(double value);
void appendDoubleText(std::string& out, double value);

// Integral values as integers ("12"), others as doubleText ("2.5").
QString plainNumber(double value);

// Integral values as integers ("12", "-4"); others with exactly two decimals
// ("2.50", "1.23", 2.999 → "3.00": the integral test comes first).
QString formattedNumber(double value);

// The formatted number for quantities: a value whose third decimal is not
// zero keeps three decimals ("1.234"), so a weighed quantity of 1.234 kg is
// stored as booked; every other value is formattedNumber ("2.50", "12").
QString formattedQuantity(double value);

// Exactly three decimals ("12.346").
QString averageCostText(double value);

// Rounds half away from zero at the given number of decimals, on the
// shortest decimal text of the value, so 1.005 stays what was typed and
// 0.1 + 0.2 becomes 0.3.
double roundDecimals(double value, int decimals);
inline double roundQuantity(double value) { return roundDecimals(value, 3); }
inline double roundMoney(double value) { return roundDecimals(value, 2); }

// Fixed notation with `decimals` digits after the point, rounded as roundDecimals.
QString fixedText(double value, int decimals);

// Whole values without decimals ("3"); others with `places` decimals, then
// trailing zeros and a trailing point removed (2.50 → "2.5").
QString compactNumber(double value, int places);

// Whether the text is null or only white space.
bool isBlank(const char* text);

// The text as a number, white space around ignored; none when it is null,
// blank or not a number.
std::optional<double> parseNumberOrNone(const char* text);
std::optional<double> parseNumberOrNone(const QString& text);

// null → 0; otherwise the text parsed as a decimal floating-point number with
// surrounding white space ignored; anything that is not a number → 0.
double parseStoredDouble(const char* text);
double parseStoredDouble(const QString& text);

} // namespace NumberText
