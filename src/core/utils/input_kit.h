#pragma once

#include <QString>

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
