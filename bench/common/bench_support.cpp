/*
 * Helps benchmarks compare a repository operation with the same work in plain SQL, and offers
 * small helpers for SQL, numbers and a marker file. registerPair registers the two sides as "name"
 * and "name_sql"; runAndPrintRatios then runs what is registered and finds the pairs again by
 * those names, so it must come afterwards and be given the same names. Failures in exec and
 * writeMarker are thrown as std::runtime_error, while parseNumber answers 0.
 */
#include "common/bench_support.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace BenchSupport {

// Read when a pair is registered, so a later change does not affect pairs already there. When
// false, the library's own repetition setting applies.
bool g_defaultRepetitions = true;

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before sqlite3_free, because the throw below still needs the text. SQLite may
        // leave the pointer null.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(std::string("exec failed: ") + message + " in " + sql);
    }
}

double parseNumber(std::string_view text)
{
    // from_chars: independent of LC_NUMERIC, like the application's reader.
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12.5" gives 12.5, but "12.5x", " 3" and an empty text give
    // 0, as does a value out of range.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

void writeMarker(const std::string& directory)
{
    const std::string target = directory + "/FMDB.dirty";
    const std::string temporary = target + ".bench";
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    // Nanoseconds are cut to microseconds: 1234567 becomes ".001234".
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06ld", local.tm_year + 1900,
                                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                     now.tv_nsec / 1000);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write marker");
    // A short write counts as a failure too.
    if (::write(fd, text, std::size_t(length)) != length) {
        ::close(fd);
        throw std::runtime_error("cannot write marker");
    }
    ::fdatasync(fd);
    ::close(fd);
    // The text is synced before the rename, and both names lie in one directory, so a reader of
    // the target finds the old marker or the complete new one, not a partial text.
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        throw std::runtime_error("cannot rename marker");
}

namespace {

std::string formatTime(double seconds)
{
    char buffer[32];
    if (seconds >= 1e-3)
        std::snprintf(buffer, sizeof buffer, "%9.2f ms", seconds * 1e3);
    else
        std::snprintf(buffer, sizeof buffer, "%9.1f us", seconds * 1e6);
    return buffer;
}

} // namespace

static void printRatios(std::FILE* out, const std::vector<std::string>& operations,
                 const std::map<std::string, Timing>& timings)
{
    std::fprintf(out, "\nrepository / SQL baseline (medians; * marks a ratio above 1.25)\n");
    std::fprintf(out, "%-28s %12s / %12s = %6s   %12s / %12s = %6s\n", "operation", "repo real", "sql real", "ratio",
                 "repo cpu", "sql cpu", "ratio");
    for (const std::string& operation : operations) {
        const auto repo = timings.find(operation);
        const auto sql = timings.find(operation + "_sql");
        // One side may not have run, for example when a filter excluded it; such an operation gets
        // no row.
        if (repo == timings.end() || sql == timings.end())
            continue;
        // 2.6 ms against 2.0 ms gives 1.30 and a star; exactly 1.25 gets none.
        const double realRatio = repo->second.real / sql->second.real;
        const double cpuRatio = repo->second.cpu / sql->second.cpu;
        std::fprintf(out, "%-28s %12s / %12s = %5.2f%s   %12s / %12s = %5.2f%s\n", operation.c_str(),
                     formatTime(repo->second.real).c_str(), formatTime(sql->second.real).c_str(), realRatio,
                     realRatio > 1.25 ? "*" : " ", formatTime(repo->second.cpu).c_str(),
                     formatTime(sql->second.cpu).c_str(), cpuRatio, cpuRatio > 1.25 ? "*" : " ");
    }
}

void registerPair(const std::string& name, const std::function<void(benchmark::State&)>& repo,
                  const std::function<void(benchmark::State&)>& sql, benchmark::TimeUnit unit)
{
    for (const auto& [suffix, function] : {std::pair{std::string(), repo}, std::pair{std::string("_sql"), sql}}) {
        auto* benchmark = benchmark::RegisterBenchmark((name + suffix).c_str(), function);
        benchmark->Unit(unit)->UseRealTime()->ReportAggregatesOnly(true);
        // The ratios use medians, which the library computes only from repeated runs.
        if (g_defaultRepetitions)
            benchmark->Repetitions(5);
    }
}

void runAndPrintRatios(const std::string& format, const std::vector<std::string>& operations)
{
    std::unique_ptr<benchmark::BenchmarkReporter> inner;
    if (format == "json")
        inner = std::make_unique<benchmark::JSONReporter>();
    else
        inner = std::make_unique<benchmark::ConsoleReporter>(
            isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular);
    CollectingReporter reporter(std::move(inner));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // With JSON the table goes to stderr, so that stdout stays parseable.
    printRatios(format == "json" ? stderr : stdout, operations, reporter.timings());
}

} // namespace BenchSupport
