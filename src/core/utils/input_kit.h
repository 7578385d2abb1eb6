#pragma once

#include <QString>

#include <optional>

// Text and caret of an input field after an edit.
struct TextEditValue {
    QString text;
    int cursor = 0;
    bool operator==(const TextEditValue&) const = default;
};

// Number-field input rules shared by every price and quantity field.
namespace InputKit {

// Drops every character that is not a digit or ".", moving the caret with the text.
TextEditValue filterPriceCharacters(const TextEditValue& value);

// Removes leading zeros from texts of two or more characters: "007.5" → "7.5",
// "000" → "0", "00.5" → "0.5". The caret moves back by the removed characters.
TextEditValue applyLeadingZero(const TextEditValue& value);

// The price field's full chain: character filter, then leading zeros.
TextEditValue applyPriceFormatters(const TextEditValue& value);

} // namespace InputKit

namespace InputKit {

// What a number field accepts.
struct NumberRule {
    bool decimal = true; // a decimal point may be typed
    int places = -1;     // digits after the point at most; -1: no limit
};

// Full-width digits and points, the Chinese full stop and a comma typed as
// the decimal point become the ASCII the fields keep; blanks are dropped.
// Applied before any filter, so "１２，５" reads 12.5 instead of losing the comma.
TextEditValue normalizeNumberCharacters(const TextEditValue& value);

// The whole chain of a number field: normalisation, character filter, the
// decimal rule and leading zeros. None means the edit is refused and the field
// keeps its previous text: a second point, more places than allowed, or a point
// where only whole numbers are taken (dropping it would turn 2.5 into 25).
std::optional<TextEditValue> applyNumberRule(const TextEditValue& value, NumberRule rule);

// A typed number the way a user meant it (normalised as above); 0 when it is
// not a number, like an empty field or a lone ".".
double parseTyped(const QString& text);

} // namespace InputKit
