/*
 * Converts between lists of model records and their stored text: a JSON array of wrapper objects,
 * each holding one record as JSON text in a string, followed by a marker and a quoted class name.
 * Writing goes through appendValue, which recurses over the JSON tree and sends strings to
 * appendString. Reading trims the text, cuts it at the marker and runs JsonReader once on the
 * array and again on each record held as a string. Both directions share decodeUtf8 and the
 * surrogate helpers, so a lone surrogate survives a round trip.
 */
#include "database/bgfmdb_codec.h"

#include "utils/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

using nlohmann::ordered_json;

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The result of one decoding step. When valid is false, cp is U+FFFD and length still covers at
// least one byte, so a loop that advances by length always moves on.
struct Utf8Unit {
    char32_t cp;
    std::size_t length; // bytes consumed, at least 1
    bool valid;
};

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }
bool isHighSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool isLowSurrogate(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

char32_t combineSurrogates(char32_t high, char32_t low)
{
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Strict UTF-8, except that surrogate code points (ED A0..BF xx) are accepted:
// text that began as UTF-16 may hold a lone surrogate, which reaches us in
// that form. An ill-formed sequence consumes its maximal valid
// prefix (at least one byte), as a UTF-8 text reader would.
Utf8Unit decodeUtf8(std::string_view s, std::size_t i)
{
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byteAt(i);
    if (b0 < 0x80)
        return {b0, 1, true};

    std::size_t need = 0;
    char32_t cp = 0;
    // These bounds apply to the first continuation byte only. Narrowing them shuts out E0 80 80,
    // an overlong NUL, and F4 90 80 80, which lies past U+10FFFF. ED keeps the full range, which
    // is what lets surrogates through.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }

    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size())
            return {0xFFFD, k, false};
        const unsigned char b = byteAt(i + k);
        // On failure k counts the lead byte and the continuation bytes accepted so far, and the
        // offending byte is left for the next call: E3 80 41 gives length 2, then 'A' is decoded
        // by itself.
        const bool inRange = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!inRange)
            return {0xFFFD, k, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true};
}

// Surrogates are encoded like any other three-byte value, D83D as ED A0 BD; readEscape depends on
// this for a lone one. The caller must stay at or below U+10FFFF.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Writes exactly four hex digits, so unit must fit in 16 bits. The callers pass control characters
// and single surrogates.
void appendUnicodeEscape(std::string& out, char32_t unit)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

// ---------------------------------------------------------------- writing

void appendString(std::string& out, std::string_view s)
{
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20)
                    appendUnicodeEscape(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }

        const Utf8Unit unit = decodeUtf8(s, i);
        if (!unit.valid) {
            out += kReplacement;
            i += unit.length;
            continue;
        }
        // decodeUtf8 reads its first byte without a bounds check, so the size test is needed when
        // the high half ends the string.
        if (isHighSurrogate(unit.cp) && i + unit.length < s.size()) {
            // Both halves of a pair, each in three-byte form, are one character.
            const Utf8Unit next = decodeUtf8(s, i + unit.length);
            if (next.valid && isLowSurrogate(next.cp)) {
                appendUtf8(out, combineSurrogates(unit.cp, next.cp));
                i += unit.length + next.length;
                continue;
            }
        }
        // A lone surrogate has no valid UTF-8 form, so it goes out as an ASCII escape; readEscape
        // turns that back into the same three bytes.
        if (isSurrogate(unit.cp))
            appendUnicodeEscape(out, unit.cp);
        else
            out.append(s.substr(i, unit.length));
        i += unit.length;
    }
    out += '"';
}

void appendDouble(std::string& out, double value)
{
    // JSON has no spelling for NaN or infinity; null is what a reader can still load.
    if (!std::isfinite(value))
        out += "null";
    else
        NumberText::appendDoubleText(out, value);
}

