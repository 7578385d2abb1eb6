// stockmere-bench-stock: the repository's stock operations against a large
// fixture, each paired with a baseline that runs the same SQL statements
// straight through the SQLite C API.
//
// The baseline prepares every statement once and binds plain UTF-8, so the
// ratio repository / baseline shows what the repository adds on top of the SQL
// itself: statement preparation, QString conversion, record building, JSON.
// Both sides share one connection (the repository's), so page-cache state and
// commit costs are the same.

#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/warehouse_records.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include "common/bench_support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using namespace BenchSupport;

// The baseline's statements and the repository calls both use this one warehouse number. The table
// names below are built from it, so a different value moves the baseline SQL, the snapshots and
// the put-back together.
constexpr int kWarehouse = 1;
// SQLite cannot bind a table name as a parameter, so these names are pasted into the SQL text.
// They are built during static initialisation, before main runs, and the condition strings and
// prepared statements further down rely on them.
const std::string kStorage = tableName(TableFamily::storage, kWarehouse);
const std::string kStockIn = tableName(TableFamily::statisticsStorage, kWarehouse);
const std::string kStockOut = tableName(TableFamily::exwarehouse, kWarehouse);
const std::string kFresh = tableName(TableFamily::freshGoodsStorageList, kWarehouse);
const std::string kSerial = tableName(TableFamily::snGoodsInfo, kWarehouse);
const std::string kImages = tableName(TableFamily::goodsImage, kWarehouse);
const std::string kUserInfo = tableName(TableFamily::userInfo, kWarehouse);

// Plain UTF-8 bytes. The baseline binds them as they are, while the repository benchmarks call
// QString::fromUtf8 inside the timed step, so that conversion counts on the repository's side.
const char* const kSupplier = "广州王氏食品有限公司";
const char* const kCustomer = "张伟";

// ---------------------------------------------------------------- baseline helpers

