// stockmere-bench-records: record pages, earnings pages, the summary and the
// best sellers over a fixture with archive files, each paired with a baseline
// that runs the same SQL statements straight through the SQLite C API.
//
// The baseline prepares the main database's statements once and binds plain
// UTF-8; archives are opened read-only on every call on both sides, as the
// repository does. A ratio above 1 is what the repository adds to the SQL.

#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/extension_records.h"
#include "features/warehouse/models/statistics_records.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include "common/bench_support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

using namespace BenchSupport;

constexpr int kWarehouse = 1;
// The names are spliced into the baseline's SQL text, since SQLite can bind values but not table
// names.
const std::string kStorage = tableName(TableFamily::storage, kWarehouse);
const std::string kStockIn = tableName(TableFamily::statisticsStorage, kWarehouse);
const std::string kStockOut = tableName(TableFamily::exwarehouse, kWarehouse);
const std::string kFresh = tableName(TableFamily::freshGoodsStorageList, kWarehouse);
const std::string kSerial = tableName(TableFamily::snGoodsInfo, kWarehouse);
const std::string kUserInfo = tableName(TableFamily::userInfo, kWarehouse);

// The most common kind of the fixture: its name is in about a tenth of the records.
const char* const kKeyword = "饮料";
// The summary's month must hold records: the fixture's history ends on 2026-12-01.
const QDateTime kNow(QDate(2026, 11, 20), QTime(10, 0));
// Rows to skip for a deep page. How many of them lie in the main file and how many in archives
// depends on the fixture; PageWalk subtracts each file's share in turn.
constexpr int kDeepOffset = 250'000;
constexpr int kNearExpiryDays = 30;

// Formats a number as the decimal text the baseline stores: fixed(299, 0) gives "299" and
// fixed(2.5, 2) gives "2.50".
std::string fixed(double value, int decimals)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}


// ---------------------------------------------------------------- environment

struct TransferGoods {
    // Each text is held twice, as UTF-8 for the baseline's binds and as QString for the
    // repository's calls, so neither side converts inside the timing.
    std::string kind, name;
    QString qKind, qName;
};

// One set of data for both sides. The raw handle is borrowed from the connection that database
// owns, so it must not be closed here and is valid only while database lives.
struct Environment {
    QTemporaryDir workDir;
    std::unique_ptr<LocalDatabase> database;
    std::unique_ptr<WarehouseRepository> repository;
    std::unique_ptr<ExtensionRepository> extension;
    sqlite3* db = nullptr;
    std::vector<std::string> archives; // newest first, as the repository walks them
    std::string supportDir;
    std::vector<TransferGoods> transfers; // ordinary goods with plenty in stock
    // Stock taking lists: one counts every goods one up, the other back down,
    // so consecutive runs each book 500 differences.
    QList<StockTakingItem> countUp, countDown;
};

Environment* env = nullptr;