// indent < 0 writes the compact form.
void appendValue(std::string& out, const ordered_json& value, int indent, int level)
{
    // Call this only when indent is not negative, because the cast would turn a negative product
    // into a huge space count. With indent 2 and depth 3 it starts a line with six spaces.
    const auto newline = [&](int depth) {
        out += '\n';
        out.append(static_cast<std::size_t>(indent * depth), ' ');
    };

    switch (value.type()) {
    case ordered_json::value_t::object: {
        // Empty containers stay on one line in the indented form too.
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            if (indent >= 0)
                newline(level + 1);
            appendString(out, key);
            out += indent >= 0 ? ": " : ":";
            appendValue(out, member, indent, level + 1);
        }
        if (indent >= 0)
            newline(level);
        out += '}';
        return;
    }
    case ordered_json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            if (indent >= 0)
                newline(level + 1);
            appendValue(out, element, indent, level + 1);
        }
        if (indent >= 0)
            newline(level);
        out += ']';
        return;
    }
    case ordered_json::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        return;
    case ordered_json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case ordered_json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return;
    // Kept apart from the signed case because values above the signed 64-bit maximum would come
    // out negative through int64_t.
    case ordered_json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return;
    case ordered_json::value_t::number_float:
        appendDouble(out, value.get<double>());
        return;
    case ordered_json::value_t::binary: {
        // Never built by the application; written as the list of bytes it holds.
        ordered_json bytes = ordered_json::array();
        for (const auto byte : value.get_binary())
            bytes.push_back(static_cast<std::uint64_t>(byte));
        appendValue(out, bytes, indent, level);
        return;
    }
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
        out += "null";
        return;
    }
}

// ---------------------------------------------------------------- reading

// Strict JSON (RFC 8259), with two deliberate allowances so that every stored
// row still reads: a \u escape of a lone surrogate becomes
// that surrogate in three-byte form (nlohmann's parser rejects it), and an
// ill-formed UTF-8 byte inside a string becomes U+FFFD instead of failing
// the whole goods list.
class JsonReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // Succeeds only if a single value fills the text apart from surrounding white space, so "{} x"
    // is refused. One reader serves one call, since m_pos is not set back to the start.
    bool readDocument(ordered_json& out)
    {
        skipSpace();
        if (!readValue(out, 0))
            return false;
        skipSpace();
        return m_pos == m_text.size();
    }

