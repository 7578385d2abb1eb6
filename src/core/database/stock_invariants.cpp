/*
 * Compares each goods row of one warehouse with the parts stored for it, then looks for stock
 * records whose goods row is missing. The batches are read first and summed per goods, because the
 * pass over the goods rows looks those sums up. The record tables come last, and their findings
 * meet in one map, so a goods named in both is reported once. Goods are matched across tables by
 * kind and name together, not by row id. Findings are returned as a list, and an empty list means
 * that no rule was broken.
 */
#include "database/stock_invariants.h"

#include "database/db_helpers.h"
#include "database/table_names.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/warehouse_records.h"

#include <QHash>

#include <cmath>
#include <map>

namespace {

using Severity = InvariantBreach::Severity;

// The separator keeps pairs apart that would otherwise join to the same text: "ab" + "c" and "a" +
// "bc" give different keys.
QString goodsKey(const QString& kind, const QString& name)
{
    return kind + QChar(0x1f) + name;
}

// The match is exact: an empty value, "YES" or "true" counts as no.
bool isYes(const QString& value)
{
    return value == QLatin1String("yes") || value == QLatin1String("1");
}

QString number(double value)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads 0.3, not
    // 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

// An error whatever other editions do: no booking takes a count below zero.
InvariantBreach negativeCount(const QString& kind, const QString& name, double count, const QString& message)
{
    // The severity stays at its default, Error, and `expected` stays 0.
    InvariantBreach breach;
    breach.rule = QStringLiteral("negative-count");
    breach.goodsKind = kind;
    breach.goodsName = name;
    breach.actual = count;
    breach.message = message;
    return breach;
}

// A goods count against the sum of its parts: below is a plain-count sale of
// another edition (warning), above is an error.
void compareParts(QList<InvariantBreach>& out, const QString& rule, const QString& parts, const QString& kind,
                  const QString& name, double count, double sum)
{
    // With a sum of 10, a count of 10.004 passes and 10.01 is reported.
    if (std::abs(count - sum) <= StockInvariants::kTolerance)
        return;
    InvariantBreach breach;
    // With parts adding up to 10, a count of 8 is a warning and a count of 12 an error.
    breach.severity = count < sum ? Severity::Warning : Severity::Error;
    breach.rule = rule;
    breach.goodsKind = kind;
    breach.goodsName = name;
    breach.expected = sum;
    breach.actual = count;
    breach.message = QStringLiteral("count %1 but %2 add up to %3%4")
                         .arg(number(count), parts, number(sum),
                              count < sum ? QStringLiteral(" (a plain-count sale leaves this)") : QString());
    out.append(breach);
}

// Adds the orphans of one record table to `orphans`, which the caller passes on to the next table.
// A missing record table adds nothing.
void checkOrphans(SQLite::Database& db, int warehouseId, TableFamily family, const QString& what,
                  std::map<QString, std::pair<InvariantBreach, QStringList>>& orphans)
{
    const std::string records = tableName(family, warehouseId);
    if (!Db::tableExists(db, records))
        return;
    const std::string storage = tableName(TableFamily::storage, warehouseId);
    // Grouping gives one row per missing goods with its number of records. A record whose kind or
    // name is NULL equals no goods row, so it counts as an orphan too.
    Db::Query query(db, "select BG_goodsKind, BG_goodsName, count(*) from " + records
                            + " r where not exists (select 1 from " + storage
                            + " s where s.BG_goodsKind = r.BG_goodsKind and s.BG_goodsName = r.BG_goodsName)"
                              " group by r.BG_goodsKind, r.BG_goodsName");
    while (query.step()) {
        const QString kind = query.text(0);
        const QString name = query.text(1);
        // The first table to name a goods creates its entry and a later one extends it: 3 stock-in
        // and 2 stock-out records give `expected` 5 and two message parts.
        auto& [breach, parts] = orphans[goodsKey(kind, name)];
        breach.severity = Severity::Warning;
        breach.rule = QStringLiteral("orphan-records");
        breach.goodsKind = kind;
        breach.goodsName = name;
        const qint64 n = query.integer(2);
        breach.expected += double(n);
        parts.append(QStringLiteral("%1 %2").arg(n).arg(what));
    }
}

} // namespace

