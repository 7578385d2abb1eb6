/*
 * Small checks and conversions on strings held as UTF-8 bytes, which share no state and can be
 * called in any order. They read through a string_view without changing it, and those that produce
 * text return a new string. The count in length relies on well-formed input, so isValidUtf8
 * belongs before it when the bytes may be malformed.
 */
#include "text.h"

#include <algorithm>
#include <ctime>

namespace text {

namespace {
bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
} // namespace

std::string trim(std::string_view value)
{
    // Both kinds of space may alternate, so one loop handles them together. The ideographic space
    // goes as a whole three-byte sequence, so no character is cut, and a value of spaces alone
    // comes back empty.
    for (;;) {
        if (!value.empty() && isAsciiSpace(static_cast<unsigned char>(value.front())))
            value.remove_prefix(1);
        else if (value.starts_with(kIdeographicSpace))
            value.remove_prefix(kIdeographicSpace.size());
        else
            break;
    }
    for (;;) {
        if (!value.empty() && isAsciiSpace(static_cast<unsigned char>(value.back())))
            value.remove_suffix(1);
        else if (value.ends_with(kIdeographicSpace))
            value.remove_suffix(kIdeographicSpace.size());
        else
            break;
    }
    return std::string(value);
}

bool isValidUtf8(std::string_view value)
{
    std::size_t i = 0;
    while (i < value.size()) {
        const auto c = static_cast<unsigned char>(value[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed: E3 80 at the end of a two-byte string
        // gives 0 + 2 >= 2 and is refused before any read past the end.
        if (i + extra >= value.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(value[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)
            || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::size_t length(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char ch : utf8) {
        // Continuation bytes have the form 10xxxxxx and are skipped, so E3 80 80 counts as 1.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

bool containsSpaceOrControl(std::string_view value)
{
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F)
            return true;
    }
    return value.find(kIdeographicSpace) != std::string_view::npos;
}

bool isAllDigits(std::string_view value)
{
    if (value.empty())
        return false;
    for (const char ch : value) {
        if (ch < '0' || ch > '9')
            return false;
    }
    return true;
}

std::string asciiLower(std::string_view value)
{
    std::string out(value);
    for (char& ch : out) {
        // Bytes of multi-byte characters lie outside 'A' to 'Z' and pass unchanged.
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

std::optional<std::int64_t> parseId(std::string_view value)
{
    // The digit check comes first, so front() is not called on an empty value. Eighteen digits
    // stay below 10^18, which fits a signed 64-bit integer, so the loop cannot overflow.
    if (!isAllDigits(value) || value.front() == '0' || value.size() > 18)
        return std::nullopt;
    std::int64_t result = 0;
    for (const char ch : value)
        result = result * 10 + (ch - '0');
    return result;
}

std::string isoUtc(std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts {};
    gmtime_r(&t, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buffer;
}

std::string forLog(std::string_view value, std::size_t maxLength)
{
    std::string out;
    out.reserve(std::min(value.size(), maxLength));
    for (const char ch : value) {
        // The dots come on top of maxLength: "abcd" cut at 3 becomes "abc...".
        if (out.size() >= maxLength) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
        // A space becomes '?' too, and each byte of a multi-byte character gives its own '?'.
        out += (c > 0x20 && c < 0x7F) ? ch : '?';
    }
    return out;
}

} // namespace text
