#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

// The server's own database (DIR/server.db) and secret key (DIR/server.key).
// One connection behind one mutex: every statement runs with the lock held.
class Storage {
public:
    enum class Mode {
        // The server itself: creates the directory and schema, clears leftover scratch files.
        Serve,
        // A command beside a running server: the database must exist and the
        // server's scratch files are left alone.
        Attach,
    };

    explicit Storage(std::filesystem::path dataDir, Mode mode = Mode::Serve);

    template <typename Fn>
    decltype(auto) locked(Fn&& fn)
    {
        std::lock_guard lock(m_mutex);
        return fn(m_db);
    }

    const std::filesystem::path& dataDir() const { return m_dataDir; }
    // Scratch space on the same file system as the stored copies, so a rename finishes a write.
    std::filesystem::path scratchDir() const { return m_dataDir / "tmp"; }
    const std::string& serverKey() const { return m_serverKey; }

    static std::int64_t now();

private:
    static std::string loadOrCreateKey(const std::filesystem::path& file);
    void createSchema(Mode mode);

    std::filesystem::path m_dataDir;
    std::mutex m_mutex;
    SQLite::Database m_db;
    std::string m_serverKey;
};