std::string_view trim(std::string_view text)
{
    // Only spaces and tabs are cut, and text made of nothing else ends up empty, which is how
    // callers test for a blank column. The result is a view into the caller's buffer, so it must
    // not outlive that buffer.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The number forms, done the quick way; only their cost matters here.
// to_chars, not printf: the baseline must write "2.50" under any LC_NUMERIC.
std::string fixed(double value, int decimals)
{
    char buffer[48];
    // to_chars writes no terminating zero. The returned end pointer marks where the digits stop,
    // and the string is built from that range.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

// The form for prices, amounts and specification counts. Whole values lose their decimals and
// others get exactly two: 1999 gives "1999" and 2.5 gives "2.50".
std::string number(double value)
{
    return fixed(value, value == std::trunc(value) ? 0 : 2);
}

// The form for goods counts, which may carry three decimals. 3 gives "3", 1.125 gives "1.125", and
// 2.5 first becomes "2.500", ends in a zero and is written as "2.50".
std::string quantity(double value)
{
    if (value == std::trunc(value))
        return fixed(value, 0);
    std::string three = fixed(value, 3);
    if (three.back() != '0')
        return three;
    // The value is formatted afresh instead of cutting the last digit off the text. Since the
    // third decimal came out as zero, two decimals show the same number.
    return fixed(value, 2);
}

// Weighted average cost after a stock in, as text with three decimals. With 10 pieces at 4 in
// stock and 10 more at 6, it is (40 + 60) / 20, written as "5.000". An average of zero is returned
// as an empty string, which the callers store as it is.
std::string averageCost(std::string_view average, std::string_view purchase, double inCount, double inPrice,
                        double oldCount)
{
    // A blank average cost falls back to the purchase price, so goods without a stored average
    // still have a starting cost.
    const std::string_view trimmed = trim(average);
    const double oldCost = trimmed.empty() ? parseNumber(purchase) : parseNumber(trimmed);
    double next = 0;
    // The order of the cases matters. If the old stock is worth nothing, because its count or its
    // cost is zero, the incoming price is taken whole. If the delivery is worth nothing, the old
    // cost stays. Only then are the two mixed, and the sum of the counts is checked first so that
    // the division never sees zero. A negative sum leaves the average at zero.
    if (oldCost * oldCount == 0)
        next = inPrice;
    else if (inCount * inPrice == 0)
        next = oldCost;
    else if (oldCount + inCount > 0)
        next = (oldCost * oldCount + inCount * inPrice) / (oldCount + inCount);
    if (next == 0)
        return {};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.3f", next);
    return buffer;
}

// Time stamps of the baseline: a fixed day, one millisecond further per call,
// like the repository under a fixed clock.
struct BaselineStamp {
    // One moment in three forms: with milliseconds for the create and update times, to the minute
    // for the storage time, and as bare digits for the end of a batch id.
    std::string record;
    std::string storage;
    std::string digits;
};

BaselineStamp nextStamp()
{
    // Ten o'clock in milliseconds, the hour main also gives the repository's fixed clock. The
    // counter is static and carries on across benchmarks, so the first stamp is 10:00:00.001 and
    // stamps repeat only after 86,400,000 calls, one full day.
    static long long ms = 10LL * 3'600'000;
    ++ms;
    const long long inDay = ms % 86'400'000;
    // Each unit is divided out and then reduced to its own range. For 36,061,005 ms the hour is
    // 10, the minute 601 % 60 = 1, the second 36061 % 60 = 1 and the rest 5 ms, which gives
    // 10:01:01.005.
    const int h = int(inDay / 3'600'000), m = int(inDay / 60'000 % 60), s = int(inDay / 1000 % 60), milli = int(inDay % 1000);
    char record[32];
    char storage[32];
    char digits[32];
    std::snprintf(record, sizeof record, "2026-12-01 %02d:%02d:%02d.%03d", h, m, s, milli);
    std::snprintf(storage, sizeof storage, "2026.12.01 %02d:%02d", h, m);
    std::snprintf(digits, sizeof digits, "20261201%02d%02d%02d%03d", h, m, s, milli);
    return {record, storage, digits};
}


// Serial codes of a barcode text: split on "¥", trimmed, empty pieces dropped.
std::vector<std::string_view> splitCodes(std::string_view text)
{
    // The sign takes more than one byte in UTF-8, so it is searched for as a string and skipped by
    // its full size, not by one character. The codes returned are views into the text passed in,
    // so that text has to stay in place while they are used.
    static constexpr std::string_view separator = "¥";
    std::vector<std::string_view> codes;
    while (true) {
        const std::size_t at = text.find(separator);
        // After the last separator find returns npos, and substr then takes everything that is
        // left. So the final piece goes through the same trimming as the others. " A1 ¥¥B2" gives
        // "A1" and "B2", and an empty text gives no codes.
        const std::string_view piece = trim(text.substr(0, at));
        if (!piece.empty())
            codes.push_back(piece);
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + separator.size());
    }
    return codes;
}

// Adds `delta` to the count of the specification with that colour and size,
// by editing the stored text in place: what a baseline needs instead of a
// decode and re-encode.
bool addToSpecCount(std::string& text, std::string_view color, std::string_view size, double delta)
{
    // The specifications are stored as JSON inside a JSON string, so each inner quote appears as a
    // backslash and a quote. The search text covers colour, size and the start of the count in one
    // piece, so it matches only where those three fields follow each other in this order, as
    // encodeSpecs writes them.
    std::string needle = "\\\"colorParams\\\":\\\"";
    needle.append(color);
    needle += "\\\",\\\"sizeParams\\\":\\\"";
    needle.append(size);
    needle += "\\\",\\\"count\\\":\\\"";
    const std::size_t at = text.find(needle);
    if (at == std::string::npos)
        return false;
    // The count starts right after the search text and ends at the next escaped quote. With a
    // stored "5" and a delta of 5 the text between becomes "10", and the string grows by one
    // character.
    const std::size_t begin = at + needle.size();
    const std::size_t end = text.find("\\\"", begin);
    const double value = parseNumber(std::string_view(text).substr(begin, end - begin)) + delta;
    // This check comes before the replacement, so a false result means the text is unchanged,
    // whether the specification was not found or the count would drop below zero.
    if (value < 0)
        return false;
    text.replace(begin, end - begin, number(value));
    return true;
}

// ---------------------------------------------------------------- fixture data

struct GoodsKey {
    // Kind and name are held both as UTF-8 for the baseline and as QString for the repository,
    // converted once while loading so that neither side pays for it in the timed loop. The row id
    // is what a write step returns, and restore uses it to find the row to put back.
    sqlite3_int64 rowId = 0;
    std::string kind;
    std::string name;
    QString qKind;
    QString qName;
};

// Holds no count, because encodeSpecs writes one count for the whole list.
struct SpecEntryText {
    std::string color, size, purchasePrice, salePrice;
};

// The entries and the texts are filled in the same loop and keep the same order. The restock
// benchmarks depend on it: the repository side takes its price from the first entry and the
// baseline from the first text.
struct SpecGoods {
    GoodsKey key;
    QList<StockInSpecEntry> entries;   // every specification, 5 each
    std::vector<SpecEntryText> texts;  // the same for the baseline
    QString pickColor, pickSize;       // the specification with the most stock
    std::string pickColorText, pickSizeText;
    double salePrice = 0;
};

// One batch of a dated goods. The id is the batch's BG_freshGoodsId, while the sale price is the
// one in the goods row, since the join in loadPools reads it from there.
struct BatchPick {
    GoodsKey key;
    std::string batchId;
    QString qBatchId;
    double salePrice = 0;
};

// The two code lists run in parallel, so one index picks the same code for both sides. loadPools
// drops goods without codes, which keeps the modulo by the list size in serialSale away from zero.
struct SerialGoods {
    GoodsKey key;
    std::vector<std::string> codes;
    QStringList qCodes;
    double salePrice = 0;
};

struct PricedGoods {
    GoodsKey key;
    double purchasePrice = 0;
    double salePrice = 0;
};

// Whole rows kept aside, to put the working copy back between runs.
struct TableSnapshot {
    // Column i here belongs to value i in each row, because the names and the rows are both read
    // in the table's column order. A NULL is kept as an empty optional and so stays distinct from
    // an empty text when it is written back.
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

TableSnapshot snapshot(sqlite3* db, const std::string& table, const std::string& where = {})
{
    TableSnapshot result;
    Stmt query(db, "select * from " + table + (where.empty() ? "" : " where " + where));
    Stmt names(db, "select name from pragma_table_info('" + table + "')");
    while (names.step())
        result.columns.emplace_back(names.col(0));
    while (query.step()) {
        std::vector<std::optional<std::string>> row;
        for (int i = 0; i < query.columns(); ++i)
            row.push_back(query.isNull(i) ? std::nullopt : std::optional<std::string>(std::string(query.col(i))));
        result.rows.push_back(std::move(row));
    }
    return result;
}

// What the benchmarks share, kept in one object that lives in main. The directory is declared
// before the database, and the database before the repository that refers to it, so on a normal
// destruction the repository goes first and the directory last. The sqlite3 handle belongs to the
// database object and is not closed here.
struct Environment {
    QString fixturePath;
    QTemporaryDir workDir{QDir::tempPath() + QStringLiteral("/stockmere-bench-XXXXXX")};
    std::string supportDir;
    std::unique_ptr<LocalDatabase> database;
    std::unique_ptr<WarehouseRepository> repository;
    sqlite3* db = nullptr;

    // Small samples, at most 64 goods each, for the detail reads. The pools below them serve the
    // write benchmarks and are drawn from far more goods, so that repeated writes spread out.
    std::vector<GoodsKey> readNormal, readSpec, readDate, readSerial;
    std::vector<PricedGoods> ordinary;   // whole-number goods with at least 100 in stock
    std::vector<PricedGoods> dated;
    std::vector<SpecGoods> specs;        // the best specification has at least 10
    std::vector<BatchPick> batches;      // batches with at least 10
    std::vector<SerialGoods> serials;

    TableSnapshot storageRows;
    // Maps a row id to its position in storageRows, so restore can fetch the fixture's values of a
    // touched goods without a search.
    std::unordered_map<sqlite3_int64, std::size_t> storageIndex;
    TableSnapshot freshRows;
    TableSnapshot serialRows;
    // The highest record ids found in the fixture. Rows above them were added by a benchmark, and
    // restore deletes them by that rule.
    sqlite3_int64 lastStockIn = 0, lastStockOut = 0;

    // What the previous run changed and has not put back yet.
    std::vector<sqlite3_int64> pendingGoods;
    // Restore flags of the tables the previous write run changed. They are carried over because
    // the next run may need other tables itself and would otherwise leave these in their changed
    // state.
    unsigned pendingTables = 0;
};

// The registered benchmark functions receive only a State, so they reach the database and the
// pools through this pointer. main sets it before anything is loaded or registered.
Environment* env = nullptr;

// Lists the goods that match a condition in row id order, with at most `limit` of them. The
// condition is pasted into the statement, so it has to be a complete SQL expression.
std::vector<GoodsKey> goodsKeys(sqlite3* db, const std::string& where, std::size_t limit)
{
    std::vector<GoodsKey> all;
    Stmt query(db, "select BG_bg_id, BG_goodsKind, BG_goodsName from " + kStorage + " where " + where
                       + " order by BG_bg_id");
    while (query.step()) {
        GoodsKey key;
        key.rowId = query.int64(0);
        key.kind = std::string(query.col(1));
        key.name = std::string(query.col(2));
        key.qKind = QString::fromStdString(key.kind);
        key.qName = QString::fromStdString(key.name);
        all.push_back(std::move(key));
    }
    if (all.size() <= limit)
        return all;
    // Evenly spread over the table: a "limit 1" scan stops at the row, so its position matters.
    std::vector<GoodsKey> spread;
    // Multiplying before dividing spreads the picks over the whole list. With 1000 goods and a
    // limit of 64 the positions are 0, 15, 31 and so on up to 984. As the list is longer than the
    // limit here, no position comes up twice.
    for (std::size_t i = 0; i < limit; ++i)
        spread.push_back(all[i * all.size() / limit]);
    return spread;
}

// The coalesce turns a NULL into an empty text. Without it the test would yield NULL, and its
// negation in kIsOrdinary would drop such goods from the ordinary pool.
const std::string kIsSerial = "trim(coalesce(BG_goodsSinglePrice, '')) != ''";
// Has to begin with the bare column name, because loadPools puts "s." in front of it for the join.
// No coalesce is needed for a positive test, where NULL simply does not match.
const std::string kIsFresh = "BG_isFreshGoodsModel in ('yes', '1')";
const std::string kHasSpecs = "coalesce(BG_goodsParamsArr, '') not in ('', '[]')";
// Built from the two conditions above, so it must stay below them: strings at namespace scope in
// one source file are initialised in the order they are written.
const std::string kIsOrdinary = "not (" + kIsSerial + ") and coalesce(BG_isFreshGoodsModel, '') not in ('yes', '1') and not ("
    + kHasSpecs + ")";

// Fills the pools and then the snapshots from the fresh copy. It has to finish before the first
// write benchmark, since what it reads becomes the state that restore goes back to.
void loadPools(Environment& e)
{
    sqlite3* db = e.db;
    e.readNormal = goodsKeys(db, kIsOrdinary, 64);
    e.readSpec = goodsKeys(db, kHasSpecs, 64);
    e.readDate = goodsKeys(db, kIsFresh, 64);
    e.readSerial = goodsKeys(db, kIsSerial, 64);

    auto priced = [&](const std::string& where) {
        std::vector<PricedGoods> list;
        // The limit takes the whole match for tables up to that size. The list is a temporary that
        // lives as long as the loop, so its keys can be moved out instead of copied.
        for (GoodsKey& key : goodsKeys(db, where, 100'000)) {
            Stmt prices(db, "select BG_purchasePrice, BG_salePrice from " + kStorage + " where BG_bg_id = ?");
            prices.integer(1, key.rowId).step();
            list.push_back({std::move(key), parseNumber(prices.col(0)), parseNumber(prices.col(1))});
        }
        return list;
    };
    // Goods sold by weight are left out, and at least 100 pieces are required. A stock-out run
    // takes one piece per goods and round and is not put back half-way, so each goods lasts at
    // least 100 rounds before its stock runs out.
    e.ordinary = priced(kIsOrdinary + " and coalesce(BG_isWeightSalesModel, '') not in ('yes', '1') "
                                      "and cast(BG_goodsCount as real) >= 100");
    e.dated = priced(kIsFresh);

    for (GoodsKey& key : goodsKeys(db, kHasSpecs, 100'000)) {
        Stmt row(db, "select BG_goodsParamsArr, BG_salePrice from " + kStorage + " where BG_bg_id = ?");
        row.integer(1, key.rowId).step();
        // Uses the repository side's own parser, so the entries handed to both variants come from
        // one reading of the stored text.
        const QList<SpecItem> items = SpecParams::parse(std::string_view(row.col(0)));
        if (items.isEmpty())
            continue;
        // The specification with the most stock is the one the benchmarks sell from and restock.
        // When several share the highest count, max_element returns the first.
        const auto best = std::max_element(items.begin(), items.end(),
                                           [](const SpecItem& a, const SpecItem& b) { return a.count < b.count; });
        // The specification sale takes one piece per round without a put-back in the run, so ten
        // in stock give at least ten rounds.
        if (best->count < 10)
            continue;
        SpecGoods goods;
        goods.salePrice = parseNumber(row.col(1));
        for (const SpecItem& item : items) {
            // Five pieces are booked for every specification. addSpecStockInSql uses the same
            // number for its total and its text, so the two places have to be changed together.
            goods.entries.append({item.color, item.size, 5, item.purchasePrice, item.salePrice});
            goods.texts.push_back({item.color.toStdString(), item.size.toStdString(), item.purchasePrice.toStdString(),
                                   item.salePrice.toStdString()});
        }
        goods.pickColor = best->color;
        goods.pickSize = best->size;
        goods.pickColorText = best->color.toStdString();
        goods.pickSizeText = best->size.toStdString();
        // Moved last, when nothing in this round needs the key any more. Goods skipped by the
        // checks above never reach this point.
        goods.key = std::move(key);
        e.specs.push_back(std::move(goods));
    }

    {
        // Batches refer to their goods by kind and name, not by row id, hence the join on both.
        // The counts are stored as text, and the cast makes the comparison numeric: as text, "9"
        // would sort above "10".
        Stmt query(db, "select s.BG_bg_id, f.BG_freshGoodsId, s.BG_salePrice from " + kFresh + " f join " + kStorage
                           + " s on s.BG_goodsKind = f.BG_goodsKind and s.BG_goodsName = f.BG_goodsName where "
                           + "cast(f.BG_goodsCount as real) >= 10 and s." + kIsFresh + " order by f.BG_bg_id");
        // Lets a joined row find its key by row id. The same condition selects the goods here and
        // in the join, so the lookup below finds them; at() would otherwise throw and end the
        // program with status 1.
        std::unordered_map<sqlite3_int64, GoodsKey> keys;
        for (GoodsKey& key : goodsKeys(db, kIsFresh, 1'000'000))
            keys.emplace(key.rowId, std::move(key));
        std::unordered_map<sqlite3_int64, bool> seen;
        while (query.step()) {
            // One batch per goods, so consecutive iterations touch different goods.
            const sqlite3_int64 rowId = query.int64(0);
            // The first access creates an entry that is false. Of several batches of one goods,
            // the one with the lowest batch row id is therefore kept and the later ones are
            // skipped.
            if (seen[rowId])
                continue;
            seen[rowId] = true;
            BatchPick pick;
            pick.key = keys.at(rowId);
            pick.batchId = std::string(query.col(1));
            pick.qBatchId = QString::fromStdString(pick.batchId);
            pick.salePrice = parseNumber(query.col(2));
            e.batches.push_back(std::move(pick));
        }
    }

    for (GoodsKey& key : goodsKeys(db, kIsSerial, 100'000)) {
        Stmt row(db, "select BG_goodsQRCode, BG_salePrice from " + kStorage + " where BG_bg_id = ?");
        row.integer(1, key.rowId).step();
        SerialGoods goods;
        // The pieces are views into the current result row, so each one is copied into an owned
        // string before the statement goes out of scope at the end of this round.
        for (const std::string_view code : splitCodes(row.col(0))) {
            goods.codes.emplace_back(code);
            goods.qCodes.append(QString::fromUtf8(code.data(), qsizetype(code.size())));
        }
        if (goods.codes.empty())
            continue;
        goods.salePrice = parseNumber(row.col(1));
        goods.key = std::move(key);
        e.serials.push_back(std::move(goods));
    }

    e.storageRows = snapshot(db, kStorage);
    // The first column of the goods table is taken as the row id. restore relies on the same
    // layout when it leaves column 0 out of its update.
    for (std::size_t i = 0; i < e.storageRows.rows.size(); ++i)
        e.storageIndex.emplace(std::stoll(*e.storageRows.rows[i][0]), i);
    e.freshRows = snapshot(db, kFresh);
    e.serialRows = snapshot(db, kSerial);
    // max() over an empty table is NULL, which becomes 0 here. restore then deletes every record
    // with an id above 0, which is right for a table that started empty.
    Stmt in(db, "select coalesce(max(BG_bg_id), 0) from " + kStockIn);
    in.step();
    e.lastStockIn = in.int64(0);
    Stmt out(db, "select coalesce(max(BG_bg_id), 0) from " + kStockOut);
    out.step();
    e.lastStockOut = out.int64(0);
}

// ---------------------------------------------------------------- putting the copy back

enum Restore : unsigned { kGoods = 1, kBatches = 2, kSerialRows = 4 };

// Empties the table and writes the snapshot back, ids included. Batches and serial codes can be
// added, changed and deleted during a run, so replacing the whole table spares tracking which of
// these happened to which row.
void reinsertTable(sqlite3* db, const std::string& table, const TableSnapshot& snap)
{
    exec(db, ("delete from " + table).c_str());
    std::string sql = "insert into " + table + " (";
    std::string marks;
    // The names and the question marks grow together, so column i is bound at position i + 1. A
    // table with two columns a and b gives "(a, b) values (?, ?)".
    for (std::size_t i = 0; i < snap.columns.size(); ++i) {
        sql += (i ? ", " : "") + snap.columns[i];
        marks += i ? ", ?" : "?";
    }
    Stmt insert(db, sql + ") values (" + marks + ")");
    for (const auto& row : snap.rows) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset comes before the binding of each row.
        insert.reset();
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i])
                insert.text(int(i + 1), *row[i]);
            else
                insert.null(int(i + 1));
        }
        insert.run();
    }
}

// Puts back the goods rows in `touched`, the batch and serial tables when asked,
// and drops the records the run added; untimed.
void restore(unsigned what, std::vector<sqlite3_int64>& touched)
{
    Environment& e = *env;
    // One transaction around the whole put-back, so hundreds of row updates cost one commit
    // instead of one each.
    exec(e.db, "BEGIN");
    if (what & kGoods) {
        // The loop walks the pool again and again, so the same goods turns up many times in the
        // list. Sorting brings equal ids together for unique, and each row is then written back
        // once.
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        std::string sql = "update " + kStorage + " set ";
        const auto& columns = e.storageRows.columns;
        // Starts at 1 to leave out the row id, so column i is also parameter i. With four columns
        // the parameters 1 to 3 are values and parameter 4, the row size, is the id in the where
        // clause.
        for (std::size_t i = 1; i < columns.size(); ++i)
            sql += (i > 1 ? ", " : "") + columns[i] + " = ?";
        Stmt update(e.db, sql + " where BG_bg_id = ?");
        for (const sqlite3_int64 rowId : touched) {
            // Every column is written back, not just those one operation changes, so this update
            // serves all write benchmarks alike.
            const auto& row = e.storageRows.rows[e.storageIndex.at(rowId)];
            update.reset();
            for (std::size_t i = 1; i < row.size(); ++i) {
                if (row[i])
                    update.text(int(i), *row[i]);
                else
                    update.null(int(i));
            }
            update.integer(int(row.size()), rowId);
            update.run();
        }
    }
    // The caller's list is emptied, so ids collected after this point belong to the next put-back.
    touched.clear();
    if (what & kBatches)
        reinsertTable(e.db, kFresh, e.freshRows);
    if (what & kSerialRows)
        reinsertTable(e.db, kSerial, e.serialRows);
    // Done for every put-back whatever the flags say, since each write benchmark adds records to
    // one of these two tables. Their old rows are not changed by the baselines and need no
    // snapshot.
    Stmt in(e.db, "delete from " + kStockIn + " where BG_bg_id > ?");
    in.integer(1, e.lastStockIn).run();
    Stmt out(e.db, "delete from " + kStockOut + " where BG_bg_id > ?");
    out.integer(1, e.lastStockOut).run();
    exec(e.db, "COMMIT");
}

// One write benchmark's run: the copy is put back first, so the repository
// and the baseline start from the same state and walk the same goods; every
// `every` iterations it is put back again (paused), so tables that the
// operation grows or shrinks stay near their fixture size.
template <typename Step>
void writeLoop(benchmark::State& state, unsigned what, std::size_t poolSize, std::size_t every, Step&& step)
{
    // Stops before the modulo below can divide by zero, and reports the benchmark as skipped with
    // a reason instead of showing a time.
    if (poolSize == 0) {
        state.SkipWithError("the fixture has no goods for this operation");
        return;
    }
    std::vector<sqlite3_int64> touched;
    // Undoes the previous run first, including tables only that run touched. The timer starts with
    // the loop below, so this is not measured. On the very first run the lists are empty, and the
    // tables named in `what` are simply rewritten.
    restore(what | env->pendingTables | kGoods, env->pendingGoods);
    std::size_t i = 0;
    try {
        for (auto _ : state) {
            // The step is given a position in the pool and returns the row id of the goods it
            // changed. If it throws, nothing is added for that iteration, and the iteration count
            // does not advance.
            touched.push_back(step(i % poolSize));
            ++i;
            // Zero for `every` means no put-back within the run. With 100, the first one comes
            // after iteration 100, and the clock is stopped for as long as it takes.
            if (every && i % every == 0) {
                state.PauseTiming();
                restore(what | kGoods, touched);
                state.ResumeTiming();
            }
        }
    } catch (const std::exception& error) {
        // A baseline that failed half-way leaves its savepoint open.
        if (!sqlite3_get_autocommit(env->db))
            sqlite3_exec(env->db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.SkipWithError(error.what());
    }
    // The run's changes are left in place and only noted here. The next write run puts them back,
    // so nothing is restored for a run that has no successor.
    env->pendingGoods = std::move(touched);
    env->pendingTables = what;
}

// ---------------------------------------------------------------- read benchmarks

// The call alone: the list is freed outside the timed region, since when that
// happens is the caller's choice (the inventory page drops the previous list
// when the next one arrives). fetchInventoryAndFree times both.
void fetchInventoryRepo(benchmark::State& state)
{
    for (auto _ : state) {
        QList<WarehouseRecord> records = env->repository->fetchInventory(kWarehouse);
        benchmark::DoNotOptimize(records.size());
        state.PauseTiming();
        // Assigning an empty list frees the records while the clock is stopped. Left to the end of
        // the scope, they would be destroyed in timed code.
        records = {};
        state.ResumeTiming();
    }
}

void fetchInventoryAndFreeRepo(benchmark::State& state)
{
    for (auto _ : state) {
        // The list goes out of scope at the end of each iteration with the clock running, which is
        // the one difference from the benchmark above.
        const QList<WarehouseRecord> records = env->repository->fetchInventory(kWarehouse);
        benchmark::DoNotOptimize(records.size());
    }
}

// Baseline of both inventory pairs. It runs the statements, reads the columns and adds up their
// sizes without building any records. The statements are static because Google Benchmark may call
// the function several times while it looks for an iteration count, and preparing them again would
// be extra work.
void fetchInventorySql(benchmark::State& state)
{
    sqlite3* db = env->db;
    // The order and inventory statements come from the repository's own builders, so a change to
    // either reaches the baseline by itself. The statements written out below have to be kept in
    // line by hand.
    static Stmt order(db, WarehouseRepository::_inventoryOrderStatement(kWarehouse));
    // The repository reads the goods table's columns to name those it needs.
    static Stmt columns(db, "select name from pragma_table_info('" + kStorage + "')");
    static Stmt inventory(db, WarehouseRepository::_inventoryStatement(env->database->open(), kWarehouse));
    static Stmt images(db, "select BG_imageName, BG_imageUrl, max(BG_bg_id) from " + kImages
                               + " where nullif(trim(BG_imageUrl), '') is not null group by BG_imageName");
    static Stmt exists(db, "select name from sqlite_master where type = ? and name = ?");
    static Stmt serialPrices(db, "select BG_snCode, BG_purchasePrice from " + kSerial
                                     + " where coalesce(nullif(trim(BG_snCode), ''), '') != ''");
    static Stmt kinds(db, "select BG_goodsKindStr from " + kUserInfo + " where BG_userInfoKey = '1005' limit 1");
    static Stmt batches(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount, BG_freshGoodsId, "
                            "BG_goodsStorageTime, BG_expirationTime from " + kFresh
                                + " order by case when trim(coalesce(BG_expirationTime, '')) = '' then 1 else 0 end, "
                                  "BG_expirationTime asc");
    // The statement is reset before returning so that no cursor on sqlite_master stays open while
    // the next tables are read.
    auto tableExists = [&](const std::string& table) {
        const bool found = exists.reset().text(1, "table").text(2, table).step();
        exists.reset();
        return found;
    };
    for (auto _ : state) {
        std::size_t bytes = 0;
        // One read transaction around all of it, as the repository's.
        exec(db, "SAVEPOINT inventory");
        while (order.step())
            bytes += std::size_t(order.int64(0));
        order.reset();
        while (columns.step())
            bytes += columns.col(0).size();
        columns.reset();
        while (images.step())
            bytes += images.col(0).size() + images.col(1).size();
        images.reset();
        if (tableExists(kSerial)) {
            while (serialPrices.step())
                bytes += serialPrices.col(0).size() + serialPrices.col(1).size();
            serialPrices.reset();
        }
        if (tableExists(kUserInfo)) {
            if (kinds.step())
                bytes += kinds.col(0).size();
            kinds.reset();
        }
        if (tableExists(kFresh)) {
            while (batches.step())
                bytes += batches.touchAll();
            batches.reset();
        }
        while (inventory.step())
            bytes += inventory.touchAll();
        inventory.reset();
        exec(db, "RELEASE inventory");
        // The byte count depends on every column read above. Handing it to the benchmark library
        // keeps the compiler from dropping those reads.
        benchmark::DoNotOptimize(bytes);
    }
}

void fetchDetailRepo(benchmark::State& state, const std::vector<GoodsKey>& pool)
{
    if (pool.empty()) {
        state.SkipWithError("the fixture has no goods of this type");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        // Goes round the pool, so the timing averages over goods at different positions in the
        // table instead of one favourable row.
        const GoodsKey& key = pool[i++ % pool.size()];
        const std::optional<ProductDetail> detail = env->repository->fetchProductDetail(key.qKind, key.qName, kWarehouse);
        benchmark::DoNotOptimize(detail.has_value());
    }
}

// Baseline of the four detail benchmarks, which share its static statements. It reads the goods
// row and its image, then either the row of each serial code or the batches, depending on the
// goods. Ordinary goods and goods with specifications stop after the image.
void fetchDetailSql(benchmark::State& state, const std::vector<GoodsKey>& pool)
{
    if (pool.empty()) {
        state.SkipWithError("the fixture has no goods of this type");
        return;
    }
    sqlite3* db = env->db;
    static Stmt row(db, "select * from " + kStorage + " where BG_goodsKind = ? and BG_goodsName = ? limit 1");
    static Stmt exists(db, "select name from sqlite_master where type = ? and name = ?");
    static Stmt image(db, "select BG_imageUrl from " + kImages
                              + " where BG_imageName = ? and nullif(trim(BG_imageUrl), '') is not null "
                                "order by BG_bg_id desc limit 1");
    static Stmt unit(db, "select * from " + kSerial + " where BG_snCode = ? limit 1");
    static Stmt batches(db, "select * from " + kFresh
                                + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_goodsStorageTime asc");
    // Column positions are looked up by name once, because the statement selects every column and
    // the layout is the table's own. Inside the loop only the numbers are used.
    static const int singlePrice = row.index("BG_goodsSinglePrice");
    static const int fresh = row.index("BG_isFreshGoodsModel");
    static const int qrCode = row.index("BG_goodsQRCode");
    auto tableExists = [&](const std::string& table) {
        const bool found = exists.reset().text(1, "table").text(2, table).step();
        exists.reset();
        return found;
    };
    std::size_t i = 0;
    std::string imageKey;
    for (auto _ : state) {
        const GoodsKey& key = pool[i++ % pool.size()];
        std::size_t bytes = 0;
        row.reset().text(1, key.kind).text(2, key.name);
        if (!row.step())
            continue;
        bytes += row.touchAll();
        if (tableExists(kImages)) {
            // Images are filed under kind and name joined by an underscore. Several may exist for
            // one goods, and the statement takes the newest by row id.
            imageKey = key.kind + "_" + key.name;
            if (image.reset().text(1, imageKey).step())
                bytes += image.col(0).size();
            image.reset();
        }
        // This view, like the barcode text read further down, points into the current row. That is
        // why the row statement is reset only at the end of the iteration.
        const std::string_view isFresh = row.col(fresh);
        // The serial test comes before the date test, so goods that carry both marks are treated
        // as serial goods and their batches are not read.
        if (!trim(row.col(singlePrice)).empty()) {
            if (tableExists(kSerial)) {
                for (const std::string_view code : splitCodes(row.col(qrCode))) {
                    // One lookup per code, so the cost grows with the number of units in stock: a
                    // goods with 20 codes runs this statement 20 times.
                    if (unit.reset().text(1, code).step())
                        bytes += unit.touchAll();
                }
                unit.reset();
            }
        } else if (isFresh == "yes" || isFresh == "1") {
            if (tableExists(kFresh)) {
                batches.reset().text(1, key.kind).text(2, key.name);
                while (batches.step())
                    bytes += batches.touchAll();
                batches.reset();
            }
        }
        row.reset();
        benchmark::DoNotOptimize(bytes);
    }
}

// ---------------------------------------------------------------- write benchmarks: baseline pieces

struct Savepoint {
    // Both statements name the same savepoint and belong together. Each write baseline runs the
    // first before its SQL and reaches the second through finishWrite.
    Stmt begin;
    Stmt release;
    explicit Savepoint(sqlite3* db) : begin(db, "SAVEPOINT bench"), release(db, "RELEASE bench") {}
};

Savepoint& savepoint()
{
    // Created on first use. At namespace scope it would be prepared before main has set `env` and
    // opened the database. The shared statements below are function statics for the same reason.
    static Savepoint instance(env->db);
    return instance;
}

// The stock-in record: the statement every stock in starts with.
Stmt& stockInRecord()
{
    static Stmt insert(env->db, "insert into " + kStockIn
                                    + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                      "BG_goodsCount, BG_goodsPrice, BG_goodsStorageTime, BG_goodsMark, "
                                      "BG_suppliersName) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return insert;
}

// Count and amount arrive as finished text, so each caller picks the number form. The amount is
// for the whole delivery, not per piece: 10 pieces at 2.5 are recorded as "25".
void insertStockIn(const BaselineStamp& now, const GoodsKey& key, const std::string& count, const std::string& amount)
{
    stockInRecord()
        .reset()
        .text(1, now.record)
        .text(2, now.record)
        .text(3, key.kind)
        .text(4, key.name)
        .text(5, count)
        .text(6, amount)
        .text(7, now.storage)
        .text(8, "")
        .text(9, kSupplier)
        .run();
}

Stmt& stockOutRecord()
{
    static Stmt insert(env->db, "insert into " + kStockOut
                                    + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                      "BG_goodsCount, BG_goodsOldPurchasePrice, BG_goodsPrice, BG_goodsStorageTime, "
                                      "BG_goodsQRCode, BG_goodsMark, BG_customerName, BG_isAllot) values "
                                      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return insert;
}

// The unit cost goes into the old purchase price column and the amount into the price column. The
// barcode may be a view into the caller's lookup row, so callers reset that lookup only after this
// call.
void insertStockOut(const BaselineStamp& now, const GoodsKey& key, const std::string& count,
                    const std::string& unitCost, const std::string& amount, std::string_view barcode)
{
    stockOutRecord()
        .reset()
        .text(1, now.record)
        .text(2, now.record)
        .text(3, key.kind)
        .text(4, key.name)
        .text(5, count)
        .text(6, unitCost)
        .text(7, amount)
        .text(8, now.storage)
        .text(9, barcode)
        .text(10, "")
        .text(11, kCustomer)
        .text(12, "")
        .run();
}

Stmt& tableExistsStmt()
{
    static Stmt exists(env->db, "select name from sqlite_master where type = ? and name = ?");
    return exists;
}

// Asks the database each time instead of remembering the answer, so the check is part of every
// measured write. The reset closes the cursor on sqlite_master before the caller goes on to write.
bool tableExists(const std::string& table)
{
    Stmt& exists = tableExistsStmt();
    const bool found = exists.reset().text(1, "table").text(2, table).step();
    exists.reset();
    return found;
}

// Finds goods by kind and name. Should several rows share both, the one with the lowest sort
// number is used, so the statement names one definite row. The column list is pasted in, and
// callers address the columns by their position in it.
std::string lookupSql(const std::string& columns)
{
    return "select " + columns + " from " + kStorage
        + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1";
}

// The unit cost a stock out records: first non-blank of average cost, purchase price, unit price.
std::string firstNotEmpty(const Stmt& row, std::initializer_list<int> columns)
{
    // The value is returned untrimmed and as a copy, because the row it comes from is reset later.
    // A blank average with a purchase price of "3.5" gives "3.5", and if all columns are blank the
    // cost is "0".
    for (const int column : columns) {
        const std::string_view value = row.col(column);
        if (!trim(value).empty())
            return std::string(value);
    }
    return "0";
}

// Positions of the columns the stock-out baselines read from a "select *" lookup. They are
// resolved by name once, so the code does not depend on the order of the table's columns, and each
// static lookup needs its own set made after it.
struct GoodsRowColumns {
    int id, count, average, purchase, single, qrCode, params;
    explicit GoodsRowColumns(const Stmt& row)
        : id(row.index("BG_bg_id")), count(row.index("BG_goodsCount")), average(row.index("BG_averageCostPrice")),
          purchase(row.index("BG_purchasePrice")), single(row.index("BG_goodsSinglePrice")),
          qrCode(row.index("BG_goodsQRCode")), params(row.index("BG_goodsParamsArr"))
    {
    }
};

// Every write baseline ends here. The savepoint is the outermost one, so releasing it commits. The
// marker is written after that, which puts its file cost on the baseline too. A step that throws
// does not get this far and leaves the rollback to writeLoop.
void finishWrite()
{
    savepoint().release.run();
    writeMarker(env->supportDir);
}

// ---------------------------------------------------------------- write benchmarks

void addStockInRepo(benchmark::State& state)
{
    const auto& pool = env->ordinary;
    // No table flag and no put-back within the run, because the stock in changes only the goods
    // row and adds a record, and both are handled by every restore. The count of a goods grows by
    // 10 per round until the next run.
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const PricedGoods& g = pool[i];
        env->repository->addStockIn(g.key.qKind, g.key.qName, QString::fromUtf8(kSupplier), kWarehouse, 10,
                                    g.purchasePrice, g.salePrice);
        return g.key.rowId;
    });
}

void addStockInSql(benchmark::State& state)
{
    const auto& pool = env->ordinary;
    // The baseline reads by position: 0 is the row id, 1 the count, 2 the purchase price and 3 the
    // average cost. Changing this list means changing the numbers in the loop.
    static Stmt lookup(env->db, lookupSql("BG_bg_id, BG_goodsCount, BG_purchasePrice, BG_averageCostPrice"));
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_purchasePrice = ?, "
                                      "BG_salePrice = ?, BG_supplierName = ?, BG_averageCostPrice = ? where BG_bg_id = ?");
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const PricedGoods& g = pool[i];
        const BaselineStamp now = nextStamp();
        // Must equal the count passed by addStockInRepo, or the two sides would write different
        // records.
        const double count = 10;
        savepoint().begin.run();
        insertStockIn(now, g.key, quantity(count), number(count * g.purchasePrice));
        if (lookup.reset().text(1, g.key.kind).text(2, g.key.name).step()) {
            const double oldCount = parseNumber(lookup.col(1));
            const std::string total = quantity(oldCount + count);
            const std::string purchase = number(g.purchasePrice);
            const std::string sale = number(g.salePrice);
            // Works from the average, purchase price and count as they were before the delivery,
            // so it has to use the looked-up row and not the values about to be written.
            const std::string average = averageCost(lookup.col(3), lookup.col(2), count, g.purchasePrice, oldCount);
            update.reset()
                .text(1, now.record)
                .text(2, total)
                .text(3, purchase)
                .text(4, sale)
                .text(5, kSupplier)
                .text(6, average)
                .integer(7, lookup.int64(0))
                .run();
        }
        // Reset after the update, because the update still takes the row id from the lookup's
        // current row.
        lookup.reset();
        finishWrite();
        return g.key.rowId;
    });
}

// Writes an array of objects with one key each, whose value is the specification as JSON text,
// hence the escaped quotes inside. Colour, size and count stand next to each other in that order,
// which addToSpecCount depends on. All entries get the same count, and an empty list gives "[]".
std::string encodeSpecs(const std::vector<SpecEntryText>& specs, double count)
{
    // The wrapped, double-encoded form; the fixture's texts need no escaping.
    const std::string countText = number(count);
    std::string out = "[";
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const SpecEntryText& s = specs[i];
        if (i)
            out += ',';
        out += "{\"BGModel*Model4ChooseGoodsParams\":\"{\\\"salePrice\\\":\\\"" + s.salePrice
            + "\\\",\\\"colorParams\\\":\\\"" + s.color + "\\\",\\\"sizeParams\\\":\\\"" + s.size
            + "\\\",\\\"count\\\":\\\"" + countText + "\\\",\\\"purchasePrice\\\":\\\"" + s.purchasePrice
            + "\\\",\\\"goodsQRCode\\\":\\\"\\\",\\\"minGoodsCount\\\":\\\"\\\",\\\"maxGoodsCount\\\":\\\"\\\"}\"}";
    }
    return out + "]";
}

