/*
 * Keeps the stock of a warehouse in SQLite: goods rows with a count and prices, the batches,
 * serial units and images that belong to them, and one record for each stock in or stock out. A
 * stock operation takes a time stamp, then does its work as one callback of write(), which commits
 * only when the callback returns, so a refusal thrown halfway leaves nothing committed. Inside,
 * the goods row is read first, its breakdown and its count are changed together, and prices follow
 * from what was read. The inventory goes the other way: it loads the side tables into memory and
 * joins them to the goods in one scan.
 */
#include "features/warehouse/data/warehouse_repository.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/stock_breakdown.h"
#include "utils/number_text.h"
#include "utils/smr_time.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

using NumberText::formattedNumber;
using NumberText::formattedQuantity;
using NumberText::plainNumber;
using NumberText::roundMoney;
using NumberText::roundQuantity;

namespace {

using Db::bindText;
using Db::column;
using Db::raw;

// Joins the serial codes of one goods in BG_goodsQRCode, and splitSerialCodes() cuts at the same
// sign: two codes are stored as "A1¥B2". Changing it would make the stored lists read as one long
// code.
const QString kSerialSeparator = QStringLiteral("¥");

// The goods columns the product edit may write.
constexpr std::array kEditedColumns{"BG_goodsKind",         "BG_goodsName",  "BG_goodsCount",     "BG_purchasePrice",
                                    "BG_salePrice",         "BG_averageCostPrice", "BG_goodsMark", "BG_goodsQRCode",
                                    "BG_goodsTag",          "BG_isWeightSalesModel", "BG_goodsParamsArr",
                                    "BG_firstUnit",         "BG_secondUnit", "BG_unitNum"};

// The name is pasted into SQL text, since SQLite cannot bind a table name as a parameter. Only a
// table family and a number go in, so no typed text reaches the statement this way.
std::string table(TableFamily family, int warehouseId)
{
    return tableName(family, warehouseId);
}


// Works on the raw column text without building a QString first, which the inventory uses for its
// per-row counts and prices.
double parse(const char* text)
{
    return NumberText::parseStoredDouble(text);
}

double parse(const QString& text)
{
    return NumberText::parseStoredDouble(text);
}





// Turns the amount of a stock out into the sale price to store on the goods: 25 for 2 units gives
// 12.5. `include` tells the caller whether to write it at all. It is false when the quantity is
// zero or negative, and also when the unit price is zero, negative or rounds to zero, so a free
// stock out leaves the sale price of the goods as it was.
QString unitSalePriceText(double amount, double quantity, bool* include)
{
    const double unit = quantity > 0 ? roundMoney(amount / quantity) : 0;
    *include = unit > 0;
    return formattedNumber(unit);
}

QString goodsNotFound(const QString& kind, const QString& name)
{
    return QStringLiteral("未找到库存商品：") + kind + QStringLiteral(" / ") + name;
}

QString notEnoughStock(double stock, double quantity)
{
    return QStringLiteral("库存不足：当前 ") + formattedQuantity(stock) + QStringLiteral("，需要 ")
        + formattedQuantity(quantity);
}

// Used by the detailed stock out for two cases: a negative pick, and a total that is zero or less
// after rounding.
const QString kQuantityNotPositive = QStringLiteral("出库数量必须大于 0");

// The goods row a stock operation works on: the lowest sort number text first.
std::string goodsLookup(const std::string& columns, int warehouseId)
{
    // Kind is parameter 1 and name parameter 2. The stock operations then update by the BG_bg_id
    // of the row found here and not by kind and name, so a second row with the same pair would not
    // get its count changed along with it.
    return "select " + columns + " from " + table(TableFamily::storage, warehouseId)
        + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1";
}

// A goods row as the stock operations need it, read before any of them writes.
struct HeldGoods {
    // Its rowId is what the updates bind to BG_bg_id, and its count is the stock before the
    // operation; neither follows later writes.
    StockBreakdown::Goods goods;
    // The cost and the prices stay as stored text because blank differs from zero:
    // nextAverageCostPrice() falls back to the purchase price when the average cost is blank, but
    // takes a stored "0" as a cost of zero.
    QString averageCost;
    QString purchasePrice;
    QString salePrice;
    // The unit price of a serial goods, kept so that a serial stock in that brings no price can
    // write the old one back.
    QString singlePrice;
    QString unitCost; // what a stock out records as the cost of a unit
    QString barcode;
    // The stored flag by itself, which goods.type does not show: typeOf() asks for a serial unit
    // price first, so a flagged goods can still come out as serial.
    bool dated = false;
};

// Gives no value when the pair has no row. Stock in takes that as a new goods to insert, stock out
// as an error. The result is a copy, so the statement is finished on return and the caller can
// update the same row.
std::optional<HeldGoods> findGoods(SQLite::Database& db, int warehouseId, const QString& kind, const QString& name)
{
    SQLite::Statement row(db, goodsLookup("*", warehouseId));
    bindText(row, 1, kind);
    bindText(row, 2, name);
    if (!row.executeStep())
        return std::nullopt;
    HeldGoods held;
    held.goods = StockBreakdown::read(row);
    held.averageCost = column(row, "BG_averageCostPrice");
    held.purchasePrice = column(row, "BG_purchasePrice");
    held.salePrice = column(row, "BG_salePrice");
    held.singlePrice = column(row, "BG_goodsSinglePrice");
    // The first of the three that is not blank: with a blank average cost and a purchase price of
    // "8.50" a stock out records 8.50, and with all three blank it records "0".
    held.unitCost = WarehouseRepository::_firstNotEmpty(
        row, {"BG_averageCostPrice", "BG_purchasePrice", "BG_goodsSinglePrice"});
    held.barcode = column(row, "BG_goodsQRCode");
    held.dated = isYesFlag(column(row, "BG_isFreshGoodsModel"));
    return held;
}

// The refusal of a stock in whose kind does not fit the goods already booked.
[[noreturn]] void refuseType(const HeldGoods& held, const QString& what)
{
    // Being noreturn, it may stand as the last statement of a case: the switches in
    // specsToExtend() and addSnStockIn() have no break after it and still do not run on into the
    // next case.
    throw WarehouseStateError(what + StockBreakdown::goodsLabel(held.goods));
}

// Books `count` into an existing goods with the moving average cost. Dated
// goods also keep their dated flag; `specs` replaces the specification list.
void restockWithAverageCost(SQLite::Database& db, int warehouseId, const QString& recordTime, const HeldGoods& held,
                            double count, double purchasePrice, double salePrice, const QString& supplier,
                            bool dated, const std::optional<QList<SpecItem>>& specs = std::nullopt)
{
    // The stock without the new units. The moving average below weighs old stock against new, so
    // it needs this figure and not the sum.
    const double oldCount = held.goods.count;
    // The optional pieces change how many placeholders there are, so the binds run on a counter
    // and must keep the order of the text. `specs` adds a placeholder; `dated` adds a fixed value
    // and none. With `dated` false the flag is not mentioned, so a goods that is already dated
    // stays dated when it is restocked by plain quantity.
    SQLite::Statement update(db, "update " + table(TableFamily::storage, warehouseId)
                                     + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_purchasePrice = ?, "
                                       "BG_salePrice = ?, " + (dated ? "BG_isFreshGoodsModel = 'yes', " : "")
                                     + (specs ? "BG_goodsParamsArr = ?, " : "")
                                     + "BG_supplierName = ?, BG_averageCostPrice = ? where BG_bg_id = ?");
    int index = 1;
    bindText(update, index++, recordTime);
    // Rounded after the addition, so the noise of a binary sum such as 0.1 + 0.2 does not end up
    // in the stored text.
    bindText(update, index++, formattedQuantity(roundQuantity(oldCount + count)));
    bindText(update, index++, formattedNumber(purchasePrice));
    bindText(update, index++, formattedNumber(salePrice));
    if (specs)
        bindText(update, index++, SpecParams::encode(*specs));
    bindText(update, index++, supplier);
    bindText(update, index++, WarehouseRepository::nextAverageCostPrice(held.averageCost, held.purchasePrice, count,
                                                                       purchasePrice, oldCount));
    update.bind(index, held.goods.rowId);
    update.exec();
}

// Adds entries to a specification list: the same colour and size gains the
// count (its prices and thresholds stay), a new one is appended.
void mergeSpecEntries(QList<SpecItem>& specs, const QList<StockInSpecEntry>& entries, double salePrice)
{
    // An entry without a sale price takes the one of the whole stock in. Entries also merge with
    // each other, because each is added to the list the earlier ones already changed: red/M 2
    // followed by red/M 3 gives one specification of 5.
    for (const StockInSpecEntry& entry : entries) {
        StockBreakdown::mergeSpec(specs, {entry.color, entry.size, entry.count, entry.purchasePrice,
                                          entry.salePrice.isEmpty() ? plainNumber(salePrice) : entry.salePrice,
                                          {}, {}, {}});
    }
}

// The specification list an existing goods starts from when it is booked by
// specification: its own, or for an ordinary goods with stock one default
// specification holding that stock, so the count stays the sum of the list.
QList<SpecItem> specsToExtend(const HeldGoods& held)
{
    // For example, an ordinary goods with 5 in stock starts from one specification without colour
    // or size holding 5, at the goods' own prices. Booking red/M 3 on top gives a list that sums
    // to 8, the same as the new count. With no stock the list starts empty.
    switch (held.goods.type) {
    case GoodsType::spec:
        return held.goods.specs;
    case GoodsType::date:
        refuseType(held, QStringLiteral("批次商品不能按规格入库："));
    case GoodsType::serial:
        refuseType(held, QStringLiteral("序列号商品不能按规格入库："));
    case GoodsType::normal:
        break;
    }
    QList<SpecItem> specs;
    if (held.goods.count > 0)
        specs.append({{}, {}, held.goods.count, held.purchasePrice, held.salePrice, {}, {}, {}});
    return specs;
}

} // namespace

// Holds the message twice: as UTF-8 for what(), which any handler of std::exception can read, and
// as the QString it came from, so that showing it needs no conversion back.
WarehouseStateError::WarehouseStateError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// The clock may be empty; stamp() then uses the system time. Passing one makes the written times
// predictable.
WarehouseRepository::WarehouseRepository(LocalDatabase& database, Clock clock)
    : m_database(database), m_clock(std::move(clock))
{
}

// ---------------------------------------------------------------- shared forms

QString WarehouseRepository::_formatNumber(double value)
{
    return formattedNumber(value);
}

QString WarehouseRepository::_numStr(double value)
{
    return plainNumber(value);
}

QList<SpecItem> WarehouseRepository::_parseSpecParams(const QString& text)
{
    return SpecParams::parse(text);
}

QString WarehouseRepository::_encodeSpecParams(const QList<SpecItem>& specs)
{
    return SpecParams::encode(specs);
}

bool WarehouseRepository::_tableExists(SQLite::Database& db, const std::string& name)
{
    return Db::tableExists(db, name);
}

bool WarehouseRepository::_hasColumn(SQLite::Database& db, const std::string& name, const std::string& columnName)
{
    return Db::hasColumn(db, name, columnName);
}

// The order of the list is the order of preference. Only the test trims; the value goes back as
// stored, with its own precision. A stored "0" is not blank, so it wins over the columns after it.
QString WarehouseRepository::_firstNotEmpty(const SQLite::Statement& row, std::initializer_list<const char*> columns)
{
    for (const char* name : columns) {
        const QString value = column(row, name);
        if (!value.trimmed().isEmpty())
            return value;
    }
    return QStringLiteral("0");
}

QString WarehouseRepository::_imageKey(const QString& kind, const QString& name)
{
    // Images belong to a goods through this text and not through a row id, so a rename has to
    // rewrite BG_imageName, as updateProduct() does. ImageMap::find() builds the same form by hand
    // and must change together with this.
    return kind + QLatin1Char('_') + name;
}

