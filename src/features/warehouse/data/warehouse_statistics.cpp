// Record pages, the warehouse summary and best sellers.
#include "features/warehouse/data/warehouse_repository.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/record_pages.h"
#include "utils/number_text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <string_view>
#include <unordered_map>
#include <vector>

using NumberText::parseStoredDouble;

namespace {

// The sums of one row of aggregates; a sum over no rows (null) as 0.
std::vector<double> sumQuery(SQLite::Database& db, const std::string& sql, const QString& parameter)
{
    SQLite::Statement query(db, sql);
    // Only one placeholder is bound, so the SQL passed in must hold exactly one "?", whatever
    // number of sums it selects.
    query.bind(1, parameter.toStdString());
    // Sized from the column count before stepping, so callers may index each selected sum even
    // when no row comes back.
    std::vector<double> sums(std::size_t(query.getColumnCount()), 0.0);
    if (query.executeStep()) {
        for (int i = 0; i < query.getColumnCount(); ++i)
            sums[std::size_t(i)] = query.getColumn(i).isNull() ? 0 : query.getColumn(i).getDouble();
    }
    return sums;
}

// A numeric text as SQLite reads it: trimmed, blank or null as 0. (Written
// without nullif and coalesce on the text: each of those copies the text, a
// third of the month figures' time; cast('' as real) is 0 already.)
std::string realOf(const std::string& column)
{
    // The argument is pasted into the SQL as it stands, so it must be a column name from the code,
    // never user text. " 12.5 " reads as 12.5 and null as 0.
    return "coalesce(cast(trim(" + column + ") as real), 0.0)";
}

} // namespace

// Shared by both record lists. The flag picks the filter's conditions and the reader's layout
// while the family picks the table, so the two arguments must describe the same direction.
QList<WarehouseRecord> WarehouseRepository::_queryStatisticsPaged(const StatisticsFilter& filter, int offset,
                                                                  int limit, bool isStockOut, TableFamily family,
                                                                  int warehouseId)
{
    return RecordPages::collect<WarehouseRecord>(
        m_database, family, warehouseId, filter.buildSqlWhere(isStockOut), offset, limit,
        [isStockOut](Db::Query& page, QList<WarehouseRecord>& records) {
            // One reader is built per page query and then reused for each row that query steps
            // through.
            const WarehouseRecord::Reader reader(page, isStockOut);
            while (page.step())
                records.append(reader.read());
        },
        filter.ascending);
}

QList<WarehouseRecord> WarehouseRepository::fetchStockIn(const StatisticsFilter& filter, int warehouseId, int offset,
                                                         int limit)
{
    return _queryStatisticsPaged(filter, offset, limit, false, TableFamily::statisticsStorage, warehouseId);
}

QList<WarehouseRecord> WarehouseRepository::fetchStockOut(const StatisticsFilter& filter, int warehouseId, int offset,
                                                          int limit)
{
    return _queryStatisticsPaged(filter, offset, limit, true, TableFamily::exwarehouse, warehouseId);
}

