#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace update_files {

// URL prefix of the installers in the updates directory.
inline constexpr std::string_view kPrefix = "/updates/";

// The regular file `name` directly inside `dir`, or nothing: a name must be one
// plain segment (letters, digits, '.', '_', '-', not starting with '.'), and a
// link, a directory or anything else that is not a regular file is refused.
std::optional<std::filesystem::path> find(const std::filesystem::path& dir, std::string_view name);

} // namespace update_files