QStringList WarehouseRepository::splitSerialCodes(const QString& text)
{
    // Pieces are trimmed and empty ones dropped: " A1 ¥¥B2" gives A1 and B2, and an empty text
    // gives an empty list. Duplicates and the stored order are kept, so callers that need distinct
    // codes remove them themselves.
    QStringList codes;
    for (const QString& piece : text.split(kSerialSeparator)) {
        const QString code = piece.trimmed();
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

// The stock operations call this once, before write(), and use the one result for all they book,
// so the record, the goods row and the new batch of one operation share a time.
WarehouseRepository::Stamp WarehouseRepository::stamp()
{
    // The clock only proposes a time. What nextStampMilliseconds() returns is what gets written,
    // so code that needs the time of an operation must use the stamp and not ask the clock again.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return stampAt(m_database.nextStampMilliseconds(now.toMSecsSinceEpoch()));
}

WarehouseRepository::Stamp WarehouseRepository::stampAfter(const Stamp& previous)
{
    // Starts from the earlier stamp instead of the clock. It serves an operation that inserts two
    // batches, since the id of a batch is made from its record time and the two must differ.
    return stampAt(m_database.nextStampMilliseconds(previous.milliseconds));
}

WarehouseRepository::Stamp WarehouseRepository::stampAt(qint64 ms) const
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms);
    // Both texts are forms of the same instant. The milliseconds travel along so that stampAfter()
    // can continue from them.
    return {SmrTime::recordTime(time), SmrTime::storageTime(time), ms};
}

// The frame of the changes made here. If `work` throws, commitChange() is not reached, so a
// callback may write first and refuse later: addStockIn() inserts its record before the breakdown
// has had a chance to refuse the quantity. Work that belongs together has to sit in one callback,
// because each call is a transaction of its own.
void WarehouseRepository::write(const std::function<void(SQLite::Database&)>& work)
{
    SQLite::Database& db = m_database.open();
    Db::Transaction transaction(db);
    work(db);
    m_database.commitChange(transaction);
}

// ---------------------------------------------------------------- inventory

QHash<QString, double> WarehouseRepository::_snPurchasePriceMap(SQLite::Database& db, int warehouseId)
{
    QHash<QString, double> prices;
    const std::string sn = table(TableFamily::snGoodsInfo, warehouseId);
    // Without the table the map is empty, and a serial goods is then valued at its own unit price
    // for each code.
    if (!Db::tableExists(db, sn))
        return prices;
    SQLite::Statement query(db, "select BG_snCode, BG_purchasePrice from " + sn
                                    + " where coalesce(nullif(trim(BG_snCode), ''), '') != ''");
    while (query.executeStep()) {
        const QString code = Db::text(query, 0);
        const char* price = Db::rawText(query, 1);
        // A unit without a price is left out instead of entered as 0. The lookup in
        // _inventoryCostForRow() then takes the unit price of the goods, where a 0 would make the
        // unit cost nothing.
        if (code.isEmpty() || !price || !*price)
            continue;
        // If a code has several rows, the one read last replaces the others.
        prices.insert(code, parse(price));
    }
    return prices;
}

QStringList WarehouseRepository::_goodsKindList(SQLite::Database& db, int warehouseId)
{
    const std::string info = table(TableFamily::userInfo, warehouseId);
    if (!Db::tableExists(db, info))
        return {};
    QString stored;
    {
        // The row with key '1005' is the one saveKinds() writes, so it is asked first.
        SQLite::Statement query(db, "select BG_goodsKindStr from " + info + " where BG_userInfoKey = '1005' limit 1");
        if (query.executeStep())
            stored = Db::text(query, 0);
    }
    if (stored.trimmed().isEmpty()) {
        // Reached when that row is absent or blank: some other row with a non-blank list then
        // serves, so a list kept under another key is still found. If there is none either, the
        // result is an empty list.
        SQLite::Statement query(db, "select BG_goodsKindStr from " + info
                                        + " where nullif(trim(coalesce(BG_goodsKindStr, '')), '') is not null limit 1");
        stored = query.executeStep() ? Db::text(query, 0) : QString();
    }
    QStringList kinds;
    // The counterpart of the join in saveKinds(). "drinks, ,snacks," gives two kinds; empty pieces
    // are dropped and the order is kept.
    for (const QString& piece : stored.split(QLatin1Char(','))) {
        const QString kind = piece.trimmed();
        if (!kind.isEmpty())
            kinds.append(kind);
    }
    return kinds;
}

WarehouseRepository::FreshBatchMap WarehouseRepository::_freshBatchMap(SQLite::Database& db, int warehouseId)
{
    FreshBatchMap map;
    const std::string fresh = table(TableFamily::freshGoodsStorageList, warehouseId);
    if (!Db::tableExists(db, fresh))
        return map;
    // The case expression puts batches without an expiry after the dated ones, since a blank text
    // would otherwise sort first. A goods therefore lists its batches in the order in which
    // StockBreakdown::take() uses them up.
    Db::Query query(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount, BG_freshGoodsId, "
                        "BG_goodsStorageTime, BG_expirationTime from " + fresh
                            + " order by case when trim(coalesce(BG_expirationTime, '')) = '' then 1 else 0 end, "
                              "BG_expirationTime asc");
    while (query.step()) {
        // A batch with nothing left is not shown in the inventory, though its row can still exist,
        // for instance after the product page set its count to 0.
        const double count = parse(query.raw(2));
        if (!(count > 0))
            continue;
        map.add(query.view(0), query.view(1), {count, query.text(4), query.text(5)});
    }
    return map;
}

namespace {
// The size of the bit filters below: 65536 bits, which is 1024 words of 64 bits or 8 KB. Setting
// and testing a bit must use the same size, or names that are present would be reported as absent.
constexpr std::size_t kNameBits = 1024 * 64;
}

// Stores by name first and by kind within the name, so that neither adding nor finding has to
// build a joined key. Batches are appended in the order they arrive, so the expiry order of the
// query in _freshBatchMap() survives into each goods' list.
void WarehouseRepository::FreshBatchMap::add(std::string_view kind, std::string_view name, RecordFreshBatch batch)
{
    // Marks the name in the filter that find() asks first. Bit 130, for example, is bit 2 of word
    // 2.
    const std::size_t bit = Db::TextHash{}(name) % kNameBits;
    names[bit / 64] |= std::uint64_t(1) << (bit % 64);
    // Looked up by view first, so the text of a name is copied only when the name is new.
    auto found = byName.find(name);
    if (found == byName.end())
        found = byName.emplace(std::string(name), std::vector<Goods>{}).first;
    std::vector<Goods>& goods = found->second;
    // A plain search, since it runs only over the kinds that share this one name.
    auto entry = std::find_if(goods.begin(), goods.end(), [kind](const Goods& g) { return g.kind == kind; });
    if (entry == goods.end())
        entry = goods.insert(goods.end(), {std::string(kind), {}});
    entry->batches.append(std::move(batch));
}

QList<RecordFreshBatch> WarehouseRepository::FreshBatchMap::find(std::string_view kind, std::string_view name) const
{
    // A clear bit proves that the name has no batches and ends the search without touching the
    // map. A set bit proves nothing, because two names may fall on the same bit, so the map still
    // has the last word.
    const std::size_t bit = Db::TextHash{}(name) % kNameBits;
    if (!(names[bit / 64] & (std::uint64_t(1) << (bit % 64))))
        return {};
    const auto found = byName.find(name);
    if (found == byName.end())
        return {};
    for (const Goods& goods : found->second) {
        if (goods.kind == kind)
            return goods.batches;
    }
    return {};
}

double WarehouseRepository::_inventoryCostForRow(const char* singlePrice, const QString& qrCode, double count,
                                                const char* averageCost, const char* purchasePrice,
                                                const QHash<QString, double>& snPrices)
{
    // A unit price that is not blank marks a serial goods, which is valued code by code. With a
    // unit price of 100 and the codes A and B, of which A was bought at 80, the cost is 80 + 100 =
    // 180, and `count` plays no part. Only a serial goods without codes uses it, as unit price
    // times count.
    if (!NumberText::isBlank(singlePrice)) {
        const double fallback = parse(singlePrice);
        const QStringList codes = splitSerialCodes(qrCode);
        if (codes.isEmpty())
            return fallback * count;
        double cost = 0;
        for (const QString& code : codes)
            cost += snPrices.value(code, fallback);
        return cost;
    }
    // Only a blank average cost gives way to the purchase price; a stored "0" counts as a cost of
    // zero. A count of 3 with a blank average and a purchase price of 4 gives 12.
    return (NumberText::isBlank(averageCost) ? parse(purchasePrice) : parse(averageCost)) * count;
}

namespace {

// Every goods column the inventory reads: WarehouseRecord::Reader in its
// stock-in form, and the cost. Naming them instead of "*" spares SQLite
// copying a third of each row that nothing reads.
constexpr std::array<std::string_view, 18> kInventoryColumns{
    "BG_bg_id",          "BG_bg_updateTime",      "BG_goodsKind",       "BG_goodsName",
    "BG_goodsCount",     "BG_goodsStorageTime",   "BG_goodsQRCode",     "BG_goodsMark",
    "BG_goodsSinglePrice", "BG_purchasePrice",    "BG_salePrice",       "BG_averageCostPrice",
    "BG_isWeightSalesModel", "BG_goodsParamsArr", "BG_isFreshGoodsModel", "BG_firstUnit",
    "BG_supplierName",   "BG_goodsTag",
};

} // namespace

// Gives row ids only, latest update first. The position of an id in this result is the place of
// its record in the list that fetchInventory() returns.
std::string WarehouseRepository::_inventoryOrderStatement(int warehouseId)
{
    // Read from the update-time index alone, without touching a goods row.
    return "select rowid from " + table(TableFamily::storage, warehouseId) + " order by BG_bg_updateTime desc";
}

std::string WarehouseRepository::_inventoryStatement(SQLite::Database& db, int warehouseId)
{
    const std::string storage = table(TableFamily::storage, warehouseId);
    // Those the table has: an older file may lack some, which then read as null.
    std::string columns;
    // The columns come out in the order of the table, not in that of the array above, so whoever
    // reads the result must find them by name, as fetchInventory() does.
    Db::Query info(db, "select name from pragma_table_info('" + storage + "')");
    while (info.step()) {
        const std::string_view name = info.view(0);
        if (std::find(kInventoryColumns.begin(), kInventoryColumns.end(), name) != kInventoryColumns.end())
            columns.append(", ").append(name);
    }
    // The row id stands first in any case, so each column found can be appended with a leading
    // comma, even if none is. There is no order clause: the caller places the rows itself and
    // profits from a plain table scan.
    return "select rowid as goods_row" + columns + " from " + storage;
}

namespace {

// The newest non-blank image of each image name, keyed by the stored UTF-8.
// Looked up here rather than joined in SQL: the join built an index on the
// grouped images and probed it with a joined text for every goods, which cost
// nearly as much as reading the goods rows.
class ImageMap {
public:
    // Reads all usable images of the warehouse once and fills the map and the filter together.
    // Nothing is added later, so find() can rely on the two agreeing.
    ImageMap(SQLite::Database& db, int warehouseId)
    {
        // With max() SQLite takes the other columns from the row holding the maximum id.
        Db::Query query(db, "select BG_imageName, BG_imageUrl, max(BG_bg_id) from "
                                + table(TableFamily::goodsImage, warehouseId)
                                + " where nullif(trim(BG_imageUrl), '') is not null group by BG_imageName");
        while (query.step()) {
            const std::string_view name = query.view(0);
            if (!name.data()) // a null name matches no goods
                continue;
            // Hashes the stored image name, while find() hashes the text it joins from kind and
            // name. The two meet only if they are the same bytes.
            const std::size_t b = bit(name);
            m_names[b / 64] |= std::uint64_t(1) << (b % 64);
            m_urls.emplace(std::string(name), query.text(1));
        }
    }