void addSpecStockInRepo(benchmark::State& state)
{
    const auto& pool = env->specs;
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const SpecGoods& g = pool[i];
        env->repository->addSpecStockIn(g.key.qKind, g.key.qName, {}, g.entries, QString::fromUtf8(kSupplier),
                                        g.salePrice, kWarehouse);
        return g.key.rowId;
    });
}

void addSpecStockInSql(benchmark::State& state)
{
    const auto& pool = env->specs;
    static Stmt lookup(env->db, lookupSql("BG_bg_id, BG_goodsCount, BG_purchasePrice, BG_averageCostPrice"));
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_purchasePrice = ?, "
                                      "BG_salePrice = ?, BG_goodsParamsArr = ?, BG_supplierName = ?, "
                                      "BG_averageCostPrice = ? where BG_bg_id = ?");
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const SpecGoods& g = pool[i];
        const BaselineStamp now = nextStamp();
        double total = 0;
        double amount = 0;
        for (const SpecEntryText& s : g.texts) {
            total += 5;
            amount += 5 * parseNumber(s.purchasePrice);
        }
        // Mean purchase price weighted by count. Two specifications at 2 and 4 with 5 pieces each
        // give 30 / 10 = 3. The check avoids a division by zero for an empty list.
        const double mean = total != 0 ? amount / total : 0;
        // The stored specifications are replaced by this text at 5 pieces each, while the goods
        // count grows by the total. The text is built before the savepoint opens, but inside the
        // timed step.
        const std::string specText = encodeSpecs(g.texts, 5);
        savepoint().begin.run();
        insertStockIn(now, g.key, quantity(total), number(amount));
        if (lookup.reset().text(1, g.key.kind).text(2, g.key.name).step()) {
            const double oldCount = parseNumber(lookup.col(1));
            const std::string count = quantity(oldCount + total);
            const std::string purchase = number(mean);
            const std::string sale = number(g.salePrice);
            const std::string average = averageCost(lookup.col(3), lookup.col(2), total, mean, oldCount);
            update.reset()
                .text(1, now.record)
                .text(2, count)
                .text(3, purchase)
                .text(4, sale)
                .text(5, specText)
                .text(6, kSupplier)
                .text(7, average)
                .integer(8, lookup.int64(0))
                .run();
        }
        lookup.reset();
        finishWrite();
        return g.key.rowId;
    });
}

