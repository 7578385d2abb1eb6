#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Strips ASCII whitespace and the ideographic space at both ends.
std::string trim(std::string_view value);
bool isValidUtf8(std::string_view value);
// Number of code points of valid UTF-8.
std::size_t length(std::string_view utf8);
bool containsSpaceOrControl(std::string_view value);
bool isAllDigits(std::string_view value);
std::string asciiLower(std::string_view value);
// A positive decimal integer without sign, leading zeros or spaces.
std::optional<std::int64_t> parseId(std::string_view value);
// "YYYY-MM-DDTHH:MM:SSZ" for Unix seconds.
std::string isoUtc(std::int64_t unixSeconds);
// Printable ASCII for a log line: anything else becomes '?', cut at maxLength.
std::string forLog(std::string_view value, std::size_t maxLength = 160);

} // namespace text