    // The image of kind || '_' || name, which is null when either is. `key` is
    // scratch space kept across rows.
    QString find(std::string_view kind, std::string_view name, std::string& key) const
    {
        if (!kind.data() || !name.data())
            return {};
        // Reuses the caller's buffer: once it has grown to the longest key seen, joining the next
        // one needs no new memory.
        key.assign(kind).append(1, '_').append(name);
        // Most goods have no image: one bit test spares them the map.
        const std::size_t b = bit(key);
        if (!(m_names[b / 64] & (std::uint64_t(1) << (b % 64))))
            return {};
        const auto found = m_urls.find(std::string_view(key));
        return found == m_urls.end() ? QString() : found->second;
    }

private:
    static std::size_t bit(std::string_view name) { return Db::TextHash{}(name) % kNameBits; }

    // The transparent comparison, together with the hash, allows a search by view, so no
    // std::string has to be made for it.
    std::unordered_map<std::string, QString, Db::TextHash, std::equal_to<>> m_urls;
    // One bit per hash value of a name that has an image. It may say yes for a name without one,
    // but not no for a name that has one.
    std::vector<std::uint64_t> m_names = std::vector<std::uint64_t>(kNameBits / 64);
};

} // namespace

// Works in two passes. The first reads the display order as pairs of row id and place: ids 7, 3, 5
// from newest to oldest give (7,0), (3,1), (5,2). Sorted by id they are (3,1), (5,2), (7,0). The
// second pass scans the table in id order, so it meets row 3 first and writes it straight to place
// 1, and the list is in display order without sorting whole records.
QList<WarehouseRecord> WarehouseRepository::fetchInventory(int warehouseId)
{
    SQLite::Database& db = m_database.open();
    // Every read below sees the same state of the tables.
    Db::Transaction snapshot(db);
    QList<WarehouseRecord> records;
    {
        // The order first, from the update-time index, then the rows in table
        // order, each put in its place: fetching whole rows along the index
        // cost a table seek per row, and sorting them cost more.
        std::vector<std::pair<qint64, qsizetype>> places; // (row id, place), by row id
        {
            Db::Query order(db, _inventoryOrderStatement(warehouseId));
            while (order.step())
                places.emplace_back(order.integer(0), qsizetype(places.size()));
        }
        // Both ways of finding a place below depend on this order: the step to the next pair and
        // the binary search.
        std::sort(places.begin(), places.end());

        Db::Query query(db, _inventoryStatement(db, warehouseId));
        // This and the next few lines load the side tables whole, so the loop over the goods runs
        // no query of its own.
        const ImageMap images(db, warehouseId);
        const QHash<QString, double> snPrices = _snPurchasePriceMap(db, warehouseId);
        const QStringList kindList = _goodsKindList(db, warehouseId);
        const QSet<QString> kinds(kindList.cbegin(), kindList.cend());
        const FreshBatchMap batches = _freshBatchMap(db, warehouseId);

        const WarehouseRecord::Reader reader(query, false);
        // Column positions are looked up once here and used as plain indexes in the loop.
        const int rowColumn = query.column("goods_row");
        const int singlePrice = query.column("BG_goodsSinglePrice");
        const int averageCost = query.column("BG_averageCostPrice");
        const int purchasePrice = query.column("BG_purchasePrice");
        const int kindColumn = query.column("BG_goodsKind");
        const int nameColumn = query.column("BG_goodsName");

        // Sized before the pointer is taken, because growing the list later could move the records
        // away from under `target`. The scan assigns into records that already exist; since both
        // passes see the same snapshot, each place gets its row.
        records.resize(qsizetype(places.size()));
        WarehouseRecord* const target = records.data();
        std::string imageKey;
        std::size_t next = 0;
        while (query.step()) {
            // A table scan meets the rows in row id order, so the next place is
            // usually the right one; a search covers any other order.
            const qint64 row = query.integer(rowColumn);
            if (next >= places.size() || places[next].first != row) {
                // Places start at 0, so the pair (row, -1) sorts just before the pair of that row,
                // and the search lands on it if it exists.
                next = std::size_t(std::lower_bound(places.begin(), places.end(), std::pair(row, qsizetype(-1)))
                                   - places.begin());
                // Without this check a row that the order pass did not see would be written into
                // the place of another goods or past the end of the list.
                if (next >= places.size() || places[next].first != row)
                    throw std::logic_error("a goods row outside the inventory's snapshot");
            }
            WarehouseRecord& record = target[places[next].second];
            // The places are scattered: start fetching the next one's memory now.
            if (++next < places.size()) {
                // Only a hint to the processor that these addresses will be written soon; it does
                // not change the result. The step of 64 bytes touches each cache line of the
                // record once.
                const char* const bytes = reinterpret_cast<const char*>(&target[places[next].second]);
                for (std::size_t line = 0; line < sizeof(WarehouseRecord); line += 64)
                    __builtin_prefetch(bytes + line, 1);
            }

            record = reader.read();
            // Views into the current row, so they are used up before the next step() and not kept.
            const std::string_view kind = query.view(kindColumn);
            const std::string_view name = query.view(nameColumn);
            record.costAmount = _inventoryCostForRow(query.raw(singlePrice), record.qrCode, record.count,
                                                     query.raw(averageCost), query.raw(purchasePrice), snPrices);
            // Needs both: a kind that is in the stored kind list and some stock. A goods of an
            // unlisted kind still appears in the inventory, only with this flag off.
            record.statsVisible = kinds.contains(record.goodsKind) && record.count > 0;
            // Keyed by the pair itself: no joined text to build per row, and no "|" ambiguity.
            record.freshBatches = batches.find(kind, name);
            record.imageUrl = images.find(kind, name, imageKey);
        }
    }
    // The block above has ended, so its queries are already destroyed and none is still reading
    // when the snapshot is closed.
    snapshot.commit();
    return records;
}

// Collects what the product page edits: the goods row, its newest image and, by type, its serial
// units or its batches. No value means the goods does not exist. What it returns is later handed
// to updateProduct(), which compares it with the stored row, so a change in how a blank is
// presented here has to be matched there.
std::optional<ProductDetail> WarehouseRepository::fetchProductDetail(const QString& kind, const QString& name,
                                                                     int warehouseId)
{
    SQLite::Database& db = m_database.open();
    SQLite::Statement row(db, "select * from " + table(TableFamily::storage, warehouseId)
                                  + " where BG_goodsKind = ? and BG_goodsName = ? limit 1");
    bindText(row, 1, kind);
    bindText(row, 2, name);
    if (!row.executeStep())
        return std::nullopt;

    ProductDetail detail;
    // The key the page was opened with. It travels with the edit so that updateProduct() can still
    // find the row after the user changed the kind or the name.
    detail.oldKind = kind;
    detail.oldName = name;
    detail.goodsKind = column(row, "BG_goodsKind");
    detail.goodsName = column(row, "BG_goodsName");
    detail.goodsSinglePrice = column(row, "BG_goodsSinglePrice");
    detail.mark = column(row, "BG_goodsMark");
    detail.qrCode = column(row, "BG_goodsQRCode");
    detail.purchasePrice = parse(raw(row, "BG_purchasePrice"));
    detail.salePrice = parse(raw(row, "BG_salePrice"));
    const QString average = column(row, "BG_averageCostPrice");
    // A blank average cost is presented as the purchase price. updateProduct() knows this and does
    // not write the figure back as long as both prices are unchanged.
    detail.averageCostPrice = average.trimmed().isEmpty() ? detail.purchasePrice : parse(average);
    for (const QString& tag : column(row, "BG_goodsTag").split(QLatin1Char(','))) {
        if (!tag.trimmed().isEmpty())
            detail.tags.append(tag.trimmed());
    }
    detail.isWeighed = isYesFlag(column(row, "BG_isWeightSalesModel"));
    detail.isFresh = isYesFlag(column(row, "BG_isFreshGoodsModel"));
    detail.specs = SpecParams::parse(column(row, "BG_goodsParamsArr"));
    detail.firstUnit = column(row, "BG_firstUnit");
    detail.secondUnit = column(row, "BG_secondUnit");
    detail.unitNum = parse(raw(row, "BG_unitNum"));
    const double storedCount = parse(raw(row, "BG_goodsCount"));

    const std::string images = table(TableFamily::goodsImage, warehouseId);
    if (Db::tableExists(db, images)) {
        // Makes the same choice as ImageMap does for the inventory, the non-blank image with the
        // highest id, so list and page show the same picture.
        SQLite::Statement image(db, "select BG_imageUrl from " + images
                                        + " where BG_imageName = ? and nullif(trim(BG_imageUrl), '') is not null "
                                          "order by BG_bg_id desc limit 1");
        bindText(image, 1, _imageKey(kind, name));
        if (image.executeStep())
            detail.imageUrl = Db::text(image, 0);
    }

    // Serial is asked before dated, the same order as in typeOf().
    if (detail.isSN()) {
        const std::string sn = table(TableFamily::snGoodsInfo, warehouseId);
        // Prepared once and only if the table exists; without it the units are listed with the
        // goods' own unit price and no tag.
        std::optional<SQLite::Statement> unit;
        if (Db::tableExists(db, sn))
            unit.emplace(db, "select * from " + sn + " where BG_snCode = ? limit 1");
        for (const QString& code : splitSerialCodes(detail.qrCode)) {
            // Starts with the unit price of the goods, which the unit's own price replaces if it
            // has one. This is the same fallback the inventory uses for the cost.
            SnItem item{code, detail.goodsSinglePrice, {}, {}};
            if (unit) {
                // SQLite accepts new values on a statement that has been stepped only after a
                // reset, so each reused statement here is reset before its binds.
                unit->reset();
                bindText(*unit, 1, code);
                if (unit->executeStep()) {
                    item.goodsTag = column(*unit, "BG_goodsTag");
                    item.updateTime = column(*unit, "BG_bg_updateTime");
                    const QString price = column(*unit, "BG_purchasePrice");
                    if (!price.trimmed().isEmpty())
                        item.purchasePrice = price;
                }
            }
            detail.snItems.append(item);
        }
        // The column held the code list, which is in snItems by now; left in place it would show
        // up as a barcode. On saving, updateProduct() joins the text again from the codes.
        detail.qrCode.clear();
    } else if (detail.isFresh) {
        const std::string fresh = table(TableFamily::freshGoodsStorageList, warehouseId);
        if (Db::tableExists(db, fresh)) {
            // Ordered by storage time, not by expiry as in the inventory, and batches with a count
            // of 0 are included, so the page can show and edit them.
            SQLite::Statement batches(db, "select * from " + fresh
                                              + " where BG_goodsKind = ? and BG_goodsName = ? "
                                                "order by BG_goodsStorageTime asc");
            bindText(batches, 1, kind);
            bindText(batches, 2, name);
            while (batches.executeStep()) {
                FreshBatch batch{column(batches, "BG_freshGoodsId"), parse(raw(batches, "BG_goodsCount")),
                                 column(batches, "BG_goodsStorageTime"), column(batches, "BG_expirationTime")};
                detail.freshBatches.append(batch);
            }
        }
    }
    // The stored count, also where a file from another edition lets it differ
    // from the codes or batches: reading shows what is booked and rewrites nothing.
    detail.count = storedCount;
    return detail;
}

