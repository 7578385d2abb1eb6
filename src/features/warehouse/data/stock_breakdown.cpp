/*
 * Keeps the detail behind a goods count in step when only a quantity is known. A goods row is read
 * into a Goods and given a type, and that type decides how take() and add() spread the quantity.
 * Batch rows are written here directly, while a changed specification list goes back in Change,
 * because the caller writes it in the same update as the count. take() can throw after it has
 * lowered batches, so both belong inside the caller's transaction.
 */
#include "features/warehouse/data/stock_breakdown.h"

#include "database/db_helpers.h"
#include "database/table_names.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

using NumberText::formattedQuantity;
using NumberText::roundQuantity;

namespace StockBreakdown {

namespace {

// Quantities carry three decimals; anything below is arithmetic noise.
constexpr double kEpsilon = 0.0005;

// take() and add() ask for this text only for serial and specification goods, so the second branch
// speaks of specifications alone. `adding` matters just for a transfer, where the receiving side
// has other wording than the giving side.
QString refusal(const Goods& goods, Purpose purpose, bool adding)
{
    QString text;
    if (goods.type == GoodsType::serial) {
        switch (purpose) {
        case Purpose::stockOut: text = QStringLiteral("请选择出库的序列号："); break;
        case Purpose::stockIn: text = QStringLiteral("请录入入库的序列号："); break;
        case Purpose::stockTaking: text = QStringLiteral("序列号商品请在商品编辑中按序列号盘点："); break;
        case Purpose::transfer: text = QStringLiteral("序列号商品不能按数量调拨："); break;
        }
    } else {
        switch (purpose) {
        case Purpose::stockOut: text = QStringLiteral("请选择出库的规格："); break;
        case Purpose::stockIn: text = QStringLiteral("请选择入库的规格："); break;
        case Purpose::stockTaking: text = QStringLiteral("规格商品请在商品编辑中按规格盘点："); break;
        case Purpose::transfer:
            text = adding ? QStringLiteral("目标仓库的商品有多个规格，无法确定调入的规格：")
                          : QStringLiteral("请选择调拨的规格：");
            break;
        }
    }
    return text + goodsLabel(goods);
}

struct Batch {
    std::int64_t rowId = 0;
    double count = 0;
    std::optional<QDate> expiry;
    QString storageTime;
};

QList<Batch> batchesOf(SQLite::Database& db, const std::string& fresh, const Goods& goods)
{
    QList<Batch> batches;
    SQLite::Statement query(db, "select BG_bg_id, BG_goodsCount, BG_expirationTime, BG_goodsStorageTime from " + fresh
                                    + " where BG_goodsKind = ? and BG_goodsName = ?");
    Db::bindText(query, 1, goods.kind);
    Db::bindText(query, 2, goods.name);
    while (query.executeStep()) {
        const double count = NumberText::parseStoredDouble(Db::rawText(query, 1));
        // A batch with nothing left is skipped, so it adds nothing to the accounted sum in take()
        // and is not rewritten there.
        if (count > 0)
            batches.append({query.getColumn(0).getInt64(), count, parseExpiryDate(Db::text(query, 2)),
                            Db::text(query, 3)});
    }
    // Earliest expiry first, batches without one last; the older booking first among equals.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        if (a.expiry.has_value() != b.expiry.has_value())
            return a.expiry.has_value();
        if (a.expiry && *a.expiry != *b.expiry)
            return *a.expiry < *b.expiry;
        if (a.storageTime != b.storageTime)
            return a.storageTime < b.storageTime;
        // The row id settles full ties, so the same stock is drawn down in the same order on each
        // run.
        return a.rowId < b.rowId;
    });
    return batches;
}

} // namespace

// The price test is for blank text, not for zero: a unit price of "0" still makes a serial goods,
// which addSnStockIn relies on.
GoodsType typeOf(const QString& singlePrice, const QString& freshFlag, const QList<SpecItem>& specs)
{
    if (!singlePrice.trimmed().isEmpty())
        return GoodsType::serial;
    if (isYesFlag(freshFlag))
        return GoodsType::date;
    if (!specs.isEmpty())
        return GoodsType::spec;
    return GoodsType::normal;
}