// Each block below checks that its table exists before querying it, because SQLite refuses to
// prepare a statement naming a missing table. A skipped block leaves its figures at the summary's
// defaults.
WarehouseSummary WarehouseRepository::fetchSummary(int nearExpiryDays, int warehouseId)
{
    SQLite::Database& db = m_database.open();
    // One clock reading serves both the month prefix and the expiry limit, so the figures agree
    // even if midnight passes during the queries.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // A clock at 17 May 2024 gives "2024-05%", which matches creation times by their leading text,
    // so it relies on them being stored year first.
    const QString month = now.toString(QStringLiteral("yyyy-MM")) + QLatin1Char('%');
    const std::string storage = tableName(TableFamily::storage, warehouseId);
    const std::string stockIn = tableName(TableFamily::statisticsStorage, warehouseId);
    const std::string stockOut = tableName(TableFamily::exwarehouse, warehouseId);
    const std::string sn = tableName(TableFamily::snGoodsInfo, warehouseId);
    const std::string fresh = tableName(TableFamily::freshGoodsStorageList, warehouseId);
    const bool hasStorage = Db::tableExists(db, storage);
    const bool hasSn = Db::tableExists(db, sn);

    WarehouseSummary summary;
    if (hasStorage) {
        const QHash<QString, double> snPrices = _snPurchasePriceMap(db, warehouseId);
        const QStringList kindList = _goodsKindList(db, warehouseId);
        const QSet<QString> kinds(kindList.cbegin(), kindList.cend());
        SQLite::Statement goods(db, "select BG_goodsKind, BG_goodsCount, BG_goodsSinglePrice, BG_goodsQRCode, "
                                    "BG_averageCostPrice, BG_purchasePrice from " + storage);
        double quantity = 0;
        double cost = 0;
        while (goods.executeStep()) {
            // Written as a negated comparison so that a NaN count is skipped along with zero and
            // negative ones. Goods whose kind is not in the warehouse's kind list add neither
            // quantity nor cost.
            const double count = parseStoredDouble(Db::rawText(goods, 1));
            if (!(count > 0) || !kinds.contains(Db::text(goods, 0)))
                continue;
            quantity += count;
            cost += _inventoryCostForRow(Db::rawText(goods, 2), Db::text(goods, 3), count, Db::rawText(goods, 4),
                                         Db::rawText(goods, 5), snPrices);
        }
        // Rounding waits until the totals are complete, so no per-row rounding error builds up.
        summary.stockQuantity = NumberText::roundQuantity(quantity);
        summary.inventoryCost = NumberText::roundMoney(cost);
    }

    // Monthly figures count records by their creation time, each table in one
    // pass along its creation-time index.
    const std::string monthWhere = " where BG_bg_createTime like ?";
    // Yields two select items in a fixed order, quantity then amount, and the indexes into the
    // sums below depend on it. The amount column is chosen by what the table has. The cast needs
    // no trim, since SQLite ignores spaces around the number.
    auto amountSum = [&db](const std::string& table, const char* alias) {
        const std::string prefix = alias ? std::string(alias) + "." : std::string();
        const char* column = Db::hasColumn(db, table, "BG_goodsPrice") ? "BG_goodsPrice" : "BG_goodsSinglePrice";
        return "sum(" + realOf(prefix + "BG_goodsCount") + "), sum(coalesce(cast(" + prefix + column + " as real), 0.0))";
    };
    if (Db::tableExists(db, stockIn)) {
        const std::vector<double> sums = sumQuery(db, "select " + amountSum(stockIn, nullptr) + " from " + stockIn + monthWhere, month);
        summary.monthInQuantity = NumberText::roundQuantity(sums[0]);
        summary.monthInAmount = NumberText::roundMoney(sums[1]);
    }

    if (Db::tableExists(db, stockOut)) {
        // Earnings are worked out per record by the first case that applies. Allotted records,
        // those marked 盘出 and those with zero quantity earn 0, yet they still count in the
        // quantity and amount sums.
        const std::string quantity = realOf("e.BG_goodsCount");
        const std::string amount = realOf("e.BG_goodsPrice");
        // Unit cost for records that carry no cost of their own. A lookup that finds no row gives
        // null, and coalesce moves on to the next one. Among goods rows of the same kind and name,
        // the lowest sort number wins.
        std::string fallbackCost = "coalesce(";
        if (hasStorage)
            fallbackCost += "(select case when trim(s.BG_goodsSinglePrice) <> '' then cast(s.BG_goodsSinglePrice as real) "
                            "when trim(s.BG_purchasePrice) <> '' then cast(s.BG_purchasePrice as real) else 0 end from "
                + storage + " s where s.BG_goodsKind = e.BG_goodsKind and s.BG_goodsName = e.BG_goodsName order by "
                + realOf("s.BG_sortNum") + " asc limit 1), ";
        // Matches the record's whole code text against one serial code; the newest row with a
        // price is used.
        if (hasSn)
            fallbackCost += "(select cast(sn.BG_purchasePrice as real) from " + sn
                + " sn where sn.BG_snCode = e.BG_goodsQRCode and trim(sn.BG_purchasePrice) <> '' "
                  "order by sn.BG_bg_id desc limit 1), ";
        fallbackCost += "0)";
        // A null flag, remark or old price tests false here, as the blank text would.
        std::string earnings = "sum(case when e.BG_isAllot = 'yes' or e.BG_goodsMark like '%盘出%' or "
            + quantity + " = 0 then 0 when trim(e.BG_goodsOldPurchasePrice) <> '' then " + amount
            + " - cast(trim(e.BG_goodsOldPurchasePrice) as real) * " + quantity;
        // The old purchase price is per unit, while this total covers the whole record and is
        // subtracted once. For an amount of 100 and quantity 4, an old price of 15 earns 100 - 60
        // = 40; with that blank, a total of 70 earns 30.
        if (Db::hasColumn(db, stockOut, "BG_totalPurchasePrice"))
            earnings += " when " + realOf("e.BG_totalPurchasePrice") + " > 0 then " + amount + " - " + realOf("e.BG_totalPurchasePrice");
        // With neither cost on the record, a fallback unit cost of 12 on the same sale earns 100 -
        // 48 = 52.
        earnings += " else " + amount + " - " + fallbackCost + " * " + quantity + " end)";
        const std::vector<double> sums = sumQuery(
            db, "select " + amountSum(stockOut, "e") + ", " + earnings + " from " + stockOut + " e where e.BG_bg_createTime like ?",
            month);
        summary.monthOutQuantity = NumberText::roundQuantity(sums[0]);
        summary.monthOutAmount = NumberText::roundMoney(sums[1]);
        summary.monthEarnings = NumberText::roundMoney(sums[2]);
    }

    if (Db::tableExists(db, fresh)) {
        // Only an upper bound, and inclusive: batches already expired are counted as well as those
        // about to expire.
        const QDateTime limit = now.addDays(nearExpiryDays);
        SQLite::Statement batches(db, "select BG_expirationTime from " + fresh
                                          + " where trim(BG_expirationTime) <> ''");
        // Batches share a few hundred expiry texts, and each reading is a
        // local-time conversion (a time-zone lookup): each text is read once.
        std::unordered_map<std::string, bool, Db::TextHash, std::equal_to<>> nearByText;
        while (batches.executeStep()) {
            const char* raw = Db::rawText(batches, 0);
            // The view borrows the current row's bytes, so a known text is found without building
            // a string. It must not outlive the step, which is why the map stores its own copy.
            const std::string_view text = raw ? std::string_view(raw, std::size_t(batches.getColumn(0).getBytes()))
                                              : std::string_view();
            auto known = nearByText.find(text);
            if (known == nearByText.end()) {
                const auto expiry = parseExpiryDateTime(Db::text(batches, 0));
                // An expiry text that cannot be parsed is remembered as not near, so its batches
                // are not counted.
                known = nearByText.emplace(std::string(text), expiry && *expiry <= limit).first;
            }
            // Counts batches, not distinct texts: three batches sharing one near expiry add 3.
            if (known->second)
                ++summary.nearExpiryCount;
        }
    }
    return summary;
}