// As Db::tableExists: from the connection's parsed schema (the fixture's files are sound).
bool tableExists(sqlite3* db, const std::string& table)
{
    // With a null column name SQLite only reports whether the table exists; the null output
    // pointers say that no column details are wanted.
    return sqlite3_table_column_metadata(db, "main", table.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

// A where clause in the baseline's terms: the same text and values as the filter's.
struct Where {
    // The parameters are in the order of the question marks in sql, and bind relies on that.
    std::string sql;
    std::vector<std::string> parameters;
};

// Converts the clause to UTF-8 once, ahead of the timed loop. The baseline thus pays for binding
// the values but not for building the clause.
Where whereOf(const StatisticsFilter& filter)
{
    const StatisticsFilter::Where where = filter.buildSqlWhere(true);
    Where out{where.sql.toStdString(), {}};
    for (const QString& parameter : where.parameters)
        out.parameters.push_back(parameter.toStdString());
    return out;
}

// The page walk of RecordPages::walk: the main database (in one read
// transaction past its first row), then the archives newest first. A file is
// counted only when the page starts beyond its first row: along the index for
// a time range; for a filter that tests each row, an archive by a scan, the
// main file by reading the ids in page order. An archive's count is kept while
// its size and time stay.
class PageWalk {
public:
    // Only the converted clause and the flag are kept, so a later change to the filter would not
    // reach this walk.
    explicit PageWalk(const StatisticsFilter& filter)
        : m_where(whereOf(filter)), m_testsEachRow(filter.buildSqlWhere(true).testsEachRow)
    {
    }

    // Returns the bytes it touched, for the caller to keep alive. The files share skip and
    // remaining: with offset 250,000, limit 100 and 200,000 matching rows in the main file, skip
    // drops to 50,000, and an archive of 120,000 rows then supplies the page from its row 50,000
    // on.
    std::size_t run(int offset, int limit, bool earnings)
    {
        sqlite3* db = env->db;
        // Prepared on the first run and reused by later ones, so the main file's statements are
        // bound to the connection that env->db held then.
        if (!m_main)
            m_main = std::make_unique<Statements>(db, *this);
        long long skip = offset;
        long long remaining = limit;
        std::size_t bytes = 0;
        // Past the first row a count and a page are separate statements, and a commit between them
        // could shift the rows. Without an offset a single select reads the file and needs no such
        // frame.
        const bool snapshot = skip > 0;
        if (snapshot)
            exec(db, "SAVEPOINT bench_walk");
        if (tableExists(db, kStockOut))
            bytes += readFrom(db, *m_main, nullptr, skip, remaining, earnings);
        // ROLLBACK TO leaves the savepoint itself open, so the RELEASE is needed to end the
        // transaction. Only reads ran inside, so nothing is lost.
        if (snapshot) {
            exec(db, "ROLLBACK TO bench_walk");
            exec(db, "RELEASE bench_walk");
        }
        for (const std::string& path : env->archives) {
            // A page already filled opens no further archive.
            if (remaining < 1)
                break;
            // The repository looks at each archive's size and time before it reads it.
            struct stat info {};
            ::stat(path.c_str(), &info);
            sqlite3* archive = nullptr;
            // SQLite usually hands back a handle even when opening fails, hence the close. The
            // archive's rows then count neither towards the offset nor towards the page.
            if (sqlite3_open_v2(path.c_str(), &archive, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                sqlite3_close(archive);
                continue;
            }
            // The timeout belongs to a connection, so each newly opened archive has to be given it
            // again.
            sqlite3_busy_timeout(archive, LocalDatabase::kBusyTimeoutMs);
            {
                // The first query makes the new connection read the file's schema. The block ends
                // the statement before the close below, which SQLite refuses while statements are
                // open.
                Stmt check(archive, "select count(*) from sqlite_master");
                check.step();
            }
            if (tableExists(archive, kStockOut)) {
                // Prepared anew for each opening, since a statement belongs to its connection, and
                // gone at the end of this block, before the connection is closed. Looking up the
                // path creates an empty count the first time.
                Statements statements(archive, *this);
                bytes += readFrom(archive, statements, &m_archiveCounts[path], skip, remaining, earnings);
            }
            sqlite3_close(archive);
        }
        return bytes;
    }

private:
    // Four selects with the same condition and order. A call to readFrom uses at most one of
    // first, deep and ids, with count before it where the file's size has to be known.
    struct Statements {
        Statements(sqlite3* db, const PageWalk& walk)
            : first(db, "select * from " + kStockOut + walk.m_where.sql + kOrder + " limit ?"),
              count(db, "select count(*) from " + kStockOut + walk.m_where.sql),
              deep(db, "select * from " + kStockOut + walk.m_where.sql + kOrder + " limit ? offset ?"),
              ids(db, "select rowid from " + kStockOut + walk.m_where.sql + kOrder)
        {
        }
        Stmt first, count, deep, ids;
    };
    // The id decides between rows of equal time, so a page's edges fall in the same place
    // whichever of the statements reads it.
    static constexpr const char* kOrder = " order by BG_goodsStorageTime desc, BG_bg_id desc";

    // Returns the next free position, where the caller puts the limit: after two parameters that
    // is 3, as SQLite counts from 1.
    int bind(Stmt& statement) const
    {
        int index = 1;
        for (const std::string& parameter : m_where.parameters)
            statement.text(index++, parameter);
        return index;
    }

    // Reads one file's part of the page. If the page starts beyond the file, skip is lowered by
    // the file's rows and nothing is read; otherwise remaining is lowered by the rows read and
    // skip becomes 0. kept is null for the main file, whose count is not carried over to the next
    // run.
    std::size_t readFrom(sqlite3* db, Statements& st, std::optional<long long>* kept, long long& skip,
                         long long& remaining, bool earnings) const
    {
        // With a count from an earlier run, an archive that lies wholly before the page costs no
        // query at all.
        std::optional<long long> rows = kept ? *kept : std::nullopt;
        if (rows && skip >= *rows) {
            skip -= *rows;
            return 0;
        }
        // The main file is left out when the filter tests each row: the id walk further down finds
        // both the page and the number of rows passed over, so a count would test the rows twice.
        if (skip > 0 && !rows && (!m_testsEachRow || kept)) {
            st.count.reset();
            bind(st.count);
            rows = st.count.step() ? st.count.int64(0) : 0;
            st.count.reset();
            if (kept)
                *kept = rows;
            // With 250,000 to skip and 200,000 rows here, 50,000 are left for the next file. When
            // both are equal, skip becomes 0 and the next file starts at its first row.
            if (skip >= *rows) {
                skip -= *rows;
                return 0;
            }
        }
        Stmt* page = nullptr;
        std::unique_ptr<Stmt> byId;
        if (skip == 0) {
            page = &st.first;
            page->reset();
            page->integer(bind(*page), remaining);
        } else if (!m_testsEachRow) {
            // The limit is bound before the offset, in the order of the question marks in the deep
            // statement.
            page = &st.deep;
            page->reset();
            const int index = bind(*page);
            page->integer(index, remaining).integer(index + 1, skip);
        } else {
            // Steps through the ids alone in page order, passes over the first skip of them and
            // collects one page. Full rows are fetched only for those ids, not for every row
            // passed over.
            st.ids.reset();
            bind(st.ids);
            std::vector<long long> onPage;
            long long seen = 0;
            // The size is tested first, so a full page ends the walk without stepping to one more
            // match.
            while ((long long)onPage.size() < remaining && st.ids.step()) {
                if (seen++ >= skip)
                    onPage.push_back(st.ids.int64(0));
            }
            st.ids.reset();
            // The walk ran out of matches before the page began, so seen is the file's whole
            // number of matches and is what the next file no longer has to skip.
            if (onPage.empty()) {
                skip -= seen;
                return 0;
            }
            // One mark for each id, so three ids give "?,?,?". The number varies with the page,
            // which is why this statement is prepared on the spot.
            std::string marks = "?";
            for (std::size_t i = 1; i < onPage.size(); ++i)
                marks += ",?";
            // The order is repeated because "in" returns rows in no promised order, whatever the
            // order of the ids bound.
            byId = std::make_unique<Stmt>(db, "select * from " + kStockOut + " where rowid in (" + marks + ")" + kOrder);
            for (std::size_t i = 0; i < onPage.size(); ++i)
                byId->integer(int(i) + 1, onPage[i]);
            page = byId.get();
        }
        std::size_t bytes = 0;
        long long read = 0;
        if (earnings) {
            // The earnings page reads eight columns and works out one figure per row.
            const int kind = page->index("BG_goodsKind"), name = page->index("BG_goodsName"),
                      quantity = page->index("BG_goodsCount"), amount = page->index("BG_goodsPrice"),
                      oldPurchase = page->index("BG_goodsOldPurchasePrice"), time = page->index("BG_goodsStorageTime"),
                      customer = page->index("BG_customerName");
            double total = 0;
            while (page->step()) {
                ++read;
                bytes += page->col(kind).size() + page->col(name).size() + page->col(time).size() + page->col(customer).size();
                // The figure is the amount less unit cost times quantity: an amount of 50 for 10
                // pieces bought at 3 gives 20.
                total += parseNumber(page->col(amount)) - parseNumber(page->col(oldPurchase)) * parseNumber(page->col(quantity));
            }
            benchmark::DoNotOptimize(total);
        } else {
            while (page->step()) {
                ++read;
                bytes += page->touchAll();
            }
        }
        // A stepped statement holds its read open until it is reset, and here it would otherwise
        // last into the next run.
        page->reset();
        // A short page shows where an archive ends, which saves a later count: 40 rows read where
        // 100 were wanted means the archive holds 40. An archive with rows to skip already had its
        // count, so skip is 0 here.
        if (kept && !rows && read < remaining)
            *kept = skip + read;
        remaining -= read;
        // Once a file has supplied rows, the following files are read from their first row.
        skip = 0;
        return bytes;
    }

    Where m_where;
    bool m_testsEachRow = false;
    std::unique_ptr<Statements> m_main;
    // Archives are copies no one writes while the benchmark runs, so the counts
    // are kept by path alone, for the whole run as the repository's connection
    // keeps them: the walk of one filter is made once.
    std::map<std::string, std::optional<long long>> m_archiveCounts;
};

// Keeps one walk for each filter, so prepared statements and archive counts survive between
// repetitions. The key is the filter's address: a filter passed here must live until the end of
// the run and keep its values.
PageWalk& pageWalk(const StatisticsFilter& filter)
{
    static std::map<const StatisticsFilter*, std::unique_ptr<PageWalk>> walks;
    std::unique_ptr<PageWalk>& walk = walks[&filter];
    if (!walk)
        walk = std::make_unique<PageWalk>(filter);
    return *walk;
}

StatisticsFilter keywordFilter()
{
    StatisticsFilter filter;
    filter.keyword = QString::fromUtf8(kKeyword);
    return filter;
}

StatisticsFilter datesFilter(QDate start, QDate end)
{
    StatisticsFilter filter;
    filter.startDate = start;
    filter.endDate = end;
    return filter;
}

// Both ranges end on the same day, so the year holds the month's records and those of the ten
// months before.
const StatisticsFilter kMonth = datesFilter(QDate(2026, 11, 1), QDate(2026, 11, 30));
const StatisticsFilter kYear = datesFilter(QDate(2026, 1, 1), QDate(2026, 11, 30));

// ---------------------------------------------------------------- pages

void stockOutRepo(benchmark::State& state, const StatisticsFilter& filter, int offset)
{
    for (auto _ : state) {
        const QList<WarehouseRecord> records = env->repository->fetchStockOut(filter, kWarehouse, offset);
        benchmark::DoNotOptimize(records.size());
    }
}

// Takes its limit from the repository's own page size, so both sides read pages of equal length.
void stockOutSql(benchmark::State& state, const StatisticsFilter& filter, int offset)
{
    PageWalk& walk = pageWalk(filter);
    for (auto _ : state)
        benchmark::DoNotOptimize(walk.run(offset, WarehouseRepository::kPageSize, false));
}

void earningsRepo(benchmark::State& state, const StatisticsFilter& filter)
{
    for (auto _ : state) {
        const EarningsData data = env->extension->fetchEarnings(filter, 0, kWarehouse);
        benchmark::DoNotOptimize(data.items.size());
    }
}

// Starts at the newest row and reads up to 100. That limit has to agree with the page
// fetchEarnings returns, or the ratio compares different amounts of work.
void earningsSql(benchmark::State& state, const StatisticsFilter& filter)
{
    PageWalk& walk = pageWalk(filter);
    for (auto _ : state)
        benchmark::DoNotOptimize(walk.run(0, 100, true));
}

// ---------------------------------------------------------------- summary and best sellers

std::string realOf(const std::string& column)
{
    // Reads a number stored as text: ' 12.5 ' gives 12.5, while null, blank or non-numeric text
    // gives 0.
    return "coalesce(cast(trim(" + column + ") as real), 0.0)";
}

void summaryRepo(benchmark::State& state)
{
    for (auto _ : state) {
        const WarehouseSummary summary = env->repository->fetchSummary(kNearExpiryDays, kWarehouse);
        benchmark::DoNotOptimize(summary.stockQuantity);
    }
}

bool hasColumn(sqlite3* db, const std::string& table, std::string_view column)
{
    Stmt query(db, "PRAGMA table_info(" + table + ")");
    const int name = query.index("name");
    while (query.step()) {
        if (query.col(name) == column)
            return true;
    }
    return false;
}

// Runs the summary's queries one after another. The statements are static, so they are prepared at
// the first call, ahead of the timed loop. The figures are added into one total only to keep the
// work from being optimised away; the sum itself means nothing.
void summarySql(benchmark::State& state)
{
    sqlite3* db = env->db;
    // Creation times are text beginning with year and month, so the pattern "2026-11%" selects the
    // month.
    const std::string month = kNow.toString(QStringLiteral("yyyy-MM")).toStdString() + "%";
    static Stmt serialPrices(db, "select BG_snCode, BG_purchasePrice from " + kSerial
                                     + " where coalesce(nullif(trim(BG_snCode), ''), '') != ''");
    static Stmt kinds(db, "select BG_goodsKindStr from " + kUserInfo + " where BG_userInfoKey = '1005' limit 1");
    static Stmt goods(db, "select BG_goodsKind, BG_goodsCount, BG_goodsSinglePrice, BG_goodsQRCode, "
                          "BG_averageCostPrice, BG_purchasePrice from " + kStorage);
    static Stmt inSums(db, "select sum(" + realOf("BG_goodsCount") + "), sum(coalesce(cast(BG_goodsPrice as real), 0.0)) from "
                               + kStockIn + " where BG_bg_createTime like ?");
    const std::string quantity = realOf("e.BG_goodsCount");
    const std::string amount = realOf("e.BG_goodsPrice");
    // Cost for a record that carries none itself. The goods' first row by sort number gives its
    // single price or, if that is blank, its purchase price; without such a row the newest serial
    // entry with that code is asked. A row with both prices blank gives 0 and ends the search
    // there.
    const std::string fallbackCost =
        "coalesce((select case when trim(s.BG_goodsSinglePrice) <> '' then cast(s.BG_goodsSinglePrice as real) "
        "when trim(s.BG_purchasePrice) <> '' then cast(s.BG_purchasePrice as real) else 0 end from "
        + kStorage + " s where s.BG_goodsKind = e.BG_goodsKind and s.BG_goodsName = e.BG_goodsName order by "
        + realOf("s.BG_sortNum") + " asc limit 1), (select cast(sn.BG_purchasePrice as real) from " + kSerial
        + " sn where sn.BG_snCode = e.BG_goodsQRCode and trim(sn.BG_purchasePrice) <> '' "
          "order by sn.BG_bg_id desc limit 1), 0)";
    // The third sum is the profit. Transfers, stock taking losses and records without a quantity
    // add 0. Otherwise the cost is the first found of the old unit price times quantity, the
    // stored total, and the fallback price times quantity: 50 for 10 pieces at 3 adds 20.
    static Stmt outSums(
        db, "select sum(" + realOf("e.BG_goodsCount") + "), sum(coalesce(cast(e.BG_goodsPrice as real), 0.0)), "
            "sum(case when e.BG_isAllot = 'yes' or e.BG_goodsMark like '%盘出%' or "
                + quantity + " = 0 then 0 when trim(e.BG_goodsOldPurchasePrice) <> '' then "
                + amount + " - cast(trim(e.BG_goodsOldPurchasePrice) as real) * " + quantity + " when "
                + realOf("e.BG_totalPurchasePrice") + " > 0 then " + amount + " - " + realOf("e.BG_totalPurchasePrice")
                + " else " + amount + " - " + fallbackCost + " * " + quantity + " end) from " + kStockOut
                + " e where e.BG_bg_createTime like ?");
    static Stmt batches(db, "select BG_expirationTime from " + kFresh
                                + " where trim(BG_expirationTime) <> ''");
    for (auto _ : state) {
        double total = 0;
        // The same existence and column checks as the repository.
        const bool hasStorage = tableExists(db, kStorage);
        tableExists(db, kSerial);
        if (hasStorage) {
            std::unordered_set<std::string> serialCodes;
            if (tableExists(db, kSerial)) {
                while (serialPrices.step())
                    serialCodes.emplace(serialPrices.col(0));
                serialPrices.reset();
            }
            std::unordered_set<std::string> kindSet;
            if (tableExists(db, kUserInfo)) {
                if (kinds.step()) {
                    std::string_view list = kinds.col(0);
                    // Cuts the list at its commas: "a,b" gives a, then b, after which no comma is
                    // left and the rest becomes empty. A trailing comma adds no empty kind.
                    while (!list.empty()) {
                        const std::size_t comma = list.find(',');
                        kindSet.emplace(list.substr(0, comma));
                        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
                    }
                }
                kinds.reset();
            }
            while (goods.step()) {
                const double count = parseNumber(goods.col(1));
                // Written as a negated comparison so that a count that is not a number is passed
                // over too, along with zero and negative stock.
                if (!(count > 0) || !kindSet.count(std::string(goods.col(0))))
                    continue;
                const std::string_view average = goods.col(4);
                // The average cost is preferred and the purchase price used only where it is
                // blank: 4 pieces with no average, bought at 2.5, add 10.
                total += count * parseNumber(average.empty() ? goods.col(5) : average);
            }
            goods.reset();
        }
        tableExists(db, kStockIn);
        hasColumn(db, kStockIn, "BG_goodsPrice");
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // comes first.
        inSums.reset().text(1, month);
        if (inSums.step())
            total += inSums.real(0) + inSums.real(1);
        inSums.reset();
        tableExists(db, kStockOut);
        hasColumn(db, kStockOut, "BG_totalPurchasePrice");
        hasColumn(db, kStockOut, "BG_goodsPrice");
        outSums.reset().text(1, month);
        if (outSums.step())
            total += outSums.real(0) + outSums.real(1) + outSums.real(2);
        outSums.reset();
        if (tableExists(db, kFresh)) {
            while (batches.step())
                total += double(batches.col(0).size());
            batches.reset();
        }
        benchmark::DoNotOptimize(total);
    }
}

void topSellingRepo(benchmark::State& state)
{
    for (auto _ : state) {
        const QList<TopSellingProduct> products = env->repository->fetchTopSellingProducts();
        benchmark::DoNotOptimize(products.size());
    }
}

void topSellingSql(benchmark::State& state)
{
    sqlite3* db = env->db;
    // The inner select limits the ranking to the 1000 newest records, so older sales do not count
    // however large they were. Goods are told apart by kind and name together, and those whose
    // amounts sum to 0 or less are left out.
    static Stmt query(db, "select BG_goodsName, sum(" + realOf("BG_goodsPrice") + ") as total from (select "
                          "BG_goodsKind, BG_goodsName, BG_goodsPrice from " + kStockOut
                              + " order by BG_goodsStorageTime desc, BG_bg_id desc limit 1000) group by BG_goodsKind, "
                                "BG_goodsName having total > 0 order by total desc limit 10");
    for (auto _ : state) {
        tableExists(db, kStockOut);
        std::size_t bytes = 0;
        while (query.step())
            bytes += query.col(0).size();
        query.reset();
        benchmark::DoNotOptimize(bytes);
    }
}

// ---------------------------------------------------------------- writes

constexpr int kTargetWarehouse = 2;
const std::string kTarget = tableName(TableFamily::storage, kTargetWarehouse);
const std::string kTakingLog = tableName(TableFamily::stockTakingList, kWarehouse);

// Chooses the goods for the write benchmarks and runs before any of them. It needs the extension
// repository and the raw handle to be set, and it already writes to the copy through the first
// transfers.
void loadWrites(Environment& e)
{
    {
        // Fifty goods with at least 300 pieces last for nearly 15,000 transfers of one piece. The
        // block closes the select before the transfers below start writing.
        Stmt query(e.db, "select BG_goodsKind, BG_goodsName from " + kStorage
                             + " where trim(coalesce(BG_goodsSinglePrice, '')) = '' and coalesce(BG_isFreshGoodsModel, '') "
                               "not in ('yes', '1') and coalesce(BG_goodsParamsArr, '') in ('', '[]') and "
                               "cast(BG_goodsCount as real) >= 300 order by BG_bg_id limit 50");
        while (query.step()) {
            // The column's text is valid only until the next step, so it is copied into strings
            // here.
            TransferGoods g{std::string(query.col(0)), std::string(query.col(1)), {}, {}};
            g.qKind = QString::fromStdString(g.kind);
            g.qName = QString::fromStdString(g.name);
            e.transfers.push_back(std::move(g));
        }
    }
    // A first transfer of each outside the timing: both sides then update an existing target row.
    for (const TransferGoods& g : e.transfers)
        e.extension->transferStock(g.qKind, g.qName, 1, kWarehouse, kTargetWarehouse);

    // Stock taking books ordinary goods only: specification, dated and serial goods are refused.
    std::set<std::pair<std::string, std::string>> ordinary;
    {
        // The same conditions without the stock limit, since a count by one piece needs no large
        // stock.
        Stmt query(e.db, "select BG_goodsKind, BG_goodsName from " + kStorage
                             + " where trim(coalesce(BG_goodsSinglePrice, '')) = '' and coalesce(BG_isFreshGoodsModel, '') "
                               "not in ('yes', '1') and coalesce(BG_goodsParamsArr, '') in ('', '[]')");
        while (query.step())
            ordinary.emplace(std::string(query.col(0)), std::string(query.col(1)));
    }
    const StockTakingData data = e.extension->fetchStockTakingItems();
    for (const StockTakingItem& item : data.items) {
        if (e.countUp.size() >= 500)
            break;
        // Weighed goods and fractional counts are left out, so every difference is exactly one
        // whole piece.
        if (item.isWeighed || item.count != std::round(item.count)
            || !ordinary.count({item.goodsKind.toStdString(), item.goodsName.toStdString()}))
            continue;
        // For a book count of 7, up goes from 7 to 8 and down from 8 to 7. Each list therefore
        // expects the stock the other one leaves behind.
        StockTakingItem up = item;
        up.countedQuantity = item.count + 1;
        StockTakingItem down = item;
        down.count = item.count + 1;
        down.countedQuantity = item.count;
        e.countUp.append(up);
        e.countDown.append(down);
    }
}

// Moves one piece per iteration and takes the goods in turn, so the stock falls evenly over the
// whole list.
void transferRepo(benchmark::State& state)
{
    if (env->transfers.empty()) {
        state.SkipWithError("the fixture has no ordinary goods with 300 in stock");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const TransferGoods& g = env->transfers[i++ % env->transfers.size()];
        const std::optional<QString> error = env->extension->transferStock(g.qKind, g.qName, 1, kWarehouse, kTargetWarehouse);
        if (error) {
            state.SkipWithError(error->toStdString().c_str());
            break;
        }
    }
}

// Uses the same fixed clock as the repositories, so both sides write times of equal form:
// "2026-11-20 10:00:00.000".
std::string baselineRecordTime()
{
    return kNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

// Does a transfer by hand: read the source row, then lower it and raise the target within one
// savepoint. It needs the target row to exist already, which the first transfers in loadWrites see
// to, so there is no insert.
void transferSql(benchmark::State& state)
{
    if (env->transfers.empty()) {
        state.SkipWithError("the fixture has no ordinary goods with 300 in stock");
        return;
    }
    sqlite3* db = env->db;
    static Stmt source(db, "select * from " + kStorage + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1");
    static Stmt updateSource(db, "update " + kStorage + " set BG_goodsCount = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
    static Stmt lookup(db, "select BG_bg_id, BG_goodsCount from " + kTarget
                               + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1");
    static Stmt updateTarget(db, "update " + kTarget + " set BG_goodsCount = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
    const std::string time = baselineRecordTime();
    // Positions are looked up by name because the select takes all columns, and only once, before
    // the timing.
    const int id = source.index("BG_bg_id"), count = source.index("BG_goodsCount"),
              single = source.index("BG_goodsSinglePrice"), fresh = source.index("BG_isFreshGoodsModel");
    std::size_t i = 0;
    for (auto _ : state) {
        const TransferGoods& g = env->transfers[i++ % env->transfers.size()];
        tableExists(db, kStorage);
        tableExists(db, kTarget);
        source.reset().text(1, g.kind).text(2, g.name);
        if (!source.step()) {
            state.SkipWithError("goods gone");
            break;
        }
        std::size_t bytes = source.touchAll() + source.col(single).size() + source.col(fresh).size();
        const sqlite3_int64 rowId = source.int64(id);
        const double stock = parseNumber(source.col(count));
        // The id and the stock have been copied out, so the read can end before the writing
        // starts.
        source.reset();
        // Outside a transaction a savepoint opens one, so both updates are committed together by
        // the RELEASE below rather than one by one.
        exec(db, "SAVEPOINT bench");
        // Counts are stored as whole-number text: a stock of 300 becomes "299" here, and a target
        // of 1 becomes "2" further down.
        const std::string left = fixed(stock - 1, 0);
        updateSource.reset().text(1, left).text(2, time).integer(3, rowId);
        updateSource.step();
        lookup.reset().text(1, g.kind).text(2, g.name);
        if (lookup.step()) {
            const sqlite3_int64 targetId = lookup.int64(0);
            const std::string moved = fixed(parseNumber(lookup.col(1)) + 1, 0);
            lookup.reset();
            updateTarget.reset().text(1, moved).text(2, time).integer(3, targetId);
            updateTarget.step();
        }
        lookup.reset();
        exec(db, "RELEASE bench");
        writeMarker(env->supportDir);
        benchmark::DoNotOptimize(bytes);
    }
}

// Even runs count up and odd runs count down, so the stock returns to its start after every second
// run. Each call begins with the upward list and so needs the book at its original count.
void stockTakingRepo(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        const StockTakingSubmitResult result = env->extension->submitStockTaking(i++ % 2 ? env->countDown : env->countUp);
        benchmark::DoNotOptimize(result.gains + result.losses);
    }
    // An odd number of runs leaves the book one up: count it back down, untimed.
    if (i % 2)
        env->extension->submitStockTaking(env->countDown);
}

// One item prepared for binding. Prices are kept as text for the columns and as numbers for
// working out the value of a difference.
struct TakingText {
    std::string kind, name, qrCode, weighed, purchase, sale;
    double purchasePrice = 0, salePrice = 0, counted = 0;
    int decimals = 0;
};

std::vector<TakingText> takingTexts(const QList<StockTakingItem>& items)
{
    std::vector<TakingText> out;
    for (const StockTakingItem& item : items) {
        // Weighed goods are written with two decimals and others with none: 1.5 becomes "1.50" and
        // 3 becomes "3".
        const int decimals = item.isWeighed ? 2 : 0;
        out.push_back({item.goodsKind.toStdString(), item.goodsName.toStdString(), item.qrCode.toStdString(),
                       item.isWeighed ? "yes" : "no", fixed(item.purchasePrice, 2), fixed(item.salePrice, 2),
                       item.purchasePrice, item.salePrice, item.countedQuantity, decimals});
    }
    return out;
}

// Books a whole list in one savepoint. Each item's stock is read and compared, the book is set to
// the counted quantity, and the difference goes into the stock-in or stock-out table and into the
// stock taking log.
void stockTakingSql(benchmark::State& state)
{
    sqlite3* db = env->db;
    // Converted at the first call and kept, so env's lists must be filled by then and stay as they
    // are.
    static const std::vector<TakingText> up = takingTexts(env->countUp);
    static const std::vector<TakingText> down = takingTexts(env->countDown);
    static Stmt book(db, "select BG_bg_id, BG_goodsCount from " + kStorage
                             + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1");
    static Stmt update(db, "update " + kStorage + " set BG_goodsCount = ?, BG_goodsStorageTime = ?, BG_bg_updateTime = ? "
                                                  "where BG_bg_id = ?");
    static Stmt gain(db, "insert into " + kStockIn
                             + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                               "BG_goodsPrice, BG_goodsStorageTime, BG_goodsQRCode, BG_goodsMark, BG_recallGoodsId, "
                               "BG_isWeightSalesModel, BG_creditMark, BG_paymentMark, BG_executor) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    static Stmt loss(db, "insert into " + kStockOut
                             + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                               "BG_goodsPrice, BG_goodsOldPurchasePrice, BG_goodsOldSalePrice, BG_goodsStorageTime, "
                               "BG_goodsQRCode, BG_goodsMark, BG_recallGoodsId, BG_isWeightSalesModel, "
                               "BG_creditMark, BG_paymentMark, BG_executor) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    static Stmt log(db, "insert into " + kTakingLog
                            + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                              "BG_goodsPrice, BG_goodsStorageTime, BG_goodsQRCode, BG_goodsMark, "
                              "BG_isWeightSalesModel) values (?,?,?,?,?,?,?,?,?,?)");
    const std::string recordTime = baselineRecordTime();
    const std::string storageTime = kNow.toString(QStringLiteral("yyyy.MM.dd HH:mm")).toStdString();
    // The clock is fixed, so the ids differ within one list through the index added below but
    // repeat from run to run.
    const std::string prefix = "REC" + std::to_string(kNow.toMSecsSinceEpoch());
    // The loss mark contains the text by which the summary's query leaves stock taking losses out
    // of the profit.
    const std::string gainMark = "[盘入]", lossMark = "[盘出]";
    std::size_t i = 0;
    for (auto _ : state) {
        const std::vector<TakingText>& items = i++ % 2 ? down : up;
        tableExists(db, kStockIn);
        tableExists(db, kStockOut);
        tableExists(db, kTakingLog);
        exec(db, "SAVEPOINT bench");
        int index = 0;
        for (const TakingText& item : items) {
            book.reset().text(1, item.kind).text(2, item.name);
            if (!book.step())
                continue;
            const sqlite3_int64 rowId = book.int64(0);
            const double inBook = parseNumber(book.col(1));
            book.reset();
            // Compared with the stock in the table, not with the count noted in the list, so
            // submitting the same list twice books nothing the second time.
            const double difference = std::fabs(item.counted - inBook);
            if (!(difference > 0))
                continue;
            const bool isGain = item.counted > inBook;
            const std::string countedText = fixed(item.counted, item.decimals);
            const std::string differenceText = fixed(difference, item.decimals);
            // A gain is valued at the purchase price and a loss at the sale price: one piece
            // bought at 2.5 and sold at 4 gives "2.50" or "4.00".
            const std::string value = fixed((isGain ? item.purchasePrice : item.salePrice) * difference, 2);
            const std::string recordId = prefix + std::to_string(index);
            // The counted quantity replaces the stock outright; the difference is used only for
            // the records.
            update.reset().text(1, countedText).text(2, storageTime).text(3, recordTime).integer(4, rowId);
            update.step();
            const std::string& mark = isGain ? gainMark : lossMark;
            if (isGain) {
                gain.reset().text(1, recordTime).text(2, recordTime).text(3, item.kind).text(4, item.name);
                gain.text(5, differenceText).text(6, value).text(7, storageTime).text(8, item.qrCode).text(9, mark);
                gain.text(10, recordId).text(11, item.weighed).text(12, "0").text(13, "0").text(14, "管理员");
                gain.step();
            } else {
                // A stock-out record has two more columns than a stock-in record, the old purchase
                // and sale prices, so the positions after the sixth differ between the branches.
                loss.reset().text(1, recordTime).text(2, recordTime).text(3, item.kind).text(4, item.name);
                loss.text(5, differenceText).text(6, value).text(7, item.purchase).text(8, item.sale);
                loss.text(9, storageTime).text(10, item.qrCode).text(11, mark).text(12, recordId);
                loss.text(13, item.weighed).text(14, "0").text(15, "0").text(16, "管理员");
                loss.step();
            }
            log.reset().text(1, recordTime).text(2, recordTime).text(3, item.kind).text(4, item.name);
            log.text(5, differenceText).text(6, value).text(7, storageTime).text(8, item.qrCode).text(9, mark);
            log.text(10, item.weighed);
            log.step();
            // Counts booked items only, so goods without a row or without a difference leave no
            // gap in the record ids.
            ++index;
        }
        exec(db, "RELEASE bench");
        writeMarker(env->supportDir);
        benchmark::DoNotOptimize(index);
    }
    // After an odd number of runs the stock is one up. The repository counts it back down,
    // untimed, so the next call starts from the original count.
    if (i % 2)
        env->extension->submitStockTaking(env->countDown);
}

// ---------------------------------------------------------------- reporting

const std::vector<std::string> kOperations = {
    "fetchStockOut_first",
    "fetchStockOut_deep",
    "fetchStockOut_keyword_first",
    "fetchStockOut_keyword_deep",
    "fetchSummary",
    "fetchEarnings_month",
    "fetchEarnings_year",
    "fetchTopSellingProducts",
    "transferStock",
    "submitStockTaking_500",
};

// The names given here must match those in kOperations, the list main passes on for the ratios.
void registerAll()
{
    // Static because the benchmarks run after this function has returned: the lambdas keep
    // pointers to these filters, and pageWalk uses their addresses as keys.
    static const StatisticsFilter none;
    static const StatisticsFilter keyword = keywordFilter();
    const std::tuple<const char*, const StatisticsFilter*, int> pages[] = {
        {"fetchStockOut_first", &none, 0},
        {"fetchStockOut_deep", &none, kDeepOffset},
        {"fetchStockOut_keyword_first", &keyword, 0},
        {"fetchStockOut_keyword_deep", &keyword, kDeepOffset},
    };
    for (const auto& [name, filter, offset] : pages) {
        // The captures copy the loop's values under the same names, as C++17 does not let a lambda
        // capture a structured binding directly.
        registerPair(
            name, [filter = filter, offset = offset](benchmark::State& s) { stockOutRepo(s, *filter, offset); },
            [filter = filter, offset = offset](benchmark::State& s) { stockOutSql(s, *filter, offset); },
            benchmark::kMillisecond);
    }
    registerPair("fetchSummary", summaryRepo, summarySql, benchmark::kMillisecond);
    registerPair(
        "fetchEarnings_month", [](benchmark::State& s) { earningsRepo(s, kMonth); },
        [](benchmark::State& s) { earningsSql(s, kMonth); }, benchmark::kMillisecond);
    registerPair(
        "fetchEarnings_year", [](benchmark::State& s) { earningsRepo(s, kYear); },
        [](benchmark::State& s) { earningsSql(s, kYear); }, benchmark::kMillisecond);
    registerPair("fetchTopSellingProducts", topSellingRepo, topSellingSql, benchmark::kMillisecond);
    // Writes last: they add records the reads above would otherwise see.
    registerPair("transferStock", transferRepo, transferSql, benchmark::kMillisecond);
    registerPair("submitStockTaking_500", stockTakingRepo, stockTakingSql, benchmark::kMillisecond);
}

void usage()
{
    std::cerr << "usage: stockmere-bench-records --fixture PATH/FMDB.db [--benchmark_... options]\n"
                 "  Copies the fixture and the fmdb_archive_<n>.db files beside it to a temporary\n"
                 "  directory and benchmarks record pages, earnings, the summary and the best\n"
                 "  sellers of warehouse 1 against their SQL baselines.\n";
}

} // namespace

// Ends with 2 for wrong arguments, 1 when the copying or the run fails, and 0 otherwise. The order
// matters: arguments, copies, opening and indexing, the choice of goods, and only then the
// benchmarks.
int main(int argc, char** argv)
{
    // Take --fixture out before Google Benchmark sees the arguments.
    QString fixture;
    std::string format = "console";
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A --fixture without a value after it falls through to the benchmark arguments; the path
        // stays empty and the usage text is shown.
        if (arg == "--fixture" && i + 1 < argc) {
            fixture = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (arg.substr(0, 10) == "--fixture=") {
            fixture = QString::fromLocal8Bit(argv[i] + 10);
            continue;
        }
        // Noted for the ratio printout and still passed on, so --benchmark_format=json sets format
        // to "json" and reaches the library as well.
        if (arg.substr(0, 19) == "--benchmark_format=")
            format = std::string(arg.substr(19));
        if (arg.substr(0, 24) == "--benchmark_repetitions=")
            g_defaultRepetitions = false;
        args.push_back(argv[i]);
    }
    // Counted before the closing null is added: like argv, the array ends in a null pointer that
    // is not part of the count.
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // Checked after Initialize, so the library can answer --help without a fixture.
    if (fixture.isEmpty() || !QFileInfo(fixture).isFile()) {
        usage();
        return 2;
    }
    // Initialize has taken out the flags it knows and lowered the count, so whatever is left after
    // the program name is a mistyped option.
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    Environment environment;
    env = &environment;
    if (!environment.workDir.isValid()) {
        std::cerr << "cannot create a temporary directory\n";
        return 1;
    }
    const QDir source = QFileInfo(fixture).absoluteDir();
    const QDir target(environment.workDir.path());
    QStringList files = {QFileInfo(fixture).fileName()};
    files += source.entryList({QStringLiteral("fmdb_archive_*.db")}, QDir::Files);
    for (const QString& file : files) {
        // Only the main file is renamed, to the name LocalDatabase opens, so a fixture may be
        // called anything. Archives keep the names they are found by.
        const QString to = target.filePath(file == files.first() ? QString(LocalDatabase::kDatabaseFileName) : file);
        std::cerr << "copying " << source.filePath(file).toStdString() << " to " << to.toStdString() << "\n";
        if (!QFile::copy(source.filePath(file), to)) {
            std::cerr << "cannot copy the fixture\n";
            return 1;
        }
    }

    int status = 0;
    try {
        environment.database = std::make_unique<LocalDatabase>(environment.workDir.path());
        // A fixed clock: the summary's month does not depend on the day the benchmark runs.
        environment.repository = std::make_unique<WarehouseRepository>(*environment.database, [] { return kNow; });
        environment.extension = std::make_unique<ExtensionRepository>(*environment.database, [] { return kNow; });
        // Opening makes the main file's indexes and the first read an archive's
        // (an older fixture has none): both happen here, outside the timing.
        QElapsedTimer opening;
        opening.start();
        // The baselines work on the repository's own connection, so both sides share its settings
        // and page cache.
        environment.db = environment.database->open().getHandle();
        std::cerr << "main file opened with its indexes in " << opening.elapsed() << " ms\n";
        opening.restart();
        for (const QString& path : environment.database->indexedArchivePaths())
            environment.archives.push_back(path.toStdString());
        std::cerr << "archives indexed in " << opening.elapsed() << " ms\n";
        environment.supportDir = environment.workDir.path().toStdString();
        loadWrites(environment);
        std::cerr << "archives: " << environment.archives.size() << ", transfer goods: " << environment.transfers.size()
                  << ", stock taking goods: " << environment.countUp.size() << "\n";

        registerAll();
        runAndPrintRatios(format, kOperations);
    } catch (const std::exception& error) {
        std::cerr << "failed: " << error.what() << "\n";
        status = 1;
    }
    // Statements prepared by the baselines are static; leaving without running
    // their destructors keeps them from finalizing after the connection closed.
    std::fflush(stdout);
    // _Exit does not flush C streams, so buffered output has to be written first.
    std::fflush(stderr);
    // _Exit also skips the destructor that would remove the directory, so the copies are deleted
    // by hand.
    environment.workDir.remove();
    std::_Exit(status);
}
