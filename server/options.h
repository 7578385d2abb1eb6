#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct ServeOptions {
    std::string listenHost;
    int listenPort = 0;
    std::filesystem::path dataDir;
    // Update descriptions (update_api_win.json, update_api_linux.json) and the
    // installers they name; empty: the Windows description from dataDir, no files.
    std::filesystem::path updatesDir;
    std::string publicUrl;  // empty: derived from the bound address
    std::string tlsCert;
    std::string tlsKey;
    std::uint64_t maxUploadBytes = 512ull * 1024 * 1024;
    // Around a tenth of a second per hash on an ordinary core: slow for guessing, quick for a sign-in.
    int kdfIterations = 310000;
    bool testRoutes = false;
    // A peer that sends nothing for this long loses its connection.
    int readTimeoutSeconds = 10;
    // A whole request body, however it trickles in, must arrive within this.
    int bodyTimeoutSeconds = 120;
    // Connections served at once: httplib holds one thread per kept-alive connection,
    // so this bounds the devices connected, not the work; threads start as needed.
    int threads = 256;
    // Slow-hash actions (sign-in, registration, recovery) per client address and minute.
    int hashActionsPerMinute = 30;
    // New accounts per client address and day.
    int registrationsPerAddressPerDay = 20;
    // Recovery codes mailed per account and day.
    int mailCodesPerDay = 10;
    // Uploaded database copies kept per shop; older ones are deleted.
    int keepCopies = 10;

    bool tls() const { return !tlsCert.empty(); }
};

// add-hd-image: one row for GetManagerAllHDImages.
struct AddHdImageOptions {
    std::filesystem::path dataDir;
    std::int64_t managerId = 0;
    std::string goodsName;
    std::string url;
    int index = 0;
    bool forbidden = false;
};

// archive: moves old stock-in and stock-out records of a manager's current copy
// into a new archive database.
struct ArchiveOptions {
    std::filesystem::path dataDir;
    std::int64_t managerId = 0;
    std::string before;  // checked by the command itself: a bad date is a refusal, not a usage error
    int keepCopies = ServeOptions {}.keepCopies;
};

struct UsageError {
    std::string message;
};

// versions: lists the kept database copies of a shop; restore: publishes one of them again.
struct VersionsOptions {
    std::filesystem::path dataDir;
    int keepCopies = ServeOptions {}.keepCopies;
    std::int64_t managerId = 0;
    std::int64_t restoreVersion = 0;  // 0: list only
};

using Command = std::variant<ServeOptions, AddHdImageOptions, ArchiveOptions, VersionsOptions, UsageError>;

inline constexpr int kMinKdfIterations = 1000;

// args excludes the program name.
Command parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