QList<TopSellingProduct> WarehouseRepository::fetchTopSellingProducts()
{
    SQLite::Database& db = m_database.open();
    // The ranking covers warehouse 1 only.
    const std::string stockOut = tableName(TableFamily::exwarehouse, 1);
    QList<TopSellingProduct> products;
    if (!Db::tableExists(db, stockOut))
        return products;
    // The inner select first narrows to the 1000 latest records, ties broken by id, so the ranking
    // reflects recent sales rather than the whole table. Grouping uses kind and name but only the
    // name is returned, so one name may appear twice under different kinds.
    SQLite::Statement query(db, "select BG_goodsName, sum(" + realOf("BG_goodsPrice") + ") as total from (select "
                                "BG_goodsKind, BG_goodsName, BG_goodsPrice from " + stockOut
                                    + " order by BG_goodsStorageTime desc, BG_bg_id desc limit 1000) group by BG_goodsKind, "
                                      "BG_goodsName having total > 0 order by total desc limit 10");
    while (query.executeStep())
        products.append({Db::text(query, 0), NumberText::roundMoney(query.getColumn(1).getDouble())});
    return products;
}

SpecOptions WarehouseRepository::fetchSpecOptions(int warehouseId)
{
    // This and the two lookups below go through a short-lived repository over the same database,
    // so nothing is kept between calls.
    return ExtensionRepository(m_database).fetchSpecOptions(warehouseId);
}

QStringList WarehouseRepository::fetchCustomers(int warehouseId)
{
    return ExtensionRepository(m_database).fetchCustomers(warehouseId);
}

QStringList WarehouseRepository::fetchSuppliers(int warehouseId)
{
    return ExtensionRepository(m_database).fetchSuppliers(warehouseId);
}