// The result lists negative batches first, then the breaches of the goods rows in id order, then
// the orphans.
QList<InvariantBreach> StockInvariants::check(SQLite::Database& db, int warehouseId)
{
    const std::string storage = tableName(TableFamily::storage, warehouseId);
    QList<InvariantBreach> out;
    // Every read below sees the same state of the tables.
    Db::Transaction snapshot(db);

    // Stays empty when there is no batch table; goods marked as batch goods are then compared with
    // 0.
    QHash<QString, double> batchSums;
    {
        const std::string batches = tableName(TableFamily::freshGoodsStorageList, warehouseId);
        if (Db::tableExists(db, batches)) {
            Db::Query query(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount, BG_freshGoodsId from " + batches);
            while (query.step()) {
                const double count = WarehouseRecord::parseDouble(query.text(2));
                const QString kind = query.text(0);
                const QString name = query.text(1);
                batchSums[goodsKey(kind, name)] += count;
                if (count < -kTolerance) {
                    out.append(negativeCount(kind, name, count,
                                             QStringLiteral("batch %1 has count %2").arg(query.text(3), number(count))));
                }
            }
        }
    }

    Db::Query goods(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount, BG_goodsParamsArr, BG_isFreshGoodsModel,"
                        " BG_goodsSinglePrice, BG_goodsQRCode from " + storage + " order by BG_bg_id");
    while (goods.step()) {
        const QString kind = goods.text(0);
        const QString name = goods.text(1);
        const double count = WarehouseRecord::parseDouble(goods.text(2));
        if (count < -kTolerance) {
            out.append(negativeCount(kind, name, count, QStringLiteral("count %1 is negative").arg(number(count))));
        }
        // The first matching case decides, so a goods is compared with one sort of part only. Any
        // non-blank single price, even "0", selects the serial codes, whatever the batch flag or
        // specifications say.
        if (!goods.text(5).trimmed().isEmpty()) {
            const double codes = double(WarehouseRepository::splitSerialCodes(goods.text(6)).size());
            compareParts(out, QStringLiteral("serial-count"), QStringLiteral("its serial codes"), kind, name, count,
                         codes);
        } else if (isYes(goods.text(4))) {
            compareParts(out, QStringLiteral("batch-count"), QStringLiteral("its batches"), kind, name, count,
                         batchSums.value(goodsKey(kind, name)));
        } else {
            const QList<SpecItem> specs = WarehouseRepository::_parseSpecParams(goods.text(3));
            // Goods without specifications have no parts to compare; only the negative check above
            // applies to them.
            if (!specs.isEmpty()) {
                double sum = 0;
                for (const SpecItem& spec : specs) {
                    // A negative specification still enters the sum: 5 and -1 add up to 4, besides
                    // being reported itself.
                    sum += spec.count;
                    if (spec.count < -kTolerance) {
                        out.append(negativeCount(kind, name, spec.count,
                                                 QStringLiteral("specification %1 has count %2")
                                                     .arg(spec.label(), number(spec.count))));
                    }
                }
                compareParts(out, QStringLiteral("spec-count"), QStringLiteral("its specifications"), kind, name,
                             count, sum);
            }
        }
    }

    std::map<QString, std::pair<InvariantBreach, QStringList>> orphans;
    checkOrphans(db, warehouseId, TableFamily::statisticsStorage, QStringLiteral("stock-in records"), orphans);
    checkOrphans(db, warehouseId, TableFamily::exwarehouse, QStringLiteral("stock-out records"), orphans);
    for (auto& [key, entry] : orphans) {
        // The message can only be joined here, once both record tables have added their parts.
        entry.first.message = entry.second.join(QStringLiteral(", "))
                              + QStringLiteral(" name goods that no longer exist (deleted or renamed)");
        out.append(entry.first);
    }
    return out;
}

bool StockInvariants::hasErrors(const QList<InvariantBreach>& breaches)
{
    // Warnings alone, or an empty list, give false.
    for (const InvariantBreach& breach : breaches) {
        if (breach.severity == Severity::Error)
            return true;
    }
    return false;
}

QString StockInvariants::severityName(InvariantBreach::Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}