void addSpecRestockRepo(benchmark::State& state)
{
    const auto& pool = env->specs;
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const SpecGoods& g = pool[i];
        // The picked specification is restocked by 5, but at the purchase price of the first
        // specification. The baseline does the same with its first text, so both record the same
        // amount. The entry's sale price stays empty.
        const StockInSpecEntry entry{g.pickColor, g.pickSize, 5, g.entries.first().purchasePrice, {}};
        env->repository->addSpecRestock({entry}, g.key.qKind, g.key.qName, {}, QString::fromUtf8(kSupplier),
                                        g.salePrice, kWarehouse);
        return g.key.rowId;
    });
}

void addSpecRestockSql(benchmark::State& state)
{
    const auto& pool = env->specs;
    // Neither the purchase price nor the average cost is read or written here: a restock in this
    // baseline changes the count, the specification text, the sale price and the supplier.
    static Stmt lookup(env->db, lookupSql("BG_bg_id, BG_goodsCount, BG_goodsParamsArr"));
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_goodsParamsArr = ?, "
                                      "BG_salePrice = ?, BG_supplierName = ? where BG_bg_id = ?");
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const SpecGoods& g = pool[i];
        const BaselineStamp now = nextStamp();
        const double count = 5;
        const double amount = count * parseNumber(g.texts.front().purchasePrice);
        savepoint().begin.run();
        if (lookup.reset().text(1, g.key.kind).text(2, g.key.name).step()) {
            const sqlite3_int64 rowId = lookup.int64(0);
            const double oldCount = parseNumber(lookup.col(1));
            // A copy is needed because the count is edited in place, and the text in the result
            // row belongs to SQLite.
            std::string specs(lookup.col(2));
            addToSpecCount(specs, g.pickColorText, g.pickSizeText, count);
            // Recorded only once the goods row is found, unlike in the other stock-in baselines,
            // where the record is written before the lookup.
            insertStockIn(now, g.key, quantity(count), number(amount));
            const std::string total = quantity(oldCount + count);
            const std::string sale = number(g.salePrice);
            update.reset()
                .text(1, now.record)
                .text(2, total)
                .text(3, specs)
                .text(4, sale)
                .text(5, kSupplier)
                .integer(6, rowId)
                .run();
        }
        lookup.reset();
        finishWrite();
        return g.key.rowId;
    });
}

