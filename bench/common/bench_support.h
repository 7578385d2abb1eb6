#pragma once

// What the benchmark programs share: a thin statement over the SQLite C API
// for the baselines, the change-marker write the repository also does, and
// the pairing of <operation> with <operation>_sql in the final ratio table.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace BenchSupport {

class Stmt {
public:
    Stmt(sqlite3* db, const std::string& sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error("prepare failed: " + std::string(sqlite3_errmsg(db)) + " in " + sql);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& reset()
    {
        sqlite3_reset(m_stmt);
        return *this;
    }
    // The text must outlive the next step: callers bind buffers they own.
    Stmt& text(int index, std::string_view value)
    {
        sqlite3_bind_text(m_stmt, index, value.data(), int(value.size()), SQLITE_STATIC);
        return *this;
    }
    Stmt& integer(int index, sqlite3_int64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Stmt& null(int index)
    {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw std::runtime_error("step failed: " + std::string(sqlite3_errmsg(m_db)));
    }
    void run()
    {
        while (step()) {
        }
        sqlite3_reset(m_stmt);
    }
    std::string_view col(int index) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(m_stmt, index))) : std::string_view();
    }
    bool isNull(int index) const { return sqlite3_column_type(m_stmt, index) == SQLITE_NULL; }
    double real(int index) const { return sqlite3_column_double(m_stmt, index); }
    sqlite3_int64 int64(int index) const { return sqlite3_column_int64(m_stmt, index); }
    int columns() const { return sqlite3_column_count(m_stmt); }
    int index(std::string_view name) const
    {
        for (int i = 0; i < columns(); ++i) {
            if (name == sqlite3_column_name(m_stmt, i))
                return i;
        }
        return -1;
    }
    // Reads every column's text, as a reader of "select *" has to.
    std::size_t touchAll() const
    {
        std::size_t bytes = 0;
        for (int i = 0; i < columns(); ++i)
            bytes += col(i).size();
        return bytes;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void exec(sqlite3* db, const char* sql);

// A whole text as a number, 0 otherwise.
double parseNumber(std::string_view text);

// The change marker as the application writes it: a new file with the local
// time, synced, then renamed over the old one.
void writeMarker(const std::string& directory);

struct Timing {
    double real = 0; // seconds
    double cpu = 0;
    bool median = false;
};

// Shows the runs through the chosen reporter and keeps each benchmark's median.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    explicit CollectingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner) : m_inner(std::move(inner)) {}

    bool ReportContext(const Context& context) override { return m_inner->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double scale = benchmark::GetTimeUnitMultiplier(run.time_unit);
            Timing& timing = m_timings[run.run_name.function_name];
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    timing = {run.GetAdjustedRealTime() / scale, run.GetAdjustedCPUTime() / scale, true};
            } else if (!timing.median) {
                // Without repetitions the last run stands in for the median.
                timing = {run.GetAdjustedRealTime() / scale, run.GetAdjustedCPUTime() / scale, false};
            }
        }
        m_inner->ReportRuns(runs);
    }
    void Finalize() override { m_inner->Finalize(); }

    const std::map<std::string, Timing>& timings() const { return m_timings; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
    std::map<std::string, Timing> m_timings;
};

// Five repetitions unless --benchmark_repetitions says otherwise.
extern bool g_defaultRepetitions;

// Registers <name> (the repository) and <name>_sql (its baseline).
void registerPair(const std::string& name, const std::function<void(benchmark::State&)>& repo,
                  const std::function<void(benchmark::State&)>& sql, benchmark::TimeUnit unit);

// Runs the registered benchmarks through the console or JSON reporter, then
// prints repository / baseline medians for `operations` (to stderr with JSON,
// so the JSON stays parseable).
void runAndPrintRatios(const std::string& format, const std::vector<std::string>& operations);

} // namespace BenchSupport