// Gives a text to show when the edit is refused and no value when it was saved. The refusals come
// before write(), so a refused edit has changed nothing. In between, the stored row is read again
// under the old key, the count is settled from the breakdown, and the columns whose value differs
// are collected; only those are written, followed by the batches, the serial units and the image
// names.
std::optional<QString> WarehouseRepository::updateProduct(const ProductDetail& detail)
{
    constexpr int warehouse = 1;
    const QString name = detail.goodsName.trimmed();
    if (detail.goodsKind.trimmed().isEmpty())
        return QStringLiteral("请选择商品种类");
    if (name.isEmpty())
        return QStringLiteral("请输入商品名称");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("商品名称不能包含 /");

    SQLite::Database& db = m_database.open();
    const std::string storage = table(TableFamily::storage, warehouse);
    // Compares the trimmed name, so a space typed after the name does not count as a rename.
    const bool keyChanged = detail.goodsKind != detail.oldKind || name != detail.oldName;
    if (keyChanged) {
        // A name is unique across kinds here: renaming a goods to one that exists under another
        // kind is refused too. Leaving out rows with the old name keeps the goods from colliding
        // with itself.
        SQLite::Statement taken(db, "select 1 from " + storage + " where BG_goodsName = ? and BG_goodsName != ? limit 1");
        bindText(taken, 1, name);
        bindText(taken, 2, detail.oldName);
        if (taken.executeStep())
            return QStringLiteral("库中已存在该商品名");
        // The name check passes when only the kind changes; the goods key must stay unique all the same.
        SQLite::Statement same(db, "select 1 from " + storage + " where BG_goodsKind = ? and BG_goodsName = ? limit 1");
        bindText(same, 1, detail.goodsKind);
        bindText(same, 2, name);
        if (same.executeStep())
            return QStringLiteral("该种类下已存在同名商品");
    }

    // The stored row and its breakdown, to tell whether this edit changed the breakdown.
    std::optional<StockBreakdown::Goods> stored;
    // The stored texts of the edited columns (none for null): a column whose
    // value the edit leaves as it was is not written at all.
    QHash<QByteArray, std::optional<QString>> storedText;
    {
        // Read under the old key, which the row still carries at this point.
        SQLite::Statement row(db, "select * from " + storage + " where BG_goodsKind = ? and BG_goodsName = ? limit 1");
        bindText(row, 1, detail.oldKind);
        bindText(row, 2, detail.oldName);
        if (row.executeStep()) {
            stored = StockBreakdown::read(row);
            for (const char* columnName : kEditedColumns) {
                const char* text = raw(row, columnName);
                storedText.insert(columnName, text ? std::optional<QString>(Db::fromStored(text, qsizetype(std::strlen(text))))
                                                   : std::nullopt);
            }
        }
    }
    // The goods went away while the page was open (a download, another device's edit).
    if (!stored)
        return QStringLiteral("商品不存在或已被删除");
    const std::string freshTable = table(TableFamily::freshGoodsStorageList, warehouse);
    QHash<QString, double> storedBatches; // batch id → count
    if (detail.isFresh && Db::tableExists(db, freshTable)) {
        // The batch counts as stored, also under the old key. They serve twice: to tell whether a
        // batch was edited, and to leave the text of an unedited one alone.
        SQLite::Statement batches(db, "select BG_freshGoodsId, BG_goodsCount from " + freshTable
                                          + " where BG_goodsKind = ? and BG_goodsName = ?");
        bindText(batches, 1, detail.oldKind);
        bindText(batches, 2, detail.oldName);
        while (batches.executeStep())
            storedBatches.insert(Db::text(batches, 0), parse(Db::rawText(batches, 1)));
    }

    // The count of a goods with a breakdown is the stored one unless the
    // breakdown itself was edited: selling by plain count (here or in another
    // edition) must not come back because someone edited the remark.
    double count = detail.count;
    const double storedCount = stored ? stored->count : detail.count;
    QString barcode;
    // Settles the count to store. A goods without a breakdown keeps the number typed on the page;
    // for the others the branches below choose between the stored count and one worked out from
    // the edited breakdown.
    if (detail.isSN()) {
        barcode = detail.snCodes().join(kSerialSeparator);
        QStringList before = stored ? stored->codes : QStringList();
        QStringList after = detail.snCodes();
        before.sort();
        after.sort();
        // Both lists were sorted first, so a mere change of order is no edit. A stored count of 5
        // with the codes A and B stays 5 while the codes are untouched; taking B away makes it 1.
        count = before == after ? storedCount : detail.snItems.size();
    } else {
        if (detail.isFresh) {
            bool edited = false;
            double sum = 0;
            // Starts as all stored batches and loses those the page sent. What remains still
            // belongs to the goods and is added to the sum: with b1 = 3 and b2 = 4 stored and only
            // b1 sent, as 5, the new count is 5 + 4 = 9.
            QHash<QString, double> unlisted = storedBatches;
            for (const FreshBatch& batch : detail.freshBatches) {
                sum += batch.count;
                if (batch.freshGoodsId.isEmpty())
                    continue;
                const auto found = storedBatches.constFind(batch.freshGoodsId);
                // A batch that is not among the stored ones counts as an edit, and so does a count
                // that moved by more than 0.0005. A smaller difference is taken as rounding and
                // leaves the stored count in place.
                if (found == storedBatches.constEnd() || std::fabs(*found - batch.count) > 0.0005)
                    edited = true;
                unlisted.remove(batch.freshGoodsId);
            }
            for (const double rest : std::as_const(unlisted))
                sum += rest;
            count = edited ? roundQuantity(sum) : storedCount;
        } else if (!detail.specs.isEmpty()) {
            // Compared by position: another length, or another colour, size or count at the same
            // index, makes the count the sum of the list. A changed price alone does not, so
            // editing prices leaves a differing stored count as it is.
            bool edited = !stored || stored->specs.size() != detail.specs.size();
            double sum = 0;
            for (qsizetype i = 0; i < detail.specs.size(); ++i) {
                const SpecItem& spec = detail.specs[i];
                sum += spec.count;
                if (!edited) {
                    const SpecItem& before = stored->specs[i];
                    edited = before.color != spec.color || before.size != spec.size
                        || std::fabs(before.count - spec.count) > 0.0005;
                }
            }
            count = edited ? roundQuantity(sum) : storedCount;
        }
        barcode = detail.qrCode.trimmed();
        if (!barcode.isEmpty()) {
            // The goods' own row is left out by its old name. A blank barcode is not checked,
            // since many goods may have none, and serial goods do not come here because their
            // column holds a code list.
            SQLite::Statement used(db, "select BG_goodsName from " + storage
                                           + " where BG_goodsQRCode = ? and BG_goodsName != ? limit 1");
            bindText(used, 1, barcode);
            bindText(used, 2, detail.oldName);
            if (used.executeStep())
                return QStringLiteral("条码已被商品「") + Db::text(used, 0) + QStringLiteral("」使用");
        }
    }

    QStringList tags;
    for (const QString& tag : detail.tags) {
        if (!tag.trimmed().isEmpty())
            tags.append(tag);
    }

    // Only what the edit changed is written, so an untouched count, price or
    // cost keeps its stored text and precision (a display form such as a
    // rounded count must never flow back), and flags and lists keep the form
    // the edition that wrote them chose.
    const auto storedOf = [&](const char* key) { return storedText.value(key).value_or(QString()); };
    // A null column and a blank one both reach this as an empty text, so the comparisons below
    // treat them alike.
    const auto storedNumber = [&](const char* key) { return parse(storedOf(key)); };
    const auto isNullOrBlank = [&](const char* key) { return storedOf(key).trimmed().isEmpty(); };
    // Column and new text, in the order in which the statement text and its binds are both built
    // later.
    std::vector<std::pair<const char*, QString>> changes;
    const auto setText = [&](const char* key, const QString& value) {
        if (storedOf(key) != value)
            changes.emplace_back(key, value);
    };
    // Compares values, not texts: a stored "12.50" equals an edited 12.5, so the column keeps its
    // form.
    const auto setNumber = [&](const char* key, double value, const QString& text) {
        if (storedNumber(key) != value)
            changes.emplace_back(key, text);
    };
    setText("BG_goodsKind", detail.goodsKind);
    setText("BG_goodsName", name);
    setNumber("BG_goodsCount", count, plainNumber(count));
    setNumber("BG_purchasePrice", detail.purchasePrice, plainNumber(detail.purchasePrice));
    setNumber("BG_salePrice", detail.salePrice, plainNumber(detail.salePrice));
    {
        // A blank average cost reads as the purchase price: it stays blank
        // while both read the same as before.
        const bool purchaseKept = storedNumber("BG_purchasePrice") == detail.purchasePrice;
        // With a purchase price of 8 and a blank average cost the page shows 8 for both. Changing
        // only the purchase price to 9 has to write the average cost as 8, because a blank one
        // would read as 9 from then on.
        const bool averageKept = isNullOrBlank("BG_averageCostPrice")
            ? purchaseKept && storedNumber("BG_purchasePrice") == detail.averageCostPrice
            : storedNumber("BG_averageCostPrice") == detail.averageCostPrice;
        if (!averageKept)
            changes.emplace_back("BG_averageCostPrice", plainNumber(detail.averageCostPrice));
    }
    setText("BG_goodsMark", detail.mark);
    // A serial list is compared code by code, so stray separators or spaces in the stored text
    // cause no rewrite. Unlike in the count check, the order matters here: reordered codes are
    // saved, while the count stays.
    if (detail.isSN() ? splitSerialCodes(storedOf("BG_goodsQRCode")) != detail.snCodes()
                      : storedOf("BG_goodsQRCode") != barcode)
        changes.emplace_back("BG_goodsQRCode", barcode);
    {
        // Tags are compared trimmed and without empty pieces, so a stored "a, b" equals the tags a
        // and b and is not rewritten.
        QStringList before;
        for (const QString& tag : storedOf("BG_goodsTag").split(QLatin1Char(',')))
            if (!tag.trimmed().isEmpty())
                before.append(tag.trimmed());
        QStringList after;
        for (const QString& tag : tags)
            after.append(tag.trimmed());
        if (before != after)
            changes.emplace_back("BG_goodsTag", tags.join(QLatin1Char(',')));
    }
    if (isYesFlag(storedOf("BG_isWeightSalesModel")) != detail.isWeighed)
        changes.emplace_back("BG_isWeightSalesModel", detail.isWeighed ? QStringLiteral("yes") : QStringLiteral("no"));
    // An emptied list is stored as a blank text and not as the "[]" that encode() gives for it.
    if (!SpecParams::sameList(SpecParams::parse(storedOf("BG_goodsParamsArr")), detail.specs))
        changes.emplace_back("BG_goodsParamsArr", detail.specs.isEmpty() ? QString() : SpecParams::encode(detail.specs));
    setText("BG_firstUnit", detail.firstUnit);
    setText("BG_secondUnit", detail.secondUnit);
    {
        const double before = storedNumber("BG_unitNum");
        // Zero and negative numbers mean that no unit number is set. They equal a blank column,
        // and when a number is cleared, blank is what gets stored.
        const double after = detail.unitNum > 0 ? detail.unitNum : 0;
        if (before != after)
            changes.emplace_back("BG_unitNum", detail.unitNum > 0 ? plainNumber(detail.unitNum) : QString());
    }

    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        // The column names come from the fixed list above, never from input.
        std::string sql = "update " + storage + " set ";
        for (const auto& change : changes)
            sql += std::string(change.first) + " = ?, ";
        // The update time is set even when no column changed. It also completes the statement,
        // since each change before it ends in a comma. The row is found by the old key, because
        // the new one is only being written here.
        sql += "BG_bg_updateTime = ? where BG_goodsKind = ? and BG_goodsName = ?";
        SQLite::Statement update(db, sql);
        int index = 0;
        for (const auto& change : changes)
            bindText(update, ++index, change.second);
        bindText(update, ++index, now.recordTime);
        bindText(update, ++index, detail.oldKind);
        bindText(update, ++index, detail.oldName);
        update.exec();

        if (detail.isFresh && Db::tableExists(db, freshTable)) {
            SQLite::Statement batch(db, "update " + freshTable
                                            + " set BG_goodsCount = ?, BG_goodsKind = ?, BG_goodsName = ?, "
                                              "BG_bg_updateTime = ? where BG_freshGoodsId = ?");
            SQLite::Statement rekey(db, "update " + freshTable
                                            + " set BG_goodsKind = ?, BG_goodsName = ?, BG_bg_updateTime = ? "
                                              "where BG_freshGoodsId = ?");
            for (const FreshBatch& item : detail.freshBatches) {
                if (item.freshGoodsId.isEmpty())
                    continue;
                const auto before = storedBatches.constFind(item.freshGoodsId);
                if (before != storedBatches.constEnd() && *before == item.count) {
                    // An untouched batch keeps its count text; it only follows a new key.
                    if (!keyChanged)
                        continue;
                    rekey.reset();
                    bindText(rekey, 1, detail.goodsKind);
                    bindText(rekey, 2, name);
                    bindText(rekey, 3, now.recordTime);
                    bindText(rekey, 4, item.freshGoodsId);
                    rekey.exec();
                    continue;
                }
                batch.reset();
                bindText(batch, 1, plainNumber(item.count));
                bindText(batch, 2, detail.goodsKind);
                bindText(batch, 3, name);
                bindText(batch, 4, now.recordTime);
                bindText(batch, 5, item.freshGoodsId);
                batch.exec();
            }
        }

        const std::string sn = table(TableFamily::snGoodsInfo, warehouse);
        if (detail.isSN() && Db::tableExists(db, sn)) {
            const QStringList current = detail.snCodes();
            // The codes to drop are collected first and deleted afterwards, so rows are not
            // removed from the table while the select is still walking through it.
            QStringList gone;
            // The same name may exist under another kind, with codes of its own.
            SQLite::Statement codes(db, "select BG_snCode from " + sn + " where BG_goodsKind = ? and BG_goodsName = ?");
            bindText(codes, 1, detail.oldKind);
            bindText(codes, 2, detail.oldName);
            while (codes.executeStep()) {
                const QString code = Db::text(codes, 0);
                if (!code.isEmpty() && !current.contains(code))
                    gone.append(code);
            }
            SQLite::Statement remove(db, "delete from " + sn
                                             + " where BG_snCode = ? and BG_goodsKind = ? and BG_goodsName = ?");
            for (const QString& code : gone) {
                remove.reset();
                bindText(remove, 1, code);
                bindText(remove, 2, detail.oldKind);
                bindText(remove, 3, detail.oldName);
                remove.exec();
            }
        }

        const QString oldKey = _imageKey(detail.oldKind, detail.oldName);
        const QString newKey = _imageKey(detail.goodsKind, name);
        // A changed key need not change the image name: kind "a_b" with name "c" and kind "a" with
        // name "b_c" join to the same text, and then there is nothing to move.
        if (keyChanged && oldKey != newKey) {
            SQLite::Statement images(db, "update " + table(TableFamily::goodsImage, warehouse)
                                             + " set BG_imageName = ? where BG_imageName = ?");
            bindText(images, 1, newKey);
            bindText(images, 2, oldKey);
            images.exec();
        }
    });
    return std::nullopt;
}