const QString kExpiry = QStringLiteral("2027.06.30 00:00");

void addFreshStockInRepo(benchmark::State& state)
{
    const auto& pool = env->dated;
    // Each iteration adds a batch, so the batch table is among those to put back. That happens at
    // the start of the next write run, and the table grows in the meantime.
    writeLoop(state, kBatches, pool.size(), 0, [&](std::size_t i) {
        const PricedGoods& g = pool[i];
        env->repository->addFreshStockIn(kExpiry, g.key.qKind, g.key.qName, {}, QString::fromUtf8(kSupplier), 20,
                                         g.purchasePrice, g.salePrice, kWarehouse);
        return g.key.rowId;
    });
}

void addFreshStockInSql(benchmark::State& state)
{
    const auto& pool = env->dated;
    static Stmt lookup(env->db, lookupSql("BG_bg_id, BG_goodsCount, BG_purchasePrice, BG_averageCostPrice"));
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_purchasePrice = ?, "
                                      "BG_salePrice = ?, BG_isFreshGoodsModel = ?, BG_supplierName = ?, "
                                      "BG_averageCostPrice = ? where BG_bg_id = ?");
    static Stmt batch(env->db, "insert into " + kFresh
                                   + " (BG_bg_createTime, BG_bg_updateTime, BG_freshGoodsId, BG_goodsKind, "
                                     "BG_goodsName, BG_goodsCount, BG_goodsStorageTime, BG_expirationTime) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)");
    // Converted once outside the loop, so the baseline binds ready UTF-8 and carries no QString
    // cost.
    static const std::string expiry = kExpiry.toStdString();
    writeLoop(state, kBatches, pool.size(), 0, [&](std::size_t i) {
        const PricedGoods& g = pool[i];
        const BaselineStamp now = nextStamp();
        const double count = 20;
        const std::string countText = quantity(count);
        savepoint().begin.run();
        insertStockIn(now, g.key, countText, number(count * g.purchasePrice));
        if (lookup.reset().text(1, g.key.kind).text(2, g.key.name).step()) {
            const double oldCount = parseNumber(lookup.col(1));
            const std::string total = quantity(oldCount + count);
            const std::string purchase = number(g.purchasePrice);
            const std::string sale = number(g.salePrice);
            const std::string average = averageCost(lookup.col(3), lookup.col(2), count, g.purchasePrice, oldCount);
            update.reset()
                .text(1, now.record)
                .text(2, total)
                .text(3, purchase)
                .text(4, sale)
                .text(5, "yes")
                .text(6, kSupplier)
                .text(7, average)
                .integer(8, lookup.int64(0))
                .run();
        }
        lookup.reset();
        if (tableExists(kFresh)) {
            // Kind, name and time stamp make the batch id. The stamp moves on by a millisecond per
            // call, so the same goods gets a new id each round. The first possible ending is
            // 20261201100000001.
            const std::string id = g.key.kind + "_" + g.key.name + "_" + now.digits;
            batch.reset()
                .text(1, now.record)
                .text(2, now.record)
                .text(3, id)
                .text(4, g.key.kind)
                .text(5, g.key.name)
                .text(6, countText)
                .text(7, now.storage)
                .text(8, expiry)
                .run();
        }
        finishWrite();
        return g.key.rowId;
    });
}

