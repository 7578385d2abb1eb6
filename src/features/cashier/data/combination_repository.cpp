/*
 * Reads, writes and sells goods combinations, each kept as one info row plus one goods row per
 * line, tied together by the owner id. The static helpers take the table pair as an argument and
 * open no write transaction of their own, so the public methods wrap them and end with
 * commitChange. A sale first plans every line against the current stock, then books the planned
 * stock outs through the warehouse repository, and last stores the order. All of that shares one
 * transaction, so leaving early with a refusal text keeps nothing.
 */
#include "features/cashier/data/combination_repository.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/stock_breakdown.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"
#include "utils/smr_time.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>

#include <cmath>

using Db::bindText;
using Db::column;

namespace {

// Names the two tables of one warehouse; the helpers that take Rows work on whatever pair they are
// given.
CombinationRepository::Rows combinationRows(int warehouseId)
{
    return {tableName(TableFamily::combinationInfo, warehouseId),
            tableName(TableFamily::combinationGoodsInfo, warehouseId)};
}

// The goods row a stock out of that kind and name takes from.
std::optional<StockBreakdown::Goods> firstGoodsRow(SQLite::Database& db, const std::string& storage,
                                                   const CombinationGoodsItem& line)
{
    // The lowest BG_sortNum wins when several rows share kind and name, so the stock check and the
    // serial choice look at the same row.
    SQLite::Statement row(db, "select * from " + storage
                                  + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1");
    bindText(row, 1, line.goodsKind);
    bindText(row, 2, line.goodsName);
    // No matching row is a normal answer, not an error: serialNeeds skips the line, and the sale
    // treats the goods as having no stock.
    if (!row.executeStep())
        return std::nullopt;
    return StockBreakdown::read(row);
}

// What the sale takes from one goods row, followed across the lines that name it.
struct Held {
    // Stays as it was read; the fields below are the working copies that shrink line by line.
    StockBreakdown::Goods goods;
    // Starts at the row's count and drops by each line's need. The default of 0 makes a goods
    // without a row, or without a storage table, count as empty.
    double left = 0;
    QList<SpecItem> specs; // what each specification still holds
    QStringList codes;     // the codes still held
};

// One line's stock out, decided before anything is written.
struct Take {
    // Points into the combination passed to sellCombination, so a Take must not outlive that call.
    const CombinationGoodsItem* line = nullptr;
    double quantity = 0;
    double amount = 0;
    // At most one of specs and codes is filled; with both empty the line is booked as a plain
    // stock out.
    QList<SpecItem> specs;
    QStringList codes;
};

} // namespace

// The database is held by reference and must outlive the repository.
CombinationRepository::CombinationRepository(LocalDatabase& database, Clock clock)
    : m_database(database), m_clock(std::move(clock))
{
}

// An empty clock means the system time; a given one makes ids and record times predictable.
QDateTime CombinationRepository::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// The id is the prefix plus milliseconds since the epoch, so a clock at 1700000000000 gives
// CBN1700000000000. Nothing is stored until saveCombination gets the id.
QString CombinationRepository::newCombinationId() const
{
    return QStringLiteral("CBN") + QString::number(now().toMSecsSinceEpoch());
}

// Lets readers and deletes treat a warehouse whose tables do not exist yet as empty, where a
// select on a missing table would throw.
bool CombinationRepository::_tableExists(SQLite::Database& db, const std::string& name)
{
    SQLite::Statement query(db, "select name from sqlite_master where type='table' and name=?");
    query.bind(1, name);
    return query.executeStep();
}

// 3 gives "3" and 2.5 gives "2.50"; used for the quantities in refusal texts.
QString CombinationRepository::_fmt(double value)
{
    return value == std::floor(value) ? NumberText::fixedText(value, 0) : NumberText::fixedText(value, 2);
}

// Lines are gathered by owner id first, then handed out while the info rows are read. An owner
// without lines, or a missing goods table, gives an owner with an empty goods list. No info table
// gives an empty result.
QList<CombinationModel> CombinationRepository::readAll(SQLite::Database& db, const Rows& rows, QList<bool>* done)
{
    QList<CombinationModel> owners;
    if (!_tableExists(db, rows.info))
        return owners;
    // Both selects must see the same state, or a write between them could pair an owner with lines
    // of another version.
    Db::Transaction snapshot(db);
    // Every line in one pass, by owner: a statement per owner would scan the goods table each time.
    QHash<QString, QList<CombinationGoodsItem>> lines;
    if (_tableExists(db, rows.goods)) {
        // BG_index restores the order the lines were saved in; rowid settles equal indexes.
        Db::Query query(db, "select BG_hzt, BG_param from " + rows.goods + " order by BG_index asc, rowid asc");
        while (query.step()) {
            const QString owner = query.text(0);
            // A goods row without an owner id belongs to no combination and is left out.
            if (owner.isEmpty())
                continue;
            // One row may hold an array of several lines, so all decoded models are appended, not
            // just the first.
            QList<CombinationGoodsItem>& items = lines[owner];
            for (const ModelRecord& model : BgfmdbCodec::decodeModelArray(query.view(1)))
                items.append(CombinationGoodsItem::fromModelMap(model));
        }
    }
    SQLite::Statement query(db, "select * from " + rows.info + " order by BG_bg_id desc");
    // The status column is looked up once, before stepping. A negative index means the table has
    // none, and every owner then counts as not done.
    const int status = Db::columnIndex(query, "BG_combinationStatus");
    while (query.executeStep()) {
        CombinationModel owner;
        owner.id = column(query, "BG_combinationId");
        owner.name = column(query, "BG_combinationName");
        // Text that is no number reads as 0 rather than failing the whole list.
        owner.totalMoney = NumberText::parseNumberOrNone(column(query, "BG_combinationGoodsTotalMoney")).value_or(0);
        if (!owner.id.isEmpty())
            owner.goods = lines.value(owner.id);
        // Appended once per owner, in step with the result, so entry i of both lists describes the
        // same order. The list is not cleared first.
        if (done)
            done->append(status >= 0 && query.getColumn(status).getString() == "1");
        owners.append(std::move(owner));
    }
    // Only reads happened; the commit just ends the snapshot.
    snapshot.commit();
    return owners;
}

// Must run inside the caller's transaction, because the old lines are deleted before the new ones
// are inserted. The totals in the info row are worked out from the goods passed in, so they always
// match the lines written here.
void CombinationRepository::writeOwner(SQLite::Database& db, const Rows& rows, const QString& id,
                                       const QList<CombinationGoodsItem>& goods, const QString& name,
                                       const QString& recordTime, const std::optional<QString>& newStatus)
{
    const QString total = NumberText::fixedText(CombinationModel::sumMoney(goods), 2);
    const QString count = CombinationModel::countText(CombinationModel::sumCount(goods));
    SQLite::Statement existing(db, "select count(*) as c from " + rows.info + " where BG_combinationId = ?");
    bindText(existing, 1, id);
    // Decides between insert and update by id, which lets callers save new and edited owners the
    // same way.
    const bool found = existing.executeStep() && existing.getColumn(0).getInt64() > 0;
    if (!found) {
        // The status column is named only when a status is given, so the statement also fits a
        // table without that column. The number of placeholders must change with it: 7 without, 8
        // with.
        SQLite::Statement insert(db, "insert into " + rows.info
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_combinationGoodsTotalMoney, "
                                           "BG_combinationGoodsCount, BG_combinationName, BG_combinationId, "
                                           "BG_combinationMark"
                                         + std::string(newStatus ? ", BG_combinationStatus" : "")
                                         + ") values (?, ?, ?, ?, ?, ?, ?" + std::string(newStatus ? ", ?" : "") + ")");
        bindText(insert, 1, recordTime);
        bindText(insert, 2, recordTime);
        bindText(insert, 3, total);
        bindText(insert, 4, count);
        bindText(insert, 5, name);
        bindText(insert, 6, id);
        bindText(insert, 7, QString());
        if (newStatus)
            bindText(insert, 8, *newStatus);
        insert.exec();
    } else {
        // The creation time and the status are not touched, so an edit neither changes when the
        // owner was created nor reopens a finished order.
        SQLite::Statement update(db, "update " + rows.info
                                         + " set BG_bg_updateTime = ?, BG_combinationGoodsTotalMoney = ?, "
                                           "BG_combinationGoodsCount = ?, BG_combinationName = ?, BG_combinationMark = ? "
                                           "where BG_combinationId = ?");
        bindText(update, 1, recordTime);
        bindText(update, 2, total);
        bindText(update, 3, count);
        bindText(update, 4, name);
        bindText(update, 5, QString());
        bindText(update, 6, id);
        update.exec();
    }
    // Replacing all lines avoids matching old against new; removed and reordered lines need no
    // special case. An empty goods list leaves an owner without lines.
    SQLite::Statement remove(db, "delete from " + rows.goods + " where BG_hzt = ?");
    bindText(remove, 1, id);
    remove.exec();
    SQLite::Statement insert(db, "insert into " + rows.goods + " (BG_param, BG_index, BG_hzt) values (?, ?, ?)");
    for (qsizetype i = 0; i < goods.size(); ++i) {
        // The statement is reused for each line, and SQLite accepts new bindings only after a
        // reset.
        insert.reset();
        // Each line is stored as an array of one, the form readAll decodes.
        insert.bind(1, BgfmdbCodec::encodeModelArray({goods.at(i).toModelMap(id)}));
        // The position in the list becomes BG_index, so three lines get 0, 1 and 2 on every save.
        insert.bind(2, static_cast<int64_t>(i));
        bindText(insert, 3, id);
        insert.exec();
    }
}

// Clears both tables by id, skipping one that does not exist. An unknown id deletes nothing and is
// no error. The caller's transaction keeps the two deletes together.
void CombinationRepository::deleteOwner(SQLite::Database& db, const Rows& rows, const QString& id)
{
    if (_tableExists(db, rows.info)) {
        SQLite::Statement remove(db, "delete from " + rows.info + " where BG_combinationId = ?");
        bindText(remove, 1, id);
        remove.exec();
    }
    if (_tableExists(db, rows.goods)) {
        SQLite::Statement remove(db, "delete from " + rows.goods + " where BG_hzt = ?");
        bindText(remove, 1, id);
        remove.exec();
    }
}

QList<CombinationModel> CombinationRepository::fetchCombinations(int warehouseId)
{
    return readAll(m_database.open(), combinationRows(warehouseId), nullptr);
}

// Inserts or replaces, depending on whether the id is known. The clock is read once, so a new row
// has equal creation and update times.
void CombinationRepository::saveCombination(const QString& id, const QList<CombinationGoodsItem>& goods,
                                            const QString& name, int warehouseId)
{
    SQLite::Database& db = m_database.open();
    Db::Transaction transaction(db);
    writeOwner(db, combinationRows(warehouseId), id, goods, name, SmrTime::recordTime(now()), std::nullopt);
    m_database.commitChange(transaction);
}

void CombinationRepository::deleteCombination(const QString& id, int warehouseId)
{
    SQLite::Database& db = m_database.open();
    Db::Transaction transaction(db);
    deleteOwner(db, combinationRows(warehouseId), id);
    m_database.commitChange(transaction);
}

// Sales of combinations live in the checkout order tables; the true flag selects the combination
// set.
QList<CheckoutOrder> CombinationRepository::fetchSalesHistory(int warehouseId)
{
    return CheckoutRepository(m_database, m_clock).fetchHistory(warehouseId, true);
}

// Only reads, so a caller can ask for codes before the sale. Stock may change in between, and
// sellCombination checks the chosen codes again. Two lines of the same goods are each offered the
// full code list, since nothing is deducted here.
QList<CombinationRepository::SerialNeed> CombinationRepository::serialNeeds(const CombinationModel& combination,
                                                                          int sets, int warehouseId)
{
    QList<SerialNeed> needs;
    SQLite::Database& db = m_database.open();
    const std::string storage = tableName(TableFamily::storage, warehouseId);
    if (sets < 1 || !_tableExists(db, storage))
        return needs;
    for (qsizetype i = 0; i < combination.goods.size(); ++i) {
        const CombinationGoodsItem& line = combination.goods.at(i);
        const std::optional<StockBreakdown::Goods> found = firstGoodsRow(db, storage, line);
        if (!found)
            continue;
        const StockBreakdown::Goods& goods = *found;
        // A fractional need, such as 0.5 per set for 3 sets, is left out here; the sale refuses
        // such a line.
        const double need = NumberText::roundQuantity(line.count * sets);
        // The line index is the key under which sellCombination expects the chosen codes.
        if (goods.type == GoodsType::serial && need == std::floor(need))
            needs.append({int(i), line.goodsName, int(need), goods.codes});
    }
    return needs;
}

// Runs in three steps: plan all lines against a shrinking copy of the stock, book the planned
// stock outs, then store the order. Each refusal in the planning loop returns before the first
// write.
std::optional<QString> CombinationRepository::sellCombination(const CombinationModel& combination, int sets,
                                                              int warehouseId, const QMap<int, QStringList>& serialCodes,
                                                              CheckoutOrder* sold)
{
    if (sets < 1)
        return QStringLiteral("请输入有效套数");
    if (combination.goods.isEmpty())
        return QStringLiteral("该组合没有商品");

    SQLite::Database& db = m_database.open();
    // Opened before the stock is read, so that the check, the stock outs and the order belong to
    // one transaction.
    Db::Transaction sale(db);

    // Each line is checked against the goods row its stock out takes from, as
    // it is now, and against what earlier lines of the same goods take: a sale
    // that passes is booked whole.
    const std::string storage = tableName(TableFamily::storage, warehouseId);
    const bool hasStorage = _tableExists(db, storage);
    QHash<QString, Held> held;
    QList<Take> takes;
    for (qsizetype index = 0; index < combination.goods.size(); ++index) {
        const CombinationGoodsItem& line = combination.goods.at(index);
        const double need = NumberText::roundQuantity(line.count * sets);
        // The unit separator keeps kind and name apart, so "ab" + "c" and "a" + "bc" give
        // different keys.
        const QString key = line.goodsKind + QChar(0x1f) + line.goodsName;
        auto found = held.find(key);
        // The row is read only at the first line that names the goods; later lines continue from
        // what that line left.
        if (found == held.end()) {
            Held goods;
            if (hasStorage) {
                if (const std::optional<StockBreakdown::Goods> row = firstGoodsRow(db, storage, line)) {
                    goods.goods = *row;
                    goods.left = row->count;
                    goods.specs = row->specs;
                    goods.codes = row->codes;
                }
            }
            found = held.insert(key, goods);
        }
        // A reference into the hash, so the deductions below are seen by later lines. With 10 in
        // stock, a first line taking 6 leaves 4, and a second line needing 5 is refused.
        Held& goods = *found;
        Take take;
        take.line = &line;
        take.quantity = need;
        // Rounded once, after multiplying. The order line below uses the same formula, so the
        // stock-out amount and the line total agree.
        take.amount = NumberText::roundMoney(line.count * line.unitPrice * sets);
        // The limit starts at the count and is lowered to what the breakdown can really give. A
        // count of 10 with only 7 serial codes allows 7.
        double have = std::max(0.0, goods.left);
        if (goods.goods.type == GoodsType::serial) {
            have = std::min(have, double(goods.codes.size()));
        } else if (goods.goods.type == GoodsType::spec && !goods.specs.isEmpty()) {
            // Negative specification counts add nothing, so they cannot hide what the others hold.
            double inSpecs = 0;
            for (const SpecItem& spec : std::as_const(goods.specs))
                inSpecs += std::max(0.0, spec.count);
            have = std::min(have, NumberText::roundQuantity(inSpecs));
        }
        // The small tolerance keeps floating-point noise from refusing a sale that takes exactly
        // the remaining stock.
        if (need > have + 1e-9)
            return QStringLiteral("库存不足：") + line.goodsName + QStringLiteral("（需 ") + _fmt(need)
                + QStringLiteral("，剩 ") + _fmt(have) + QStringLiteral("）");
        if (goods.goods.type == GoodsType::serial) {
            // Serial goods leave as whole units, the codes taken in the order they are held.
            if (need != std::floor(need))
                return line.goodsName + QStringLiteral(" 为序列号商品，数量须为整数");
            // An entry in the map, even an empty list, means the codes were chosen by hand; its
            // size must then equal the need.
            if (serialCodes.contains(int(index))) {
                // The codes handed over, each held once by this goods.
                const QStringList chosen = serialCodes.value(int(index));
                if (chosen.size() != qsizetype(need))
                    return line.goodsName + QStringLiteral(" 需选择 ") + _fmt(need) + QStringLiteral(" 个序列号");
                for (const QString& code : chosen) {
                    // Taking each code out of the held list also refuses a code named twice or
                    // already used by an earlier line.
                    if (!goods.codes.removeOne(code))
                        return QStringLiteral("序列号不在库存中：") + code;
                }
                take.codes = chosen;
            } else {
                // Copied before it is removed, so the next line of the same goods starts at the
                // first unused code.
                take.codes = goods.codes.mid(0, qsizetype(need));
                goods.codes.remove(0, qsizetype(need));
            }
        } else if (goods.goods.type == GoodsType::spec && !goods.specs.isEmpty()) {
            // Specifications give in their listed order, so the breakdown keeps summing to the count.
            double rest = need;
            // With specifications holding 3, 0 and 4 and a need of 5, the first gives 3, the
            // second is skipped and the third gives 2, keeping 2 for later lines.
            for (SpecItem& spec : goods.specs) {
                if (rest <= 0)
                    break;
                const double part = std::min(rest, std::max(0.0, spec.count));
                if (part <= 0)
                    continue;
                // Copies the whole entry and changes only the count, so the stock out names the
                // same specification.
                SpecItem pick = spec;
                pick.count = NumberText::roundQuantity(part);
                take.specs.append(pick);
                spec.count = NumberText::roundQuantity(spec.count - part);
                rest = NumberText::roundQuantity(rest - part);
            }
        }
        goods.left = NumberText::roundQuantity(goods.left - need);
        takes.append(take);
    }

    WarehouseRepository warehouse(m_database);
    try {
        // Reached only when every line passed. Lines are booked in combination order, the order
        // the plan deducted them in.
        for (const Take& take : std::as_const(takes)) {
            const CombinationGoodsItem& line = *take.line;
            // Goods with chosen codes or specifications must name them, so the breakdown drops
            // together with the count.
            if (!take.codes.isEmpty() || !take.specs.isEmpty())
                warehouse.addStockOutDetailed({}, {}, line.goodsKind, line.goodsName, {}, take.quantity, take.amount,
                                              take.codes, take.specs, warehouseId);
            else
                warehouse.addStockOut({}, line.goodsKind, line.goodsName, warehouseId, take.quantity, take.amount);
        }
    } catch (const WarehouseStateError& refusal) {
        // A warehouse refusal may come after earlier lines were booked; returning without
        // commitChange drops those too. Other exceptions pass through to the caller.
        return refusal.message();
    }

    // Read once, so the order id and its stored time describe the same moment.
    const QDateTime time = now();
    CheckoutOrder order;
    order.id = QStringLiteral("HZT") + QString::number(time.toMSecsSinceEpoch());
    order.timeIso = time.toString(Qt::ISODateWithMs);
    // Combinations are sold without discount: the rate is 100 and the discounted price equals the
    // unit price.
    for (const CombinationGoodsItem& line : combination.goods) {
        const double count = NumberText::roundQuantity(line.count * sets);
        const double lineTotal = NumberText::roundMoney(line.count * line.unitPrice * sets);
        order.items.append(QVariantMap{{QStringLiteral("goodsKind"), line.goodsKind},
                                       {QStringLiteral("goodsName"), line.goodsName},
                                       {QStringLiteral("qrCode"), line.qrCode},
                                       {QStringLiteral("count"), count},
                                       {QStringLiteral("sellUnitPrice"), line.unitPrice},
                                       {QStringLiteral("discountRate"), 100},
                                       {QStringLiteral("discountPrice"), line.unitPrice},
                                       {QStringLiteral("lineTotal"), lineTotal}});
        // Sums the rounded line totals, so the order total equals what its lines show when added
        // up.
        order.totalMoney += lineTotal;
        order.count += count;
    }
    order.preferential = 0;
    order.discountRate = 100;
    order.actualAmount = order.totalMoney;
    // The combination's name travels in the remark, which the history list shows for combination
    // sales.
    order.remark = combination.name;
    // Uses insertOrder because it writes inside the transaction already open here.
    CheckoutRepository(m_database, m_clock).insertOrder(db, order, warehouseId, true);
    m_database.commitChange(sale);
    // Filled only after the commit, so a refused or failed sale leaves the caller's order
    // untouched.
    if (sold)
        *sold = order;
    return std::nullopt;
}