// ---------------------------------------------------------------- kinds and images

QStringList WarehouseRepository::fetchGoodsKinds()
{
    // Reads the kinds in use on the goods rows, while fetchGoodsKindList() reads the list stored
    // in the user info. The two can differ; missingGoodsKinds() finds what the stored list lacks.
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select distinct BG_goodsKind from " + table(TableFamily::storage, 1)
                                    + " where nullif(trim(BG_goodsKind), '') is not null order by BG_goodsKind asc");
    QStringList kinds;
    while (query.executeStep())
        kinds.append(Db::text(query, 0));
    return kinds;
}

QStringList WarehouseRepository::fetchGoodsKindList(int warehouseId)
{
    return _goodsKindList(m_database.open(), warehouseId);
}

// Opens no transaction of its own, so it can also run as part of a larger change; whoever calls it
// has to provide one, as saveGoodsKinds() does.
void WarehouseRepository::saveKinds(SQLite::Database& db, const QStringList& kinds, int warehouseId)
{
    const std::string info = table(TableFamily::userInfo, warehouseId);
    QStringList unique;
    for (const QString& kind : kinds) {
        const QString trimmed = kind.trimmed();
        // Keeps the first appearance of a kind and so the given order: "B", " A", "B" is stored as
        // "B,A".
        if (!trimmed.isEmpty() && !unique.contains(trimmed))
            unique.append(trimmed);
    }
    const QString joined = unique.join(QLatin1Char(','));
    const Stamp now = stamp();
    // Decides between update and insert, so that repeated saves keep changing the same row instead
    // of adding more rows with the key '1005'.
    SQLite::Statement existing(db, "select BG_bg_id from " + info + " where BG_userInfoKey = '1005' limit 1");
    if (existing.executeStep()) {
        SQLite::Statement update(db, "update " + info
                                         + " set BG_goodsKindStr = ?, BG_bg_updateTime = ? where BG_userInfoKey = '1005'");
        bindText(update, 1, joined);
        bindText(update, 2, now.recordTime);
        update.exec();
    } else {
        SQLite::Statement insert(db, "insert into " + info
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_userInfoKey, BG_goodsKindStr) "
                                           "values (?, ?, ?, ?)");
        bindText(insert, 1, now.recordTime);
        bindText(insert, 2, now.recordTime);
        insert.bind(3, "1005");
        bindText(insert, 4, joined);
        insert.exec();
    }
}

void WarehouseRepository::saveGoodsKinds(const QStringList& kinds, int warehouseId)
{
    // Without the user info table there is nowhere to keep the list; the call then does nothing
    // and starts no write.
    if (!Db::tableExists(m_database.open(), table(TableFamily::userInfo, warehouseId)))
        return;
    write([&](SQLite::Database& db) { saveKinds(db, kinds, warehouseId); });
}

bool WarehouseRepository::syncGoodsKindsFromRecords(int warehouseId)
{
    return addMissingGoodsKinds(missingGoodsKinds(warehouseId), warehouseId);
}

QStringList WarehouseRepository::missingGoodsKinds(int warehouseId)
{
    SQLite::Database& db = m_database.open();
    const std::string storage = table(TableFamily::storage, warehouseId);
    if (!Db::tableExists(db, storage))
        return {};
    const QStringList current = _goodsKindList(db, warehouseId);
    QStringList missing;
    // In the order the kinds first appear, whichever index the plan would walk.
    SQLite::Statement query(db, "select BG_goodsKind from " + storage
                                    + " where nullif(trim(coalesce(BG_goodsKind, '')), '') is not null "
                                      "group by BG_goodsKind order by min(rowid)");
    while (query.executeStep()) {
        // The grouping in SQL sees "A" and " A" as two kinds. Trimming makes them one, and the
        // check against `missing` drops the second.
        const QString kind = Db::text(query, 0).trimmed();
        if (!kind.isEmpty() && !current.contains(kind) && !missing.contains(kind))
            missing.append(kind);
    }
    return missing;
}

bool WarehouseRepository::addMissingGoodsKinds(const QStringList& kinds, int warehouseId)
{
    if (kinds.isEmpty())
        return false;
    SQLite::Database& db = m_database.open();
    if (!Db::tableExists(db, table(TableFamily::userInfo, warehouseId)))
        return false;
    // The list is read again here, so a kind that was added since missingGoodsKinds() ran is not
    // taken for missing a second time.
    const QStringList current = _goodsKindList(db, warehouseId);
    QStringList missing;
    for (const QString& kind : kinds)
        if (!current.contains(kind) && !missing.contains(kind))
            missing.append(kind);
    if (missing.isEmpty())
        return false;
    // New kinds go to the front: "B,C" stored and A missing gives "A,B,C".
    saveGoodsKinds(missing + current, warehouseId);
    return true;
}

QList<GoodsImageItem> WarehouseRepository::fetchGoodsImages(const QString& kind, const QString& name)
{
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select * from " + table(TableFamily::goodsImage, 1)
                                    + " where BG_imageName = ? and nullif(trim(BG_imageUrl), '') is not null "
                                      "order by BG_bg_id desc limit 12");
    bindText(query, 1, _imageKey(kind, name));
    QList<GoodsImageItem> images;
    while (query.executeStep())
        images.append({column(query, "BG_imageUrl")});
    return images;
}

// Adds a row and leaves the earlier images in place. Which one is shown is decided on reading, by
// the highest BG_bg_id.
void WarehouseRepository::addGoodsImage(const QString& kind, const QString& name, const QString& address,
                                        int warehouseId)
{
    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        SQLite::Statement insert(db, "insert into " + table(TableFamily::goodsImage, warehouseId)
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_imageName, BG_imageUrl, "
                                           "BG_imageData) values (?,?,?,?,?)");
        bindText(insert, 1, now.recordTime);
        bindText(insert, 2, now.recordTime);
        bindText(insert, 3, _imageKey(kind, name));
        bindText(insert, 4, address);
        insert.bind(5, "");
        insert.exec();
    });
}

// Deletes by goods and address, so if the same address was added twice, both rows go. The newest
// image that is left then becomes the one shown.
void WarehouseRepository::removeGoodsImage(const QString& kind, const QString& name, const QString& address)
{
    write([&](SQLite::Database& db) {
        SQLite::Statement remove(db, "delete from " + table(TableFamily::goodsImage, 1)
                                         + " where BG_imageName = ? and BG_imageUrl = ?");
        bindText(remove, 1, _imageKey(kind, name));
        bindText(remove, 2, address);
        remove.exec();
    });
}

// ---------------------------------------------------------------- stock in

QString WarehouseRepository::nextAverageCostPrice(const QString& averageText, const QString& purchaseText,
                                                  double inCount, double inPrice, double oldCount)
{
    // The weighted mean of old and new stock: 10 units at 4 and 5 new ones at 7 give (40 + 35) /
    // 15 = 5. A blank average cost is replaced by the purchase price before the calculation.
    const QString average = averageText.trimmed();
    const double oldCost = average.isEmpty() ? parse(purchaseText) : parse(average);
    // The special cases are tried in this order. If the old stock has no value, the new price is
    // taken as it is. If the new units have no value, the old cost stays: 10 at 4 plus 5 free ones
    // remains 4 and is not thinned out. The mean is only taken when the resulting count is
    // positive, which also rules out a division by zero; taking all 10 back out gives a blank
    // text.
    double next = 0;
    if (oldCost * oldCount == 0)
        next = inPrice;
    else if (inCount * inPrice == 0)
        next = oldCost;
    else if (oldCount + inCount > 0)
        next = (oldCost * oldCount + inCount * inPrice) / (oldCount + inCount);
    else
        return {};
    // Zero is stored as blank, and a blank average cost makes the readers use the purchase price.
    if (next == 0)
        return {};
    return NumberText::averageCostText(next);
}

