/*
 * Turns a requested file name into a path inside one directory, checking the name's characters
 * before looking at the disk.
 */
#include "update_files.h"

#include <system_error>

namespace update_files {

namespace {

bool isPlainName(std::string_view name)
{
    // Refusing a leading dot also rules out "." and "..". With no separator among the allowed
    // characters, the joined path stays directly inside the directory.
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    for (const char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.'
            || ch == '_' || ch == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> find(const std::filesystem::path& dir, std::string_view name)
{
    // With an empty directory the joined path would be relative to the working directory.
    if (dir.empty() || !isPlainName(name))
        return std::nullopt;
    const std::filesystem::path file = dir / std::string(name);
    std::error_code error;
    // symlink_status: a link is refused even when it points at a regular file.
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status))
        return std::nullopt;
    return file;
}

} // namespace update_files