Goods read(const SQLite::Statement& row)
{
    Goods goods;
    goods.rowId = row.getColumn(Db::columnIndex(row, "BG_bg_id")).getInt64();
    goods.kind = Db::column(row, "BG_goodsKind");
    goods.name = Db::column(row, "BG_goodsName");
    goods.count = NumberText::parseStoredDouble(Db::raw(row, "BG_goodsCount"));
    goods.storageTime = Db::column(row, "BG_goodsStorageTime");
    const QString singlePrice = Db::column(row, "BG_goodsSinglePrice");
    goods.specs = SpecParams::parse(Db::column(row, "BG_goodsParamsArr"));
    goods.type = typeOf(singlePrice, Db::column(row, "BG_isFreshGoodsModel"), goods.specs);
    // For the other types the same column holds an ordinary barcode, which must not be split into
    // codes.
    if (goods.type == GoodsType::serial)
        goods.codes = WarehouseRepository::splitSerialCodes(Db::column(row, "BG_goodsQRCode"));
    return goods;
}

QString goodsLabel(const Goods& goods)
{
    return goods.kind + QStringLiteral(" / ") + goods.name;
}

// Colour and size must match exactly, blank ones included. Rounding the sum keeps repeated
// additions from drifting: 0.1 + 0.2 is held as 0.3.
void mergeSpec(QList<SpecItem>& specs, const SpecItem& spec)
{
    const auto same = std::find_if(specs.begin(), specs.end(), [&spec](const SpecItem& held) {
        return held.color == spec.color && held.size == spec.size;
    });
    if (same != specs.end())
        same->count = roundQuantity(same->count + spec.count);
    else
        specs.append(spec);
}

// The id is kind, name and the digits of `recordTime` joined by underscores, so 12:30:05
// contributes 123005. Two batches of one goods with the same record time would share an id, and
// picks and edits find batches by id; give each its own stamp.
void insertBatch(SQLite::Database& db, int warehouseId, const QString& kind, const QString& name, double count,
                 const QString& recordTime, const QString& storageTime, const QString& expirationTime)
{
    QString digits;
    for (const QChar c : recordTime) {
        if (c.isDigit())
            digits.append(c);
    }
    SQLite::Statement batch(db, "insert into " + tableName(TableFamily::freshGoodsStorageList, warehouseId)
                                    + " (BG_bg_createTime, BG_bg_updateTime, BG_freshGoodsId, BG_goodsKind, "
                                      "BG_goodsName, BG_goodsCount, BG_goodsStorageTime, BG_expirationTime) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?)");
    Db::bindText(batch, 1, recordTime);
    Db::bindText(batch, 2, recordTime);
    Db::bindText(batch, 3, kind + QLatin1Char('_') + name + QLatin1Char('_') + digits);
    Db::bindText(batch, 4, kind);
    Db::bindText(batch, 5, name);
    Db::bindText(batch, 6, formattedQuantity(roundQuantity(count)));
    Db::bindText(batch, 7, storageTime);
    Db::bindText(batch, 8, expirationTime);
    batch.exec();
}