// Writes one row of the stock-in statistics. `amount` is the total of the booking and not a unit
// price, although it goes into BG_goodsPrice. It runs inside the caller's transaction, so the
// record and the goods row are committed together.
void WarehouseRepository::insertStockInRecord(SQLite::Database& db, int warehouseId, const Stamp& now,
                                              const QString& kind, const QString& name, double count,
                                              double amount, const QString& mark, const QString& supplier)
{
    SQLite::Statement insert(db, "insert into " + table(TableFamily::statisticsStorage, warehouseId)
                                     + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                       "BG_goodsCount, BG_goodsPrice, BG_goodsStorageTime, BG_goodsMark, "
                                       "BG_suppliersName) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindText(insert, 1, now.recordTime);
    bindText(insert, 2, now.recordTime);
    bindText(insert, 3, kind);
    bindText(insert, 4, name);
    bindText(insert, 5, formattedQuantity(roundQuantity(count)));
    bindText(insert, 6, formattedNumber(roundMoney(amount)));
    bindText(insert, 7, now.storageTime);
    bindText(insert, 8, mark);
    bindText(insert, 9, supplier);
    insert.exec();
}

// Stock in by quantity alone. A goods that exists is restocked at the moving average cost, with
// its breakdown following by the rules of StockBreakdown; one that does not is inserted as an
// ordinary goods.
void WarehouseRepository::addStockIn(const QString& kind, const QString& name, const QString& supplier,
                                     int warehouseId, double count, double purchasePrice, double salePrice,
                                     bool allowDecimal, const QString& mark, const QString& qrCode)
{
    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        const std::string storage = table(TableFamily::storage, warehouseId);
        insertStockInRecord(db, warehouseId, now, kind, name, count, count * purchasePrice, mark, supplier);
        if (const std::optional<HeldGoods> held = findGoods(db, warehouseId, kind, name)) {
            // A dated goods gets the quantity as a batch without expiry; serial
            // codes or one of several specifications cannot be made up here.
            StockBreakdown::Change change;
            // The sign chooses the direction, since add() and take() both want a positive
            // quantity: 3 is added to the breakdown, and -3 is taken out of it as 3. With 0 the
            // breakdown stays alone and the row only gets its new prices, supplier and time.
            if (count > 0)
                change = StockBreakdown::add(db, warehouseId, held->goods, roundQuantity(count), now.recordTime,
                                             now.storageTime, StockBreakdown::Purpose::stockIn);
            else if (count < 0)
                change = StockBreakdown::take(db, warehouseId, held->goods, roundQuantity(-count), now.recordTime,
                                              StockBreakdown::Purpose::stockOut);
            // Comes after the breakdown, because a changed specification list has to be written in
            // the same update as the count.
            restockWithAverageCost(db, warehouseId, now.recordTime, *held, count, purchasePrice, salePrice, supplier,
                                   false, change.specs);
            return;
        }
        SQLite::Statement insert(db, "insert into " + storage
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                           "BG_goodsCount, BG_goodsStorageTime, BG_goodsMark, BG_goodsSinglePrice, "
                                           "BG_purchasePrice, BG_salePrice, BG_sortNum, BG_supplierName, "
                                           "BG_goodsQRCode, BG_isWeightSalesModel, BG_averageCostPrice) values "
                                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bindText(insert, 1, now.recordTime);
        bindText(insert, 2, now.recordTime);
        bindText(insert, 3, kind);
        bindText(insert, 4, name);
        bindText(insert, 5, formattedQuantity(roundQuantity(count)));
        bindText(insert, 6, now.storageTime);
        bindText(insert, 7, mark);
        // A blank unit price is what keeps the goods from being read as a serial goods; a "0" here
        // would turn it into one.
        insert.bind(8, "");
        bindText(insert, 9, formattedNumber(purchasePrice));
        bindText(insert, 10, formattedNumber(salePrice));
        insert.bind(11, "0");
        bindText(insert, 12, supplier);
        bindText(insert, 13, qrCode);
        insert.bind(14, allowDecimal ? "yes" : "");
        // The first average cost is the purchase price itself, as there is no earlier stock to
        // weigh it against.
        bindText(insert, 15, formattedNumber(purchasePrice));
        insert.exec();
    });
}

// Shared by addSpecStockIn() and by addSpecRestock() for a goods that is not there yet; both call
// it inside write(). Quantity and amount are summed over the entries: 2 at 10 and 3 at 5 give 5
// units for 35, so the purchase price stored on the goods is the mean, 7.
void WarehouseRepository::specStockIn(SQLite::Database& db, const Stamp& now, const QString& kind,
                                      const QString& name, const QString& mark,
                                      const QList<StockInSpecEntry>& entries, const QString& supplier,
                                      double salePrice, int warehouseId, bool allowDecimal)
{
    double quantity = 0;
    double amount = 0;
    for (const StockInSpecEntry& entry : entries) {
        quantity += entry.count;
        amount += entry.count * parse(entry.purchasePrice);
    }
    quantity = roundQuantity(quantity);
    amount = roundMoney(amount);
    // The moving average takes the exact mean; the stored purchase price is its formatted form.
    const double meanPrice = quantity != 0 ? amount / quantity : 0;
    const std::string storage = table(TableFamily::storage, warehouseId);

    insertStockInRecord(db, warehouseId, now, kind, name, quantity, amount, mark, supplier);
    if (const std::optional<HeldGoods> held = findGoods(db, warehouseId, kind, name)) {
        // Earlier specifications stay in the list, as they stay in the count.
        QList<SpecItem> specs = specsToExtend(*held);
        mergeSpecEntries(specs, entries, salePrice);
        // The count before this booking. It is used twice, for the new count and as the weight of
        // the old stock in the average cost.
        const double oldCount = held->goods.count;
        SQLite::Statement update(db, "update " + storage
                                         + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_purchasePrice = ?, "
                                           "BG_salePrice = ?, BG_goodsParamsArr = ?, BG_supplierName = ?, "
                                           "BG_averageCostPrice = ? where BG_bg_id = ?");
        bindText(update, 1, now.recordTime);
        bindText(update, 2, formattedQuantity(roundQuantity(oldCount + quantity)));
        bindText(update, 3, formattedNumber(meanPrice));
        bindText(update, 4, formattedNumber(salePrice));
        bindText(update, 5, SpecParams::encode(specs));
        bindText(update, 6, supplier);
        bindText(update, 7, nextAverageCostPrice(held->averageCost, held->purchasePrice, quantity, meanPrice, oldCount));
        update.bind(8, held->goods.rowId);
        update.exec();
        return;
    }
    // Goes through the same merge as an existing goods, so two entries with the same colour and
    // size end up as one specification here too.
    QList<SpecItem> specs;
    mergeSpecEntries(specs, entries, salePrice);
    // No average cost is written. A blank one is read as the purchase price, which for this goods
    // is the mean just computed.
    SQLite::Statement insert(db, "insert into " + storage
                                     + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                       "BG_goodsCount, BG_goodsStorageTime, BG_goodsMark, BG_purchasePrice, "
                                       "BG_salePrice, BG_goodsParamsArr, BG_sortNum, BG_supplierName, "
                                       "BG_isWeightSalesModel) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindText(insert, 1, now.recordTime);
    bindText(insert, 2, now.recordTime);
    bindText(insert, 3, kind);
    bindText(insert, 4, name);
    bindText(insert, 5, formattedQuantity(quantity));
    bindText(insert, 6, now.storageTime);
    bindText(insert, 7, mark);
    bindText(insert, 8, formattedNumber(meanPrice));
    bindText(insert, 9, formattedNumber(salePrice));
    bindText(insert, 10, SpecParams::encode(specs));
    insert.bind(11, "0");
    bindText(insert, 12, supplier);
    insert.bind(13, allowDecimal ? "yes" : "");
    insert.exec();
}

void WarehouseRepository::addSpecStockIn(const QString& kind, const QString& name, const QString& mark,
                                         const QList<StockInSpecEntry>& entries, const QString& supplier,
                                         double salePrice, int warehouseId, bool allowDecimal)
{
    // An empty list is no stock in, so neither a record nor a goods is made.
    if (entries.isEmpty())
        return;
    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        specStockIn(db, now, kind, name, mark, entries, supplier, salePrice, warehouseId, allowDecimal);
    });
}

// Adds units to the specifications of a goods. Unlike specStockIn(), it leaves the purchase price
// and the average cost of an existing goods alone, and the sale price as well unless a positive
// one is given.
void WarehouseRepository::addSpecRestock(const QList<StockInSpecEntry>& entries, const QString& kind,
                                         const QString& name, const QString& mark, const QString& supplier,
                                         double salePrice, int warehouseId)
{
    QList<StockInSpecEntry> kept;
    for (const StockInSpecEntry& entry : entries) {
        // Entries of zero or less are dropped, so a form may hand over all its rows, and a restock
        // cannot lower the stock.
        if (entry.count > 0)
            kept.append(entry);
    }
    if (kept.isEmpty())
        return;
    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        const std::optional<HeldGoods> held = findGoods(db, warehouseId, kind, name);
        if (!held) {
            specStockIn(db, now, kind, name, mark, kept, supplier, salePrice, warehouseId, false);
            return;
        }
        QList<SpecItem> specs = specsToExtend(*held);
        mergeSpecEntries(specs, kept, salePrice);
        double quantity = 0;
        double amount = 0;
        for (const StockInSpecEntry& entry : kept) {
            quantity += entry.count;
            amount += entry.count * parse(entry.purchasePrice);
        }
        quantity = roundQuantity(quantity);
        insertStockInRecord(db, warehouseId, now, kind, name, quantity, amount, mark, supplier);
        // Decides both the text of the statement and whether the price is bound; the two have to
        // agree, or the binds after it would move by one place.
        const bool withSalePrice = salePrice > 0;
        SQLite::Statement update(db, "update " + table(TableFamily::storage, warehouseId)
                                         + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_goodsParamsArr = ?, "
                                         + (withSalePrice ? "BG_salePrice = ?," : "")
                                         + " BG_supplierName = ? where BG_bg_id = ?");
        int index = 1;
        bindText(update, index++, now.recordTime);
        bindText(update, index++, formattedQuantity(roundQuantity(held->goods.count + quantity)));
        bindText(update, index++, SpecParams::encode(specs));
        if (withSalePrice)
            bindText(update, index++, formattedNumber(salePrice));
        bindText(update, index++, supplier);
        update.bind(index, held->goods.rowId);
        update.exec();
    });
}

// Books the quantity as a batch of its own with its expiry, next to a goods row that holds the
// count over all batches. Goods kept by specification or by serial code are refused, since their
// count follows another breakdown.
void WarehouseRepository::addFreshStockIn(const QString& expirationTime, const QString& kind, const QString& name,
                                          const QString& mark, const QString& supplier, double count,
                                          double purchasePrice, double salePrice, int warehouseId,
                                          const QString& qrCode, bool allowDecimal)
{
    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        const std::string storage = table(TableFamily::storage, warehouseId);
        const std::string fresh = table(TableFamily::freshGoodsStorageList, warehouseId);
        // Asked once and used for both inserts below. Without the batch table the goods is still
        // booked and flagged as dated, only no batch is written.
        const bool hasBatches = Db::tableExists(db, fresh);
        insertStockInRecord(db, warehouseId, now, kind, name, count, count * purchasePrice, mark, supplier);
        if (const std::optional<HeldGoods> held = findGoods(db, warehouseId, kind, name)) {
            if (held->goods.type == GoodsType::spec)
                refuseType(*held, QStringLiteral("规格商品不能按批次入库："));
            if (held->goods.type == GoodsType::serial)
                refuseType(*held, QStringLiteral("序列号商品不能按批次入库："));
            if (!held->dated && held->goods.count > 0 && hasBatches) {
                // An ordinary goods becoming dated: its stock so far is a batch of its
                // own, without expiry, with an id apart from the new batch's.
                const Stamp opening = stampAfter(now);
                // The old stock keeps the time it was stored, if the goods row has one, so it is
                // not dated as if it had just arrived.
                const QString since = held->goods.storageTime.trimmed().isEmpty() ? opening.storageTime
                                                                                   : held->goods.storageTime;
                // For example, an ordinary goods with 4 in stock that receives 6 with an expiry
                // ends up with a batch of 4 without expiry, the new batch of 6 and a count of 10.
                // Without this batch the 4 would be in the count but in no batch.
                StockBreakdown::insertBatch(db, warehouseId, kind, name, held->goods.count, opening.recordTime, since,
                                            {});
            }
            restockWithAverageCost(db, warehouseId, now.recordTime, *held, count, purchasePrice, salePrice, supplier,
                                   true);
        } else {
            SQLite::Statement insert(db, "insert into " + storage
                                             + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                               "BG_goodsCount, BG_goodsStorageTime, BG_goodsMark, BG_purchasePrice, "
                                               "BG_salePrice, BG_isFreshGoodsModel, BG_sortNum, BG_supplierName, "
                                               "BG_goodsQRCode, BG_isWeightSalesModel) values "
                                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            bindText(insert, 1, now.recordTime);
            bindText(insert, 2, now.recordTime);
            bindText(insert, 3, kind);
            bindText(insert, 4, name);
            bindText(insert, 5, formattedQuantity(roundQuantity(count)));
            bindText(insert, 6, now.storageTime);
            bindText(insert, 7, mark);
            bindText(insert, 8, formattedNumber(purchasePrice));
            bindText(insert, 9, formattedNumber(salePrice));
            insert.bind(10, "yes");
            insert.bind(11, "0");
            bindText(insert, 12, supplier);
            bindText(insert, 13, qrCode);
            insert.bind(14, allowDecimal ? "yes" : "");
            insert.exec();
        }
        if (hasBatches)
            StockBreakdown::insertBatch(db, warehouseId, kind, name, count, now.recordTime, now.storageTime,
                                        expirationTime);
    });
}

