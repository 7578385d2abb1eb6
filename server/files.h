#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace files {

// A new 0600 file in a scratch directory, deleted on destruction unless moved
// into place. Write, then finish() (flush to disk), then moveTo().
class ScratchFile {
public:
    ScratchFile(const std::filesystem::path& dir, std::string_view suffix);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool write(const char* data, std::size_t length);
    std::uint64_t size() const { return m_size; }
    const std::filesystem::path& path() const { return m_path; }

    void finish();
    // Rename into place, then make the rename itself durable.
    void moveTo(const std::filesystem::path& target);

private:
    int m_fd = -1;
    std::filesystem::path m_path;
    std::uint64_t m_size = 0;
    bool m_moved = false;
};

void syncDirectory(const std::filesystem::path& dir);

// One line at the end of a 0600 file, flushed to disk.
void appendLine(const std::filesystem::path& file, std::string_view line);

} // namespace files