// New serial codes: unique across both variants and all runs.
std::string nextBenchCode()
{
    // Counts on through every run and both variants and is not set back by restore. A code that
    // was removed by a put-back is therefore not handed out a second time.
    static long long counter = 0;
    return "BENCH" + std::to_string(++counter);
}

// Each serial stock in lengthens the goods' code text and the serial table, and later iterations
// have to split that longer text. Putting the tables back every 100 iterations keeps the cost of
// an iteration from drifting with the length of the run.
constexpr std::size_t kSerialRestoreEvery = 100;

void addSnStockInRepo(benchmark::State& state)
{
    const auto& pool = env->serials;
    writeLoop(state, kSerialRows, pool.size(), kSerialRestoreEvery, [&](std::size_t i) {
        const SerialGoods& g = pool[i];
        const QString code = QString::fromStdString(nextBenchCode());
        env->repository->addSnStockIn(g.key.qKind, g.key.qName, {}, {code}, QStringLiteral("1999"), g.salePrice,
                                      QString::fromUtf8(kSupplier), kWarehouse);
        return g.key.rowId;
    });
}

void addSnStockInSql(benchmark::State& state)
{
    const auto& pool = env->serials;
    static Stmt lookup(env->db, lookupSql("BG_bg_id, BG_goodsQRCode"));
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_goodsQRCode = ?, "
                                      "BG_goodsSinglePrice = ?, BG_salePrice = ?, BG_supplierName = ? where BG_bg_id = ?");
    static Stmt known(env->db, "select 1 from " + kSerial + " where BG_snCode = ? limit 1");
    static Stmt insert(env->db, "insert into " + kSerial
                                    + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                      "BG_snCode, BG_goodsTag, BG_count, BG_purchasePrice, BG_salePrice) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    writeLoop(state, kSerialRows, pool.size(), kSerialRestoreEvery, [&](std::size_t i) {
        const SerialGoods& g = pool[i];
        const std::string code = nextBenchCode();
        const std::string price = "1999";
        const BaselineStamp now = nextStamp();
        savepoint().begin.run();
        insertStockIn(now, g.key, "1", price);
        if (lookup.reset().text(1, g.key.kind).text(2, g.key.name).step()) {
            std::vector<std::string_view> all;
            // The stored codes are views into the lookup row, so the new text is joined before the
            // lookup is reset. A code stored twice is taken once: "A¥B¥A" plus a new code leaves
            // three.
            for (const std::string_view stored : splitCodes(lookup.col(1))) {
                if (std::find(all.begin(), all.end(), stored) == all.end())
                    all.push_back(stored);
            }
            if (std::find(all.begin(), all.end(), std::string_view(code)) == all.end())
                all.push_back(code);
            std::string joined;
            for (const std::string_view c : all) {
                if (!joined.empty())
                    joined += "¥";
                joined.append(c);
            }
            // The count is the number of distinct codes, not the old count plus one, so the count
            // and the code text written here agree.
            const std::string count = number(double(all.size()));
            const std::string sale = number(g.salePrice);
            update.reset()
                .text(1, now.record)
                .text(2, count)
                .text(3, joined)
                .text(4, price)
                .text(5, sale)
                .text(6, kSupplier)
                .integer(7, lookup.int64(0))
                .run();
        }
        lookup.reset();
        if (tableExists(kSerial)) {
            // The answer is kept and the statement reset before the insert, so no read on the
            // serial table is open while it is written. A code already present is left alone and
            // no second row is added.
            const bool exists = known.reset().text(1, code).step();
            known.reset();
            if (!exists) {
                const std::string sale = number(g.salePrice);
                insert.reset()
                    .text(1, now.record)
                    .text(2, now.record)
                    .text(3, g.key.kind)
                    .text(4, g.key.name)
                    .text(5, code)
                    .text(6, "")
                    .text(7, "1")
                    .text(8, price)
                    .text(9, sale)
                    .run();
            }
        }
        finishWrite();
        return g.key.rowId;
    });
}

void addStockOutRepo(benchmark::State& state)
{
    const auto& pool = env->ordinary;
    // Takes one piece from a goods per round. The ordinary pool starts at 100 or more pieces,
    // which is what lets the run go on without a put-back.
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const PricedGoods& g = pool[i];
        env->repository->addStockOut(QString::fromUtf8(kCustomer), g.key.qKind, g.key.qName, kWarehouse, 1, g.salePrice);
        return g.key.rowId;
    });
}