// Books units one by one, each with a serial code. The goods row keeps all codes in one text and
// their number as the count; the serial table keeps a row per unit with its own price and tag.
void WarehouseRepository::addSnStockIn(const QString& kind, const QString& name, const QString& mark,
                                       const QStringList& codes, const QString& snPurchasePrice, double salePrice,
                                       const QString& supplier, int warehouseId,
                                       const QList<StockInSnEntry>& snEntries)
{
    // Entries carry a price and a tag for each unit. When none are given, the plain code list is
    // turned into entries that share the one price and take the remark as their tag.
    QList<StockInSnEntry> entries = snEntries;
    if (entries.isEmpty()) {
        for (const QString& code : codes)
            entries.append({code, snPurchasePrice, mark});
    }
    if (entries.isEmpty())
        return;
    // The goods row has a single unit price, so the first entry speaks for all. The other units
    // keep their own prices in the serial table, which is where the cost is read from.
    const QString givenPrice =
        entries.first().purchasePrice.isEmpty() ? snPurchasePrice : entries.first().purchasePrice;
    double amount = 0;
    QStringList newCodes;
    for (const StockInSnEntry& entry : entries) {
        amount += parse(entry.purchasePrice);
        if (!entry.snCode.trimmed().isEmpty())
            newCodes.append(entry.snCode.trimmed());
    }

    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        const std::string storage = table(TableFamily::storage, warehouseId);
        insertStockInRecord(db, warehouseId, now, kind, name, entries.size(), amount, mark, supplier);
        // A blank unit price would make the goods read as an ordinary goods.
        QString unitPrice = givenPrice.trimmed().isEmpty() ? QStringLiteral("0") : givenPrice;
        if (const std::optional<HeldGoods> held = findGoods(db, warehouseId, kind, name)) {
            switch (held->goods.type) {
            case GoodsType::spec:
                refuseType(*held, QStringLiteral("规格商品不能按序列号入库："));
            case GoodsType::date:
                refuseType(*held, QStringLiteral("批次商品不能按序列号入库："));
            case GoodsType::normal:
                // Its stock has no codes, and the count of a serial goods is its codes.
                if (held->goods.count > 0)
                    refuseType(*held, QStringLiteral("已有库存的普通商品不能按序列号入库："));
                break;
            case GoodsType::serial:
                // Without a price in this booking the goods keeps the unit price it has. The "0"
                // from above is then left for new goods and for ordinary goods without stock.
                if (givenPrice.trimmed().isEmpty())
                    unitPrice = held->singlePrice;
                break;
            }
            // The count follows from the merged list and is not the old count plus the new units:
            // A and B in stock with B and C arriving gives A, B, C and a count of 3.
            QStringList all = held->goods.codes;
            all.removeDuplicates();
            for (const QString& code : newCodes) {
                if (!all.contains(code))
                    all.append(code);
            }
            SQLite::Statement update(db, "update " + storage
                                             + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_goodsQRCode = ?, "
                                               "BG_goodsSinglePrice = ?, BG_salePrice = ?, BG_supplierName = ? "
                                               "where BG_bg_id = ?");
            bindText(update, 1, now.recordTime);
            bindText(update, 2, formattedNumber(all.size()));
            bindText(update, 3, all.join(kSerialSeparator));
            bindText(update, 4, unitPrice);
            bindText(update, 5, formattedNumber(salePrice));
            bindText(update, 6, supplier);
            update.bind(7, held->goods.rowId);
            update.exec();
        } else {
            // A code entered twice counts once, as it does for a goods that already exists.
            QStringList unique = newCodes;
            unique.removeDuplicates();
            SQLite::Statement insert(db, "insert into " + storage
                                             + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                               "BG_goodsCount, BG_goodsStorageTime, BG_goodsMark, BG_goodsSinglePrice, "
                                               "BG_salePrice, BG_goodsQRCode, BG_sortNum, BG_supplierName) values "
                                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            bindText(insert, 1, now.recordTime);
            bindText(insert, 2, now.recordTime);
            bindText(insert, 3, kind);
            bindText(insert, 4, name);
            bindText(insert, 5, formattedNumber(unique.size()));
            bindText(insert, 6, now.storageTime);
            bindText(insert, 7, mark);
            bindText(insert, 8, unitPrice);
            bindText(insert, 9, formattedNumber(salePrice));
            bindText(insert, 10, unique.join(kSerialSeparator));
            insert.bind(11, "0");
            bindText(insert, 12, supplier);
            insert.exec();
        }
        const std::string sn = table(TableFamily::snGoodsInfo, warehouseId);
        // Returns from the callback only. The record and the goods row written so far are still
        // committed; there is just no table to keep the single units in.
        if (!Db::tableExists(db, sn))
            return;
        // A code that already has a row is left as it is, with its earlier price and tag. It also
        // catches a code that appears twice in the entries, because the second finds the row just
        // inserted for the first.
        SQLite::Statement known(db, "select 1 from " + sn + " where BG_snCode = ? limit 1");
        SQLite::Statement insert(db, "insert into " + sn
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                           "BG_snCode, BG_goodsTag, BG_count, BG_purchasePrice, BG_salePrice) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const StockInSnEntry& entry : entries) {
            const QString code = entry.snCode.trimmed();
            if (code.isEmpty())
                continue;
            known.reset();
            bindText(known, 1, code);
            if (known.executeStep())
                continue;
            insert.reset();
            bindText(insert, 1, now.recordTime);
            bindText(insert, 2, now.recordTime);
            bindText(insert, 3, kind);
            bindText(insert, 4, name);
            bindText(insert, 5, code);
            bindText(insert, 6, entry.goodsTag);
            insert.bind(7, "1");
            bindText(insert, 8, entry.purchasePrice);
            bindText(insert, 9, formattedNumber(salePrice));
            insert.exec();
        }
    });
}

void WarehouseRepository::addStockInFull(const StockInInput& input, int warehouseId)
{
    // Chooses the booking by goods type and passes on only the fields that type uses. There is no
    // default branch, so a compiler that checks switches over an enumeration can point here when a
    // type is added.
    switch (input.goodsType) {
    case GoodsType::normal:
        addStockIn(input.goodsKind, input.goodsName, input.supplierName, warehouseId, input.count,
                   input.purchasePrice, input.salePrice, input.allowDecimal, input.mark, input.qrCode);
        return;
    case GoodsType::spec:
        addSpecStockIn(input.goodsKind, input.goodsName, input.mark, input.specEntries, input.supplierName,
                       input.salePrice, warehouseId, input.allowDecimal);
        return;
    case GoodsType::date:
        addFreshStockIn(input.expirationTime, input.goodsKind, input.goodsName, input.mark, input.supplierName,
                        input.count, input.purchasePrice, input.salePrice, warehouseId, input.qrCode,
                        input.allowDecimal);
        return;
    case GoodsType::serial:
        addSnStockIn(input.goodsKind, input.goodsName, input.mark, input.snCodes, input.snPurchasePrice,
                     input.salePrice, input.supplierName, warehouseId, input.snEntries);
        return;
    }
}

// ---------------------------------------------------------------- stock out

namespace {

// One stock-out row before it is written. Both stock-out methods fill it with a braced list by
// position, so inserting or moving a field means changing those two lists as well.
struct StockOutRecord {
    QString customer;
    QString kind;
    QString name;
    double quantity = 0;
    // The cost of a unit at the time of the stock out, copied as text from the goods row, so a
    // later change of the average cost does not alter what this record says.
    QString unitCost;
    // The total for the whole quantity and not the price of a unit.
    double amount = 0;
    // The plain stock out puts the barcode of the goods here; the detailed one puts the serial
    // codes that were sold, which is an empty text if none were.
    QString barcode;
    QString mark;
};

// Has no transaction of its own. A caller runs it in the same callback as the change of the goods
// row, so neither is committed without the other.
void insertStockOutRecord(SQLite::Database& db, int warehouseId, const QString& recordTime,
                          const QString& storageTime, const StockOutRecord& record)
{
    SQLite::Statement insert(db, "insert into " + table(TableFamily::exwarehouse, warehouseId)
                                     + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                       "BG_goodsCount, BG_goodsOldPurchasePrice, BG_goodsPrice, BG_goodsStorageTime, "
                                       "BG_goodsQRCode, BG_goodsMark, BG_customerName, BG_isAllot) values "
                                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindText(insert, 1, recordTime);
    bindText(insert, 2, recordTime);
    bindText(insert, 3, record.kind);
    bindText(insert, 4, record.name);
    bindText(insert, 5, formattedQuantity(roundQuantity(record.quantity)));
    bindText(insert, 6, record.unitCost);
    bindText(insert, 7, formattedNumber(roundMoney(record.amount)));
    bindText(insert, 8, storageTime);
    bindText(insert, 9, record.barcode);
    bindText(insert, 10, record.mark);
    bindText(insert, 11, record.customer);
    insert.bind(12, "");
    insert.exec();
}

} // namespace

// Takes a bare quantity out of a goods. It refuses an unknown goods or too little stock before
// anything is written; the breakdown may still refuse when it is asked to choose among
// specifications or serial codes.
void WarehouseRepository::addStockOut(const QString& customer, const QString& kind, const QString& name,
                                      int warehouseId, double quantity, double amount, const QString& mark)
{
    // Rounded once, first: 0.1 × 3 must not be refused against a stock of 0.3.
    const double q = roundQuantity(quantity);
    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        const std::optional<HeldGoods> held = findGoods(db, warehouseId, kind, name);
        if (!held)
            throw WarehouseStateError(goodsNotFound(kind, name));
        const double stock = held->goods.count;
        if (q > stock)
            throw WarehouseStateError(notEnoughStock(stock, q));
        // Batches go earliest expiry first; a choice the quantity cannot make is refused.
        StockBreakdown::Change change;
        // A negative quantity puts stock back: -2 against a stock of 5 adds 2 to the breakdown,
        // and stock - q stores 7. With 0 the breakdown is left alone, but a record is still
        // written.
        if (q > 0)
            change = StockBreakdown::take(db, warehouseId, held->goods, q, now.recordTime,
                                          StockBreakdown::Purpose::stockOut);
        else if (q < 0)
            change = StockBreakdown::add(db, warehouseId, held->goods, -q, now.recordTime, now.storageTime,
                                         StockBreakdown::Purpose::stockIn);
        insertStockOutRecord(db, warehouseId, now.recordTime, now.storageTime,
                             {customer, kind, name, q, held->unitCost, amount, held->barcode, mark});

        bool withSalePrice = false;
        const QString unitSalePrice = unitSalePriceText(amount, q, &withSalePrice);
        // Price and specification list are optional, each with a placeholder of its own. The binds
        // below follow the same two conditions in the same order.
        SQLite::Statement update(db, "update " + table(TableFamily::storage, warehouseId)
                                         + " set BG_bg_updateTime = ?, BG_goodsCount = ?"
                                         + (withSalePrice ? ", BG_salePrice = ?" : "")
                                         + (change.specs ? ", BG_goodsParamsArr = ?" : "") + " where BG_bg_id = ?");
        int index = 1;
        bindText(update, index++, now.recordTime);
        // `stock` is the count read at the start. take() and add() change the breakdown, and this
        // line brings the count in step with it.
        bindText(update, index++, formattedQuantity(roundQuantity(stock - q)));
        if (withSalePrice)
            bindText(update, index++, unitSalePrice);
        if (change.specs)
            bindText(update, index++, SpecParams::encode(*change.specs));
        update.bind(index, held->goods.rowId);
        update.exec();
    });
}