private:
    // Bounds the recursion so that hostile nesting cannot exhaust the stack.
    static constexpr int kMaxDepth = 512;

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end matches none of the characters callers look for, so truncated input
    // takes the ordinary refusal path. A real NUL byte in the text does the same.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool peekDigit() const { return !atEnd() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9'; }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    // Expects leading white space to be skipped already and leaves m_pos just after the value. The
    // outermost container is read at depth 1, so 512 nested levels pass and the 513th is refused.
    bool readValue(ordered_json& out, int depth)
    {
        switch (peek()) {
        case '{': return readObject(out, depth + 1);
        case '[': return readArray(out, depth + 1);
        case '"': {
            std::string text;
            if (!readString(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            out = true;
            return readWord("true");
        case 'f':
            out = false;
            return readWord("false");
        case 'n':
            out = nullptr;
            return readWord("null");
        // The end of the text and stray characters also land here, and readNumber refuses them.
        default:
            return readNumber(out);
        }
    }

    // What follows the word is not looked at here: in "truex" the word matches, and the caller
    // then refuses the 'x' where it needs a comma, a closing bracket or the end.
    bool readWord(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    bool readObject(ordered_json& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_pos; // '{'
        out = ordered_json::object();
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            skipSpace();
            // After a comma the loop comes back here and demands another name, so the trailing
            // comma in {"a":1,} is refused.
            if (peek() != '"')
                return false;
            std::string key;
            if (!readString(key))
                return false;
            skipSpace();
            if (peek() != ':')
                return false;
            ++m_pos;
            skipSpace();
            ordered_json member;
            // depth is passed on unchanged because readValue adds one for a nested container.
            if (!readValue(member, depth))
                return false;
            // A repeated name keeps its first position and takes the last value.
            out[key] = std::move(member);
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                return true;
            }
            return false;
        }
    }

    bool readArray(ordered_json& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_pos; // '['
        out = ordered_json::array();
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            skipSpace();
            ordered_json element;
            // In [1,] the ']' after the comma ends up in readNumber and fails, so a trailing comma
            // is refused here as well.
            if (!readValue(element, depth))
                return false;
            out.push_back(std::move(element));
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                return true;
            }
            return false;
        }
    }

    // Collects four hex digits of either case, four bits at a time: "00e9" gives 0xE9. On a bad
    // digit m_pos has already moved, so a caller that wants to carry on must restore it.
    bool readHex4(char32_t& unit)
    {
        if (m_text.size() - m_pos < 4)
            return false;
        unit = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_text[m_pos++];
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= static_cast<char32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends to out, so callers hand in an empty string. The current character must be the
    // opening quote, and the closing one is consumed.
    bool readString(std::string& out)
    {
        ++m_pos; // '"'
        for (;;) {
            if (atEnd())
                return false;
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                ++m_pos;
                return true;
            }
            // Raw control characters, line breaks included, are refused; they must be written as
            // escapes.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!readEscape(out))
                    return false;
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++m_pos;
                continue;
            }
            // Valid sequences, surrogates in three-byte form included, are copied byte for byte.
            // An invalid one gives a single U+FFFD for all the bytes decodeUtf8 consumed.
            const Utf8Unit unit = decodeUtf8(m_text, m_pos);
            if (unit.valid)
                out.append(m_text.substr(m_pos, unit.length));
            else
                out += kReplacement;
            m_pos += unit.length;
        }
    }

    bool readEscape(std::string& out)
    {
        ++m_pos; // '\\'
        if (atEnd())
            return false;
        switch (m_text[m_pos++]) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        char32_t unit = 0;
        if (!readHex4(unit))
            return false;
        if (isHighSurrogate(unit) && m_text.substr(m_pos, 2) == "\\u") {
            const std::size_t resume = m_pos;
            m_pos += 2;
            char32_t low = 0;
            if (readHex4(low) && isLowSurrogate(low))
                unit = combineSurrogates(unit, low);
            else
                m_pos = resume;
        }
        appendUtf8(out, unit);
        return true;
    }

    // Whether a number that from_chars could not hold is too large (rather
    // than too small) for a double, judged by its leading significant digit.
    static bool overflows(std::string_view number)
    {
        long long integerDigits = 0;
        long long digitIndex = 0;
        long long firstSignificant = -1;
        bool inFraction = false;
        std::size_t i = number.front() == '-' ? 1 : 0;
        for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
            if (number[i] == '.') {
                inFraction = true;
                continue;
            }
            if (firstSignificant < 0 && number[i] != '0')
                firstSignificant = digitIndex;
            ++digitIndex;
            if (!inFraction)
                ++integerDigits;
        }
        // With only zeros before the exponent the value is zero, whatever the exponent says.
        if (firstSignificant < 0)
            return false;

        long long exponent = 0;
        if (i < number.size()) {
            ++i;
            bool negative = false;
            // The number has passed the grammar in readNumber, so a sign or a digit follows the
            // 'e' and this index exists.
            if (number[i] == '+' || number[i] == '-')
                negative = number[i++] == '-';
            for (; i < number.size(); ++i) {
                // Further digits are ignored once the exponent reaches 10^9, which keeps it below
                // 10^10 and clear of overflow however long it is written.
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (number[i] - '0');
            }
            if (negative)
                exponent = -exponent;
        }
        // This is the power of ten of the leading significant digit, with digits indexed from 0
        // across the decimal point. 1e400 gives 1 - 1 - 0 + 400 = 400, too large; 0.001e-400 gives
        // 1 - 1 - 3 - 400 = -403, too small.
        return integerDigits - 1 - firstSignificant + exponent > 0;
    }

    // Walks the JSON grammar to find where the number ends, then converts that slice. The grammar
    // is checked by hand because from_chars also takes forms that JSON refuses, such as "1." or
    // leading zeros.
    bool readNumber(ordered_json& out)
    {
        const std::size_t start = m_pos;
        if (peek() == '-')
            ++m_pos;
        // A leading zero must stand alone: for 01 the scan stops after the 0, and the caller then
        // refuses the 1.
        if (peek() == '0') {
            ++m_pos;
        } else if (peekDigit()) {
            while (peekDigit())
                ++m_pos;
        } else {
            return false;
        }
        bool integral = true;
        if (peek() == '.') {
            ++m_pos;
            if (!peekDigit())
                return false;
            while (peekDigit())
                ++m_pos;
            integral = false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!peekDigit())
                return false;
            while (peekDigit())
                ++m_pos;
            integral = false;
        }

        const std::string_view number = m_text.substr(start, m_pos - start);
        const char* first = number.data();
        const char* last = number.data() + number.size();
        // An integer that does not fit in 64 bits drops through to the double conversion below:
        // 18446744073709551616, one past the unsigned maximum, is read as a double.
        if (integral) {
            // Same kinds as nlohmann's parser, so callers' get<>() behaves alike.
            if (number.front() == '-') {
                std::int64_t value = 0;
                if (std::from_chars(first, last, value).ec == std::errc {}) {
                    out = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(first, last, value).ec == std::errc {}) {
                    out = value;
                    return true;
                }
            }
        }
        double value = 0.0;
        const auto result = std::from_chars(first, last, value);
        // from_chars reports too large and too small with the same code. Too large is refused, as
        // there is no finite value to store; too small becomes zero with its sign kept.
        if (result.ec == std::errc::result_out_of_range) {
            if (overflows(number))
                return false;
            value = number.front() == '-' ? -0.0 : 0.0;
        } else if (result.ec != std::errc {} || result.ptr != last) {
            return false;
        }
        out = value;
        return true;
    }

    std::string_view m_text;
    // Index of the next unread byte. It stays at or below the text size, which the substr calls
    // and the subtraction in readHex4 rely on.
    std::size_t m_pos = 0;
};

