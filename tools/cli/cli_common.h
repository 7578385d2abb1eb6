#pragma once

// What every command of stockmere-cli shares: the options, the database it
// works on, the exit statuses and JSON output.
#include "database/local_database.h"
#include "database/support_directory_lock.h"
#include "features/warehouse/models/statistics_records.h"
#include "features/warehouse/models/warehouse_records.h"

#include <CLI/CLI.hpp>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Cli {

using Json = nlohmann::ordered_json;

constexpr int kExitOk = 0;
constexpr int kExitBreach = 1;
constexpr int kExitBadInput = 2;
// A write refused because the application (or another write) holds the support directory.
constexpr int kExitBusy = 3;
// The signed-in account has no right to it (a clerk: backup and restore).
constexpr int kExitForbidden = 4;

// Bad input: the message is for the user, the exit status is 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The support directory is held by the application or another write: exit status 3.
struct BusyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string dataDir;
    std::string dbFile;
    int warehouse = 0; // 0: the current one
    bool json = false;
};

// What a command works on: the database and the warehouse. Reads open the file
// read-only; writes open it read-write under the support directory's lock.
struct Source {
    QString supportDirectory;
    // Before the database: let go only after it is closed.
    std::unique_ptr<SupportDirectoryLock> lock;
    std::unique_ptr<LocalDatabase> database;
    int warehouse = 1;
    int nearExpiryDays = 0;
    // The database did not exist and was started empty for this command.
    bool startedEmpty = false;
};

struct Command {
    std::function<int(Source&, const Options&)> run;
    bool writes = false;
    // Runs on a support directory without a database too (restore): it is started empty first.
    bool startsDatabase = false;
};

// Each file of commands adds its subcommands to `cli`; the one the user names
// stores itself in `chosen` when parsed.
using Chosen = std::optional<Command>;
void addReadCommands(CLI::App& cli, Chosen& chosen);
void addWriteCommands(CLI::App& cli, Chosen& chosen);
void addFileCommands(CLI::App& cli, Chosen& chosen);

// Registers a subcommand whose callback chooses `run`.
CLI::App* addCommand(CLI::App& cli, Chosen& chosen, const char* name, const char* help,
                     std::function<int(Source&, const Options&)> run, bool writes, bool startsDatabase = false);
// The same for a command that writes in some forms only ("import --dry-run"
// reads): `writes` is asked once the command's options are parsed.
CLI::App* addCommandWritingWhen(CLI::App& cli, Chosen& chosen, const char* name, const char* help,
                                std::function<int(Source&, const Options&)> run, std::function<bool()> writes);

// One value a time, as often as given: "--kind A --kind B", and "--kind A in"
// leaves "in" to the command.
CLI::Option* repeatable(CLI::Option* option);

Source openSource(const Options& options, const Command& command);

// The records views' filter as options: --from/--to (YYYY-MM-DD), --keyword and the
// repeatable --kind, --name, --party.
struct RecordFilterOptions {
    std::string from;
    std::string to;
    std::string keyword;
    std::vector<std::string> kinds;
    std::vector<std::string> names;
    std::vector<std::string> parties;

    void addTo(CLI::App* command, const char* partyHelp);
    // Throws UsageError on a date that is not one or a range that ends before it starts.
    StatisticsFilter filter() const;
};

// The goods type of its name (goodsTypeName).
std::optional<GoodsType> goodsTypeFromName(const QString& name);
// As the readers decide it: serial codes first, then the dated flag, then specifications.
GoodsType detailType(const ProductDetail& detail);

// Everything on standard input, read once. main reads it before a write takes
// the lock, so a slow pipe never keeps the application waiting.
const std::string& standardInput();

std::string utf8(const QString& text);
Json optionalNumber(std::optional<double> value);
void printJson(const Json& json);

} // namespace Cli
