/*
 * Writes files so that they survive a crash: a scratch file is filled through a descriptor,
 * flushed, renamed onto its target and followed by a flush of the directory, while log-like lines
 * are appended and flushed one by one. ScratchFile::write() reports failure by returning false;
 * opening, flushing and moving throw. finish() closes the descriptor, so later writes return
 * false, and moveTo() calls finish() itself.
 */
#include "files.h"

#include "crypto.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace files {

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file)
{
    throw std::system_error(errno, std::generic_category(), what + " " + file.string());
}

bool writeAll(int fd, const char* data, std::size_t length)
{
    // write(2) may accept fewer bytes than asked, so the loop goes on from where it stopped.
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

ScratchFile::ScratchFile(const std::filesystem::path& dir, std::string_view suffix)
    : m_path(dir / (crypto::randomHex(16) + std::string(suffix)))
{
    // O_EXCL makes an existing name an error, not a file to reuse.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0)
        fail("cannot create", m_path);
}

ScratchFile::~ScratchFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_moved) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

bool ScratchFile::write(const char* data, std::size_t length)
{
    if (m_fd < 0 || !writeAll(m_fd, data, length))
        return false;
    m_size += length;
    return true;
}

void ScratchFile::finish()
{
    if (m_fd < 0)
        return;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    // Cleared before the throw below, or the destructor would close the same descriptor number
    // again.
    m_fd = -1;
    if (!synced || !closed)
        fail("cannot flush", m_path);
}

void ScratchFile::moveTo(const std::filesystem::path& target)
{
    finish();
    std::filesystem::rename(m_path, target);
    // Set before syncDirectory(), which may throw: the file is already in place then, and the
    // destructor must not remove it.
    m_moved = true;
    m_path = target;
    syncDirectory(target.parent_path());
}

void syncDirectory(const std::filesystem::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open", dir);
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        fail("cannot flush", dir);
}

void appendLine(const std::filesystem::path& file, std::string_view line)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot open", file);
    std::string buffer(line);
    buffer.push_back('\n');
    const bool ok = writeAll(fd, buffer.data(), buffer.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        fail("cannot append to", file);
}

} // namespace files