void WarehouseRepository::addStockOutFull(const StockOutInput& input, int warehouseId)
{
    // Without picks the quantity is all there is to go by, and the plain stock out applies.
    // Otherwise the picks are turned into the types of the detailed stock out with only the key
    // and the count filled in; the fields left blank here are not read there.
    if (!input.hasAttributes()) {
        addStockOut(input.customerName, input.goodsKind, input.goodsName, warehouseId, input.count, input.totalPrice,
                    input.mark);
        return;
    }
    QList<SpecItem> specs;
    for (const SpecOutPick& pick : input.specPicks) {
        SpecItem item;
        item.color = pick.color;
        item.size = pick.size;
        item.count = pick.count;
        specs.append(item);
    }
    QList<FreshBatch> batches;
    for (const FreshOutPick& pick : input.freshPicks)
        batches.append(FreshBatch{pick.freshGoodsId, pick.count, {}, {}});
    addStockOutDetailed(input.customerName, batches, input.goodsKind, input.goodsName, input.mark, input.count,
                        input.totalPrice, input.snCodes, specs, warehouseId);
}

// Takes out exactly what was picked. The first list that is not empty decides, in the order serial
// codes, specifications, batches; later lists are then ignored, and with none the rules of a plain
// stock out apply. Each branch writes the count together with its own breakdown; the sale price
// and the record come after and are common to all.
void WarehouseRepository::addStockOutDetailed(const QString& customer, const QList<FreshBatch>& batchPicks,
                                              const QString& kind, const QString& name, const QString& mark,
                                              double quantity, double amount, const QStringList& codes,
                                              const QList<SpecItem>& specPicks, int warehouseId)
{
    const Stamp now = stamp();
    write([&](SQLite::Database& db) {
        const std::string storage = table(TableFamily::storage, warehouseId);
        // This statement stays on its row through the whole callback, since the branches read the
        // code list and the specifications from it later. It must not be stepped or reset before
        // then.
        SQLite::Statement goods(db, goodsLookup("*", warehouseId));
        bindText(goods, 1, kind);
        bindText(goods, 2, name);
        if (!goods.executeStep())
            throw WarehouseStateError(goodsNotFound(kind, name));
        const int64_t rowId = goods.getColumn(Db::columnIndex(goods, "BG_bg_id")).getInt64();
        const double stock = parse(raw(goods, "BG_goodsCount"));
        // Read before any update, so the record shows the cost as it was when the goods went out.
        const QString unitCost = _firstNotEmpty(goods, {"BG_averageCostPrice", "BG_purchasePrice", "BG_goodsSinglePrice"});

        // The quantity comes from the most specific list given.
        double total = quantity;
        // The given quantity does not count once there is a list: 5 with two codes means 2.
        if (!codes.isEmpty()) {
            total = codes.size();
        } else if (!specPicks.isEmpty()) {
            total = 0;
            for (const SpecItem& pick : specPicks) {
                // Checked pick by pick, because the total could hide it: 3 and -1 add up to a
                // harmless looking 2. A pick of 0 is let through and takes nothing.
                if (pick.count < 0)
                    throw WarehouseStateError(kQuantityNotPositive);
                total += pick.count;
            }
        } else if (!batchPicks.isEmpty()) {
            total = 0;
            for (const FreshBatch& pick : batchPicks) {
                if (pick.count < 0)
                    throw WarehouseStateError(kQuantityNotPositive);
                total += pick.count;
            }
        }
        total = roundQuantity(total);
        // Unlike addStockOut(), this path does not put stock back, so a total of zero is refused
        // as well.
        if (!(total > 0))
            throw WarehouseStateError(kQuantityNotPositive);
        // A check of its own besides those on the picks, since the stored count may be lower than
        // what the breakdown adds up to.
        if (total > stock)
            throw WarehouseStateError(notEnoughStock(stock, total));

        QString soldCodes;
        if (!codes.isEmpty()) {
            // Every code must be held once by this goods, so the code list never loses
            // a unit that was not sold nor counts one twice.
            const QStringList held = splitSerialCodes(column(goods, "BG_goodsQRCode"));
            QStringList sold;
            for (const QString& given : codes) {
                const QString code = given.trimmed();
                if (code.isEmpty() || !held.contains(code))
                    throw WarehouseStateError(QStringLiteral("序列号不在库存中：") + code);
                if (sold.contains(code))
                    throw WarehouseStateError(QStringLiteral("序列号重复：") + code);
                sold.append(code);
            }
            QStringList remaining;
            for (const QString& code : held) {
                if (!sold.contains(code))
                    remaining.append(code);
            }
            const std::string sn = table(TableFamily::snGoodsInfo, warehouseId);
            if (Db::tableExists(db, sn)) {
                // The row of a sold unit goes away. If the same code is booked in again later,
                // addSnStockIn() finds no row for it and stores the new price.
                SQLite::Statement remove(db, "delete from " + sn + " where BG_snCode = ?");
                for (const QString& code : sold) {
                    remove.reset();
                    bindText(remove, 1, code);
                    remove.exec();
                }
            }
            SQLite::Statement update(db, "update " + storage
                                             + " set BG_goodsQRCode = ?, BG_goodsCount = ?, BG_bg_updateTime = ? "
                                               "where BG_bg_id = ?");
            bindText(update, 1, remaining.join(kSerialSeparator));
            // The count becomes the number of codes left and not stock minus total, so a count
            // that had drifted is brought back: 5 stored with the codes A, B, C becomes 2 when A
            // is sold.
            bindText(update, 2, formattedNumber(remaining.size()));
            bindText(update, 3, now.recordTime);
            update.bind(4, rowId);
            update.exec();
            soldCodes = sold.join(kSerialSeparator);
        } else if (!specPicks.isEmpty()) {
            // Works on a copy of the list that is written only after all picks have passed.
            QList<SpecItem> specs = SpecParams::parse(column(goods, "BG_goodsParamsArr"));
            for (const SpecItem& pick : specPicks) {
                const auto same = std::find_if(specs.begin(), specs.end(), [&pick](const SpecItem& spec) {
                    return spec.color == pick.color && spec.size == pick.size;
                });
                // Each pick lowers the copy before the next is checked, so picks of the same
                // specification cannot exceed it together: two picks of 3 against 5 leave 2 after
                // the first, and the second is refused.
                if (same == specs.end() || same->count < pick.count)
                    throw WarehouseStateError(QStringLiteral("规格库存不足：") + pick.label());
                same->count = roundQuantity(same->count - pick.count);
            }
            SQLite::Statement update(db, "update " + storage
                                             + " set BG_goodsParamsArr = ?, BG_goodsCount = ?, BG_bg_updateTime = ? "
                                               "where BG_bg_id = ?");
            bindText(update, 1, SpecParams::encode(specs));
            // Subtracted from the stored count instead of summed from the list, so a difference
            // between the two that was there before stays as it was.
            bindText(update, 2, formattedQuantity(roundQuantity(stock - total)));
            bindText(update, 3, now.recordTime);
            update.bind(4, rowId);
            update.exec();
        } else if (!batchPicks.isEmpty()) {
            // Every pick is checked against its batch of this goods before any is applied;
            // picks of the same batch add up.
            const std::string fresh = table(TableFamily::freshGoodsStorageList, warehouseId);
            const bool hasBatches = Db::tableExists(db, fresh);
            QList<QPair<QString, double>> taken; // batch id → quantity, in pick order
            for (const FreshBatch& pick : batchPicks) {
                // An empty pick takes nothing, so it needs no batch and is not checked for one.
                if (!(pick.count > 0))
                    continue;
                auto it = std::find_if(taken.begin(), taken.end(),
                                       [&pick](const auto& entry) { return entry.first == pick.freshGoodsId; });
                if (it == taken.end())
                    taken.append({pick.freshGoodsId, pick.count});
                else
                    it->second = roundQuantity(it->second + pick.count);
            }
            // Stays empty without the batch table, and the first pick is then refused as a batch
            // that does not exist.
            std::optional<SQLite::Statement> find;
            if (hasBatches)
                find.emplace(db, "select BG_goodsCount from " + fresh
                                     + " where BG_freshGoodsId = ? and BG_goodsKind = ? and BG_goodsName = ? limit 1");
            // What remains in each batch, in the same order as `taken`; the loop that writes reads
            // both with one index.
            QList<double> rests;
            for (const auto& [id, count] : taken) {
                if (!find || id.isEmpty())
                    throw WarehouseStateError(QStringLiteral("批次不存在：") + id);
                find->reset();
                bindText(*find, 1, id);
                bindText(*find, 2, kind);
                bindText(*find, 3, name);
                if (!find->executeStep())
                    throw WarehouseStateError(QStringLiteral("批次不存在：") + id);
                // The batch was looked up with kind and name as well as its id, so the id of
                // another goods' batch is refused instead of being drawn from.
                const double batchCount = parse(Db::rawText(*find, 0));
                if (batchCount < count)
                    throw WarehouseStateError(QStringLiteral("批次库存不足"));
                rests.append(roundQuantity(batchCount - count));
            }
            if (hasBatches) {
                SQLite::Statement lower(db, "update " + fresh
                                                + " set BG_goodsCount = ?, BG_bg_updateTime = ? where BG_freshGoodsId = ?");
                SQLite::Statement remove(db, "delete from " + fresh + " where BG_freshGoodsId = ?");
                for (qsizetype i = 0; i < taken.size(); ++i) {
                    // A batch that is used up is deleted and not kept at 0, so the product page
                    // does not list it any more.
                    if (rests[i] > 0) {
                        lower.reset();
                        bindText(lower, 1, formattedQuantity(rests[i]));
                        bindText(lower, 2, now.recordTime);
                        bindText(lower, 3, taken[i].first);
                        lower.exec();
                    } else {
                        remove.reset();
                        bindText(remove, 1, taken[i].first);
                        remove.exec();
                    }
                }
            }
            SQLite::Statement update(db, "update " + storage
                                             + " set BG_goodsCount = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
            bindText(update, 1, formattedQuantity(roundQuantity(stock - total)));
            bindText(update, 2, now.recordTime);
            update.bind(3, rowId);
            update.exec();
        } else {
            // No picks: the same rules as a plain stock out.
            const StockBreakdown::Change change = StockBreakdown::take(
                db, warehouseId, StockBreakdown::read(goods), total, now.recordTime, StockBreakdown::Purpose::stockOut);
            // A specification list comes back only if the take changed one; its placeholder and
            // its bind depend on the same test.
            SQLite::Statement update(db, "update " + storage + " set BG_goodsCount = ?, BG_bg_updateTime = ?"
                                             + (change.specs ? ", BG_goodsParamsArr = ?" : "") + " where BG_bg_id = ?");
            int index = 1;
            bindText(update, index++, formattedQuantity(roundQuantity(stock - total)));
            bindText(update, index++, now.recordTime);
            if (change.specs)
                bindText(update, index++, SpecParams::encode(*change.specs));
            update.bind(index, rowId);
            update.exec();
        }

        bool withSalePrice = false;
        // Uses the quantity really taken and not the one passed in, so the unit price is also
        // right when the picks decided the total.
        const QString unitSalePrice = unitSalePriceText(amount, total, &withSalePrice);
        if (withSalePrice) {
            // A separate update after the branches, so that none of them has to deal with the
            // optional price. It finds the row by the same id.
            SQLite::Statement update(db, "update " + storage
                                             + " set BG_salePrice = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
            bindText(update, 1, unitSalePrice);
            bindText(update, 2, now.recordTime);
            update.bind(3, rowId);
            update.exec();
        }
        // Written last, with the settled total, the cost read at the start and the codes sold. If
        // one of the checks above threw, there is no record either.
        insertStockOutRecord(db, warehouseId, now.recordTime, now.storageTime,
                             {customer, kind, name, total, unitCost, amount, soldCodes, mark});
    });
}