void addStockOutSql(benchmark::State& state)
{
    const auto& pool = env->ordinary;
    static Stmt lookup(env->db, lookupSql("*"));
    // Has to follow the lookup, whose column names it searches. Both are static, so they are set
    // up once and stay matched.
    static const GoodsRowColumns c(lookup);
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_salePrice = ? where BG_bg_id = ?");
    // A second update that leaves the sale price as it is. It is used when the price per piece is
    // not above zero, so a free issue does not wipe the stored price.
    static Stmt updateNoPrice(env->db, "update " + kStorage + " set BG_bg_updateTime = ?, BG_goodsCount = ? where BG_bg_id = ?");
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const PricedGoods& g = pool[i];
        const BaselineStamp now = nextStamp();
        const double count = 1;
        const double amount = g.salePrice;
        savepoint().begin.run();
        // Throwing skips finishWrite, so the savepoint is still open. writeLoop catches the error,
        // rolls back and reports the benchmark as skipped.
        if (!lookup.reset().text(1, g.key.kind).text(2, g.key.name).step())
            throw std::runtime_error("goods not found");
        const double stock = parseNumber(lookup.col(c.count));
        if (count > stock)
            throw std::runtime_error("not enough stock");
        const sqlite3_int64 rowId = lookup.int64(c.id);
        const std::string unitCost = firstNotEmpty(lookup, {c.average, c.purchase, c.single});
        // The goods' barcode is passed straight from the lookup row without a copy, so the lookup
        // has to stay on its row until this insert has run.
        insertStockOut(now, g.key, quantity(count), unitCost, number(amount), lookup.col(c.qrCode));
        const std::string rest = quantity(stock - count);
        const double unit = amount / count;
        if (unit > 0) {
            const std::string sale = number(unit);
            update.reset().text(1, now.record).text(2, rest).text(3, sale).integer(4, rowId).run();
        } else {
            updateNoPrice.reset().text(1, now.record).text(2, rest).integer(3, rowId).run();
        }
        lookup.reset();
        finishWrite();
        return g.key.rowId;
    });
}

void detailedSpecRepo(benchmark::State& state)
{
    const auto& pool = env->specs;
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const SpecGoods& g = pool[i];
        SpecItem pick;
        pick.color = g.pickColor;
        pick.size = g.pickSize;
        pick.count = 1;
        env->repository->addStockOutDetailed(QString::fromUtf8(kCustomer), {}, g.key.qKind, g.key.qName, {}, 1,
                                             g.salePrice, {}, {pick}, kWarehouse);
        return g.key.rowId;
    });
}

