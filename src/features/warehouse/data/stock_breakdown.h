#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace SQLite {
class Database;
class Statement;
}

// The breakdown of a goods count: the specification counts of a specification
// goods, the batches of a dated goods, the serial codes of a serial goods. After
// every operation of this application the count equals the sum of its
// breakdown; an operation that knows only a quantity changes the breakdown by
// the rules below, or is refused with a text that says what to choose.
namespace StockBreakdown {

// What asks, for the wording of a refusal.
enum class Purpose { stockOut, stockIn, stockTaking, transfer };

struct Goods {
    std::int64_t rowId = 0;
    QString kind;
    QString name;
    double count = 0; // as stored
    GoodsType type = GoodsType::normal;
    QList<SpecItem> specs;
    QStringList codes;
    QString storageTime;
};

// The goods type as the readers decide it: a unit price of serial units first,
// then the dated flag, then a non-empty specification list.
GoodsType typeOf(const QString& singlePrice, const QString& freshFlag, const QList<SpecItem>& specs);

// Reads a goods row of a "select *" (or any select holding the goods columns).
Goods read(const SQLite::Statement& row);

// "kind / name", as the refusals name a goods.
QString goodsLabel(const Goods& goods);

struct Change {
    // The new specification list, when it changed; the caller writes it with the count.
    std::optional<QList<SpecItem>> specs;
    // The specifications a take came from, each with the quantity taken.
    QList<SpecItem> moved;
};

// Takes `quantity` (> 0) out of the breakdown. Stock the breakdown does not
// account for (a file where another edition changed only the count) goes
// first; then a dated goods gives from its batches, earliest expiry first
// (batches without an expiry last), and a specification goods from its only
// specification that holds stock. Serial codes and a choice among several
// specifications cannot be guessed: WarehouseStateError naming the goods.
Change take(SQLite::Database& db, int warehouseId, const Goods& goods, double quantity, const QString& recordTime,
            Purpose purpose);

// Adds `quantity` (> 0) to the breakdown: a dated goods gets a batch without an
// expiry (`batchTime` is the record time its id is made from), a specification
// goods with one specification gets it there. Serial goods and several
// specifications are refused as in take().
Change add(SQLite::Database& db, int warehouseId, const Goods& goods, double quantity, const QString& batchTime,
           const QString& storageTime, Purpose purpose);

// Adds `spec` to the list: the same colour and size gains its count (its prices
// and thresholds stay), a new one is appended whole.
void mergeSpec(QList<SpecItem>& specs, const SpecItem& spec);

// Inserts one batch row; `recordTime` gives the id's digits.
void insertBatch(SQLite::Database& db, int warehouseId, const QString& kind, const QString& name, double count,
                 const QString& recordTime, const QString& storageTime, const QString& expirationTime);

} // namespace StockBreakdown