bool parseJson(std::string_view text, ordered_json& out)
{
    return JsonReader(text).readDocument(out);
}

// Unicode white space and the BOM, not only ASCII: rows may be edited by other tools.
bool isTrimmedSpace(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0
        || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029
        || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Returns a view into text, which must stay alive while the result is used. Bytes that do not
// decode stop the trimming and remain in the result.
std::string_view trimmed(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Unit unit = decodeUtf8(text, begin);
        if (!unit.valid || !isTrimmedSpace(unit.cp))
            break;
        begin += unit.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // To decode the last character its first byte must be found, so this steps back over
        // continuation bytes, four bytes in all at the most. For a trailing E3 80 80, start moves
        // from the last 80 to the E3.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4
               && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        // Cutting the view at end hides the white space already removed, and the length test makes
        // sure the sequence reaches exactly to end.
        const Utf8Unit unit = decodeUtf8(text.substr(0, end), start);
        if (!unit.valid || start + unit.length != end || !isTrimmedSpace(unit.cp))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace

// On false, out may hold a partly read value and must not be used.
bool BgfmdbCodec::parse(std::string_view text, ordered_json& out)
{
    return parseJson(text, out);
}

// Members are written in the order ordered_json keeps, which is the order of insertion, so the
// same content built in another order gives another text.
std::string BgfmdbCodec::encodeIndented(const ordered_json& value)
{
    std::string out;
    appendValue(out, value, 2, 0);
    return out;
}

std::string BgfmdbCodec::encodeCompact(const ordered_json& value)
{
    std::string out;
    appendValue(out, value, -1, 0);
    return out;
}

// An empty list gives [] with the marker and class name behind it, so the trailer is present
// whatever the number of records.
std::string BgfmdbCodec::encodeModelArray(const std::vector<ModelRecord>& records)
{
    ordered_json array = ordered_json::array();
    for (const ModelRecord& record : records) {
        ordered_json wrapper = ordered_json::object();
        // The record is encoded twice: first into indented JSON text, then as a string value of
        // the wrapper, where its line breaks and quotes are escaped.
        wrapper[std::string(kCheckstandTag)] = encodeIndented(record);
        array.push_back(std::move(wrapper));
    }
    std::string text = encodeIndented(array);
    text += kMarker;
    text += '"';
    text += kClassName;
    text += '"';
    return text;
}

// Unreadable text gives the same empty result as an empty list, so a caller that must tell them
// apart has to look at the text itself.
std::vector<ModelRecord> BgfmdbCodec::decodeModelArray(std::string_view text)
{
    try {
        // Trimming lets text of white space alone count as empty. The marker search then runs from
        // the end, so an earlier occurrence inside the array stays part of the body; text without
        // a marker is parsed whole.
        std::string_view body = trimmed(text);
        if (body.empty())
            return {};
        // Whatever class name follows the marker, only the array before it counts.
        if (const std::size_t marker = body.rfind(kMarker); marker != std::string_view::npos)
            body = body.substr(0, marker);

        ordered_json root;
        if (!parseJson(body, root) || !root.is_array())
            return {};

        std::vector<ModelRecord> records;
        for (const ordered_json& element : root) {
            // A stray element such as a number or null is passed over and the rest of the list is
            // still read.
            if (!element.is_object())
                continue;
            // The tag is not checked: any wrapper of the family carries a record.
            for (const auto& [tag, member] : element.items()) {
                if (member.is_string()) {
                    ordered_json record;
                    // Each record text gets a reader of its own, so its nesting depth starts again
                    // from zero. A text that does not parse gives up the whole list, records
                    // already read included.
                    if (!parseJson(member.get_ref<const std::string&>(), record))
                        return {};
                    // Valid JSON that is not an object, such as the text "5", is skipped without
                    // failing the list.
                    if (record.is_object())
                        records.push_back(std::move(record));
                } else if (member.is_object()) {
                    // A record stored directly as an object, not as text inside a string, is
                    // accepted too.
                    records.push_back(member);
                }
            }
        }
        return records;
    } catch (...) {
        // Only allocation can fail here; a goods list is better lost than the caller.
        return {};
    }
}
