#pragma once

#include "options.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What one archive run did.
struct ArchiveReport {
    std::int64_t managerId = 0;
    std::string before;
    std::int64_t fromVersion = 0;  // the copy the records were taken from
    std::int64_t stockIn = 0;      // statisticsStorage rows moved
    std::int64_t stockOut = 0;     // exwarehouse rows moved
    std::int64_t newVersion = 0;   // 0 when nothing was older than the date
    std::string archiveName;       // "fmdb_archive_<k>.zip"; empty when nothing moved

    bool moved() const { return newVersion != 0; }
};

using ArchiveProgress = std::function<void(const std::string&)>;

// Moves the stock-in and stock-out records older than the date out of the
// manager's current copy into a new archive database, then publishes both in
// one transaction. A refusal (unknown manager, no copy, bad date, a copy
// published meanwhile) throws std::runtime_error and leaves everything as it was.
ArchiveReport runArchive(const ArchiveOptions& options, const ArchiveProgress& progress = {});

// The one line printed on stdout.
std::string archiveSummary(const ArchiveReport& report);

namespace archive_time {

// yyyyMMddHHmm of a record time: "2025.03.07 14:05" as the application books it,
// "2025-03-07 14:05:33.123" as it stamps creation; nullopt when unreadable.
std::optional<std::int64_t> recordKey(std::string_view text);
// yyyyMMdd0000 of a calendar date written exactly as YYYY-MM-DD.
std::optional<std::int64_t> dateKey(std::string_view text);

} // namespace archive_time