Change take(SQLite::Database& db, int warehouseId, const Goods& goods, double quantity, const QString& recordTime,
            Purpose purpose)
{
    Change change;
    // Written as a negation so that NaN returns here too, along with zero and negative quantities.
    if (goods.type == GoodsType::normal || !(quantity > kEpsilon))
        return change;

    const std::string fresh = tableName(TableFamily::freshGoodsStorageList, warehouseId);
    QList<Batch> batches;
    double accounted = 0;
    switch (goods.type) {
    case GoodsType::spec:
        for (const SpecItem& spec : goods.specs)
            accounted += spec.count;
        break;
    case GoodsType::date:
        if (Db::tableExists(db, fresh))
            batches = batchesOf(db, fresh, goods);
        for (const Batch& batch : batches)
            accounted += batch.count;
        break;
    case GoodsType::serial:
        accounted = goods.codes.size();
        break;
    case GoodsType::normal:
        break;
    }
    // With a count of 10 and a breakdown summing to 8, 2 are unaccounted, so taking 3 leaves 1 to
    // take from the breakdown. A breakdown larger than the count gives 0 here, not a negative
    // amount that would raise `rest`.
    const double unaccounted = std::max(0.0, roundQuantity(goods.count - accounted));
    double rest = roundQuantity(quantity - std::min(quantity, unaccounted));
    // Unaccounted stock covers the whole quantity, so the breakdown stays as it is and the caller
    // lowers just the count.
    if (!(rest > kEpsilon))
        return change;

    if (goods.type == GoodsType::serial)
        throw WarehouseStateError(refusal(goods, purpose, false));

    if (goods.type == GoodsType::spec) {
        QList<SpecItem> specs = goods.specs;
        SpecItem* only = nullptr;
        int holding = 0;
        // Specifications at zero do not make the choice ambiguous: with red 0 and blue 5, blue is
        // taken.
        for (SpecItem& spec : specs) {
            if (spec.count > kEpsilon) {
                ++holding;
                only = &spec;
            }
        }
        // `only` is null when nothing holds stock; testing `holding` first keeps it from being
        // dereferenced then. The epsilon lets a specification be emptied despite arithmetic noise.
        if (holding != 1 || only->count + kEpsilon < rest)
            throw WarehouseStateError(refusal(goods, purpose, false));
        only->count = std::max(0.0, roundQuantity(only->count - rest));
        // The copy keeps colour, size and prices but carries the quantity taken. That is `rest`,
        // which leaves out the unaccounted part.
        SpecItem moved = *only;
        moved.count = rest;
        change.moved.append(moved);
        change.specs = specs;
        return change;
    }

    // Dated goods: earliest expiry first; an emptied batch goes, as a picked one does.
    SQLite::Statement lower(db, "update " + fresh + " set BG_goodsCount = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
    SQLite::Statement remove(db, "delete from " + fresh + " where BG_bg_id = ?");
    // With batches of 2 and 5 and 4 to take, the first is deleted and the second lowered to 3.
    for (const Batch& batch : batches) {
        if (!(rest > kEpsilon))
            break;
        const double taken = std::min(batch.count, rest);
        const double left = roundQuantity(batch.count - taken);
        rest = roundQuantity(rest - taken);
        if (left > kEpsilon) {
            lower.reset();
            Db::bindText(lower, 1, formattedQuantity(left));
            Db::bindText(lower, 2, recordTime);
            lower.bind(3, batch.rowId);
            lower.exec();
        } else {
            remove.reset();
            remove.bind(1, batch.rowId);
            remove.exec();
        }
    }
    // Reached when the quantity exceeds both the stored count and the sum of the batches. The
    // batches above have been changed by then, so the caller must roll back.
    if (rest > kEpsilon)
        throw WarehouseStateError(QStringLiteral("批次库存不足"));
    return change;
}

Change add(SQLite::Database& db, int warehouseId, const Goods& goods, double quantity, const QString& batchTime,
           const QString& storageTime, Purpose purpose)
{
    Change change;
    if (!(quantity > kEpsilon))
        return change;
    switch (goods.type) {
    case GoodsType::normal:
        break;
    case GoodsType::date:
        // Without a batch table nothing is written here and the goods is tracked by its count
        // alone.
        if (Db::tableExists(db, tableName(TableFamily::freshGoodsStorageList, warehouseId)))
            insertBatch(db, warehouseId, goods.kind, goods.name, quantity, batchTime, storageTime, {});
        break;
    case GoodsType::spec: {
        // Stricter than take(): specifications at zero count as well, since new stock could belong
        // to any of them.
        if (goods.specs.size() != 1)
            throw WarehouseStateError(refusal(goods, purpose, true));
        QList<SpecItem> specs = goods.specs;
        specs.first().count = roundQuantity(specs.first().count + quantity);
        change.specs = specs;
        break;
    }
    case GoodsType::serial:
        throw WarehouseStateError(refusal(goods, purpose, true));
    }
    return change;
}

} // namespace StockBreakdown