// Shared by the three detailed stock-out baselines. They set the sale price in a statement of its
// own after the stock update, so each such sale updates the goods row twice.
Stmt& salePriceUpdate()
{
    static Stmt update(env->db, "update " + kStorage + " set BG_salePrice = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
    return update;
}

void detailedSpecSql(benchmark::State& state)
{
    const auto& pool = env->specs;
    static Stmt lookup(env->db, lookupSql("*"));
    static const GoodsRowColumns c(lookup);
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_goodsParamsArr = ?, BG_goodsCount = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
    writeLoop(state, 0, pool.size(), 0, [&](std::size_t i) {
        const SpecGoods& g = pool[i];
        const BaselineStamp now = nextStamp();
        const double count = 1;
        savepoint().begin.run();
        if (!lookup.reset().text(1, g.key.kind).text(2, g.key.name).step())
            throw std::runtime_error("goods not found");
        const sqlite3_int64 rowId = lookup.int64(c.id);
        const double stock = parseNumber(lookup.col(c.count));
        const std::string unitCost = firstNotEmpty(lookup, {c.average, c.purchase, c.single});
        if (count > stock)
            throw std::runtime_error("not enough stock");
        std::string specs(lookup.col(c.params));
        // Fails when the colour and size are not in the text or when the count would go below
        // zero. It is checked before the first write, so nothing but the open savepoint has to be
        // undone.
        if (!addToSpecCount(specs, g.pickColorText, g.pickSizeText, -count))
            throw std::runtime_error("not enough stock of the specification");
        const std::string rest = quantity(stock - count);
        update.reset().text(1, specs).text(2, rest).text(3, now.record).integer(4, rowId).run();
        const std::string sale = number(g.salePrice / count);
        salePriceUpdate().reset().text(1, sale).text(2, now.record).integer(3, rowId).run();
        insertStockOut(now, g.key, quantity(count), unitCost, number(g.salePrice), "");
        lookup.reset();
        finishWrite();
        return g.key.rowId;
    });
}

void detailedDateRepo(benchmark::State& state)
{
    const auto& pool = env->batches;
    // Sales lower or delete batch rows, so the batch table has to be put back along with the
    // goods. The pool holds one batch per goods with at least 10 pieces, good for at least ten
    // rounds.
    writeLoop(state, kBatches, pool.size(), 0, [&](std::size_t i) {
        const BatchPick& b = pool[i];
        FreshBatch pick;
        pick.freshGoodsId = b.qBatchId;
        pick.count = 1;
        env->repository->addStockOutDetailed(QString::fromUtf8(kCustomer), {pick}, b.key.qKind, b.key.qName, {}, 1,
                                             b.salePrice, {}, {}, kWarehouse);
        return b.key.rowId;
    });
}

void detailedDateSql(benchmark::State& state)
{
    const auto& pool = env->batches;
    static Stmt lookup(env->db, lookupSql("*"));
    static const GoodsRowColumns c(lookup);
    // The batch id is checked together with kind and name, so a batch that belongs to other goods
    // counts as not found.
    static Stmt find(env->db, "select BG_goodsCount from " + kFresh
                                  + " where BG_freshGoodsId = ? and BG_goodsKind = ? and BG_goodsName = ? limit 1");
    static Stmt lower(env->db, "update " + kFresh + " set BG_goodsCount = ?, BG_bg_updateTime = ? where BG_freshGoodsId = ?");
    static Stmt remove(env->db, "delete from " + kFresh + " where BG_freshGoodsId = ?");
    static Stmt update(env->db, "update " + kStorage + " set BG_goodsCount = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
    writeLoop(state, kBatches, pool.size(), 0, [&](std::size_t i) {
        const BatchPick& b = pool[i];
        const BaselineStamp now = nextStamp();
        const double count = 1;
        savepoint().begin.run();
        if (!lookup.reset().text(1, b.key.kind).text(2, b.key.name).step())
            throw std::runtime_error("goods not found");
        const sqlite3_int64 rowId = lookup.int64(c.id);
        const double stock = parseNumber(lookup.col(c.count));
        const std::string unitCost = firstNotEmpty(lookup, {c.average, c.purchase, c.single});
        if (count > stock)
            throw std::runtime_error("not enough stock");
        if (!tableExists(kFresh))
            throw std::runtime_error("no batch table");
        if (!find.reset().text(1, b.batchId).text(2, b.key.kind).text(3, b.key.name).step())
            throw std::runtime_error("batch not found");
        const double batchCount = parseNumber(find.col(0));
        // The number has been read out by now. Resetting here ends the read on the batch table
        // before the same table is updated or deleted from.
        find.reset();
        if (batchCount < count)
            throw std::runtime_error("not enough in the batch");
        const double rest = batchCount - count;
        // A batch is kept only while something is left in it. Taking 1 from 10 writes "9", and
        // taking 1 from 1 deletes the row.
        if (rest > 0) {
            const std::string restText = quantity(rest);
            lower.reset().text(1, restText).text(2, now.record).text(3, b.batchId).run();
        } else {
            remove.reset().text(1, b.batchId).run();
        }
        const std::string goodsRest = quantity(stock - count);
        update.reset().text(1, goodsRest).text(2, now.record).integer(3, rowId).run();
        const std::string sale = number(b.salePrice / count);
        salePriceUpdate().reset().text(1, sale).text(2, now.record).integer(3, rowId).run();
        insertStockOut(now, b.key, quantity(count), unitCost, number(b.salePrice), "");
        lookup.reset();
        finishWrite();
        return b.key.rowId;
    });
}

// The serial code sold in iteration i: the goods' codes taken in turn, so a
// goods never sells more codes than it holds between two put-backs.
struct SerialSale {
    std::size_t goods;
    std::size_t code;
};

SerialSale serialSale(std::size_t i)
{
    const auto& pool = env->serials;
    const std::size_t goods = i % pool.size();
    const std::size_t round = i / pool.size();
    return {goods, round % pool[goods].codes.size()};
}

void detailedSerialRepo(benchmark::State& state)
{
    const auto& pool = env->serials;
    // Between two put-backs every goods sells at most one code per round.
    writeLoop(state, kSerialRows, pool.size(), std::min(kSerialRestoreEvery, pool.size()), [&](std::size_t i) {
        const SerialSale sale = serialSale(i);
        const SerialGoods& g = pool[sale.goods];
        env->repository->addStockOutDetailed(QString::fromUtf8(kCustomer), {}, g.key.qKind, g.key.qName, {}, 1,
                                             g.salePrice, {g.qCodes[qsizetype(sale.code)]}, {}, kWarehouse);
        return g.key.rowId;
    });
}

void detailedSerialSql(benchmark::State& state)
{
    const auto& pool = env->serials;
    static Stmt lookup(env->db, lookupSql("*"));
    static const GoodsRowColumns c(lookup);
    static Stmt remove(env->db, "delete from " + kSerial + " where BG_snCode = ?");
    static Stmt update(env->db, "update " + kStorage
                                    + " set BG_goodsQRCode = ?, BG_goodsCount = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
    // The put-back comes after 100 iterations or after one full round, whichever is sooner: a pool
    // of 40 goods is restored every 40, one of 300 every 100. Both variants have to use the same
    // interval for their times to be comparable.
    writeLoop(state, kSerialRows, pool.size(), std::min(kSerialRestoreEvery, pool.size()), [&](std::size_t i) {
        const SerialSale sale = serialSale(i);
        const SerialGoods& g = pool[sale.goods];
        const std::string& code = g.codes[sale.code];
        const BaselineStamp now = nextStamp();
        savepoint().begin.run();
        if (!lookup.reset().text(1, g.key.kind).text(2, g.key.name).step())
            throw std::runtime_error("goods not found");
        const sqlite3_int64 rowId = lookup.int64(c.id);
        const double stock = parseNumber(lookup.col(c.count));
        const std::string unitCost = firstNotEmpty(lookup, {c.average, c.purchase, c.single});
        if (1 > stock)
            throw std::runtime_error("not enough stock");
        // Views into the lookup row. They are used for the check and for the new text, and the
        // lookup is reset only after the last write.
        const std::vector<std::string_view> held = splitCodes(lookup.col(c.qrCode));
        if (std::find(held.begin(), held.end(), std::string_view(code)) == held.end())
            throw std::runtime_error("code not in stock");
        std::string remaining;
        std::size_t left = 0;
        // Rebuilds the text without the sold code and counts what remains. Selling B from "A¥B¥C"
        // stores "A¥C" and a count of "2". The count follows from the codes, not from the stored
        // stock minus one.
        for (const std::string_view h : held) {
            if (h == code)
                continue;
            if (!remaining.empty())
                remaining += "¥";
            remaining.append(h);
            ++left;
        }
        // Deletes by code alone, so every row of the serial table with this code goes, whatever
        // goods it names.
        if (tableExists(kSerial))
            remove.reset().text(1, code).run();
        const std::string count = number(double(left));
        update.reset().text(1, remaining).text(2, count).text(3, now.record).integer(4, rowId).run();
        const std::string salePrice = number(g.salePrice);
        salePriceUpdate().reset().text(1, salePrice).text(2, now.record).integer(3, rowId).run();
        insertStockOut(now, g.key, "1", unitCost, number(g.salePrice), code);
        lookup.reset();
        finishWrite();
        return g.key.rowId;
    });
}

// ---------------------------------------------------------------- reporting

const std::vector<std::string> kOperations = {
    "fetchInventory",
    "fetchInventoryAndFree",
    "fetchProductDetail_normal",
    "fetchProductDetail_spec",
    "fetchProductDetail_date",
    "fetchProductDetail_serial",
    "addStockIn",
    "addSpecStockIn",
    "addSpecRestock",
    "addFreshStockIn",
    "addSnStockIn",
    "addStockOut",
    "addStockOutDetailed_spec",
    "addStockOutDetailed_date",
    "addStockOutDetailed_serial",
};

// Pairs each repository benchmark with its baseline under one name. The same names stand in
// kOperations, which main hands to the ratio report, so a new pair has to be added in both places.
void registerAll()
{
    Environment& e = *env;
    registerPair("fetchInventory", fetchInventoryRepo, fetchInventorySql, benchmark::kMillisecond);
    registerPair("fetchInventoryAndFree", fetchInventoryAndFreeRepo, fetchInventorySql, benchmark::kMillisecond);
    // Holds pointers to the pools, and the lambdas below copy the pointers, not the lists. The
    // pools therefore have to be loaded and left in place until the benchmarks have run.
    const std::pair<const char*, const std::vector<GoodsKey>*> reads[] = {
        {"fetchProductDetail_normal", &e.readNormal},
        {"fetchProductDetail_spec", &e.readSpec},
        {"fetchProductDetail_date", &e.readDate},
        {"fetchProductDetail_serial", &e.readSerial},
    };
    for (const auto& [name, pool] : reads) {
        registerPair(
            name, [pool](benchmark::State& s) { fetchDetailRepo(s, *pool); },
            [pool](benchmark::State& s) { fetchDetailSql(s, *pool); }, benchmark::kMicrosecond);
    }
    registerPair("addStockIn", addStockInRepo, addStockInSql, benchmark::kMicrosecond);
    registerPair("addSpecStockIn", addSpecStockInRepo, addSpecStockInSql, benchmark::kMicrosecond);
    registerPair("addSpecRestock", addSpecRestockRepo, addSpecRestockSql, benchmark::kMicrosecond);
    registerPair("addFreshStockIn", addFreshStockInRepo, addFreshStockInSql, benchmark::kMicrosecond);
    registerPair("addSnStockIn", addSnStockInRepo, addSnStockInSql, benchmark::kMicrosecond);
    registerPair("addStockOut", addStockOutRepo, addStockOutSql, benchmark::kMicrosecond);
    registerPair("addStockOutDetailed_spec", detailedSpecRepo, detailedSpecSql, benchmark::kMicrosecond);
    registerPair("addStockOutDetailed_date", detailedDateRepo, detailedDateSql, benchmark::kMicrosecond);
    registerPair("addStockOutDetailed_serial", detailedSerialRepo, detailedSerialSql, benchmark::kMicrosecond);
}

void usage()
{
    std::cerr << "usage: stockmere-bench-stock --fixture PATH/FMDB.db [--synchronous=off|normal|full]\n"
                 "                             [--benchmark_... options]\n"
                 "  Copies the fixture to a temporary directory and benchmarks the stock operations\n"
                 "  of warehouse 1 against their SQL baselines; the fixture itself is never written.\n"
                 "  --synchronous sets PRAGMA synchronous on the shared connection (default: the\n"
                 "  application's, full), to take disk latency out of the write comparisons.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Take --fixture out before Google Benchmark sees the arguments.
    QString fixture;
    std::string synchronous; // empty: the application's own setting
    std::string format = "console";
    std::vector<char*> args;
    // Starts at 0 so that the program name is passed on too, as Google Benchmark expects it in
    // first place.
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Written as two arguments, the option needs a value after it. As the last argument it is
        // passed on instead, the fixture stays empty, and the usage text follows.
        if (arg == "--fixture" && i + 1 < argc) {
            fixture = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        // The number is the length of the option including the equals sign, and the same number
        // skips it in argv. The other prefixes below work in the same way.
        if (arg.substr(0, 10) == "--fixture=") {
            fixture = QString::fromLocal8Bit(argv[i] + 10);
            continue;
        }
        if (arg.substr(0, 14) == "--synchronous=") {
            synchronous = std::string(arg.substr(14));
            continue;
        }
        // Only noted here. The argument is still passed on, since the library needs it as well as
        // the ratio report.
        if (arg.substr(0, 19) == "--benchmark_format=")
            format = std::string(arg.substr(19));
        if (arg.substr(0, 24) == "--benchmark_repetitions=")
            g_defaultRepetitions = false;
        args.push_back(argv[i]);
    }
    int count = int(args.size());
    // The count is taken before this null is added, so the array has the usual argv shape: `count`
    // entries followed by a null pointer.
    args.push_back(nullptr);
    // Removes the options it knows and lowers the count. What is left afterwards is what the check
    // for unrecognised arguments reports.
    benchmark::Initialize(&count, args.data());
    if (fixture.isEmpty() || !QFileInfo(fixture).isFile()) {
        usage();
        return 2;
    }
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    if (!synchronous.empty() && synchronous != "off" && synchronous != "normal" && synchronous != "full") {
        usage();
        return 2;
    }

    Environment environment;
    env = &environment;
    // The returns from here to the copy leave main normally, so the environment's destructor
    // removes the temporary directory. Later exits go through _Exit and have to remove it
    // themselves.
    if (!environment.workDir.isValid()) {
        std::cerr << "cannot create a temporary directory\n";
        return 1;
    }
    environment.fixturePath = fixture;
    environment.supportDir = environment.workDir.path().toStdString();
    // LocalDatabase is given just a directory, so the copy has to carry the file name it looks
    // for.
    const QString copy = environment.workDir.filePath(LocalDatabase::kDatabaseFileName);
    std::cerr << "copying " << fixture.toStdString() << " to " << copy.toStdString() << "\n";
    if (!QFile::copy(fixture, copy)) {
        std::cerr << "cannot copy the fixture\n";
        return 1;
    }

    int status = 0;
    try {
        environment.database = std::make_unique<LocalDatabase>(environment.workDir.path());
        // A fixed clock: the record times do not depend on the day the benchmark runs.
        const QDateTime fixed(QDate(2026, 12, 1), QTime(10, 0));
        // The repository refers to the database, which is why that is created first. The clock
        // captures the time by value, so it stays valid after this block has ended.
        environment.repository = std::make_unique<WarehouseRepository>(*environment.database, [fixed] { return fixed; });
        environment.db = environment.database->open().getHandle();
        if (!synchronous.empty()) {
            // Fewer fsyncs per commit take disk latency out of the comparison; the
            // marker file is still synced on both sides.
            exec(environment.db, ("PRAGMA synchronous=" + synchronous).c_str());
        }
        // Comes before registerAll, so that the pools and the saved state are complete when the
        // first benchmark runs.
        loadPools(environment);
        std::cerr << "pools: " << environment.ordinary.size() << " ordinary, " << environment.specs.size()
                  << " specification, " << environment.dated.size() << " dated (" << environment.batches.size()
                  << " batches), " << environment.serials.size() << " serial goods\n";

        registerAll();
        runAndPrintRatios(format, kOperations);
    } catch (const std::exception& error) {
        std::cerr << "failed: " << error.what() << "\n";
        // Reached when opening the database, loading the pools or running the report throws.
        // Errors within a write benchmark's loop are caught in writeLoop and do not change the
        // exit status here.
        status = 1;
    }
    // Statements prepared by the baselines are static; leaving without running
    // their destructors keeps them from finalizing after the connection closed.
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no destructors, so the temporary directory with the copied database is deleted by
    // hand. For the same reason the output streams are flushed first.
    environment.workDir.remove();
    std::_Exit(status);
}
