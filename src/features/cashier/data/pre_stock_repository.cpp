/*
 * Keeps the pre-stock orders of each warehouse and turns an order into real stock when its goods
 * arrive. Rows are read, written and deleted by the static helpers of CombinationRepository,
 * pointed at the pre-stock tables through preStockRows. Every write runs in a transaction that
 * takes effect only at commitChange, so leaving a method earlier books nothing. The status "1" in
 * the info table is the done mark: confirmInbound checks it, then sets it together with the stock.
 */
#include "features/cashier/data/pre_stock_repository.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"
#include "features/cashier/data/combination_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"
#include "utils/smr_time.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using Db::bindText;

namespace {

CombinationRepository::Rows preStockRows(int warehouseId)
{
    return {tableName(TableFamily::preStockInfo, warehouseId), tableName(TableFamily::preStockGoodsInfo, warehouseId)};
}

} // namespace

PreStockRepository::PreStockRepository(LocalDatabase& database, Clock clock)
    : m_database(database), m_clock(std::move(clock))
{
}

QDateTime PreStockRepository::now() const
{
    // An empty std::function throws when called, so the system time stands in when no clock was
    // given.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString PreStockRepository::newOrderId() const
{
    // The id is the millisecond count of the clock, so a clock at 1700000000000 gives
    // PRE1700000000000.
    return QStringLiteral("PRE") + QString::number(now().toMSecsSinceEpoch());
}

QList<QPair<bool, CombinationModel>> PreStockRepository::fetchOrders(int warehouseId)
{
    QList<bool> done;
    const QList<CombinationModel> orders = CombinationRepository::readAll(m_database.open(), preStockRows(warehouseId), &done);
    QList<QPair<bool, CombinationModel>> pairs;
    pairs.reserve(orders.size());
    // readAll fills both lists in step, so one index serves both.
    for (qsizetype i = 0; i < orders.size(); ++i)
        pairs.append({done.value(i), orders.at(i)});
    return pairs;
}

void PreStockRepository::saveOrder(const QList<CombinationGoodsItem>& goods, const QString& name, const QString& id,
                                   int warehouseId)
{
    SQLite::Database& db = m_database.open();
    Db::Transaction transaction(db);
    // The status is written on insert only, so saving a confirmed order again keeps its done mark.
    CombinationRepository::writeOwner(db, preStockRows(warehouseId), id, goods, name, SmrTime::recordTime(now()),
                                      QString());
    m_database.commitChange(transaction);
}

void PreStockRepository::deleteOrder(const QString& id, int warehouseId)
{
    SQLite::Database& db = m_database.open();
    Db::Transaction transaction(db);
    CombinationRepository::deleteOwner(db, preStockRows(warehouseId), id);
    m_database.commitChange(transaction);
}

std::optional<QString> PreStockRepository::confirmInbound(const CombinationModel& order, int warehouseId)
{
    // Without this stop an empty order would be marked done with nothing stocked in.
    if (order.goods.isEmpty())
        return QStringLiteral("该预入库单暂无商品");
    const CombinationRepository::Rows rows = preStockRows(warehouseId);
    SQLite::Database& db = m_database.open();
    Db::Transaction booking(db);
    // Checked inside the transaction that books it: a second press, a retry or
    // a copy of the order synced from another device never stocks in twice.
    if (CombinationRepository::_tableExists(db, rows.info)) {
        SQLite::Statement state(db, "select count(*) from " + rows.info
                                        + " where BG_combinationId = ? and BG_combinationStatus = '1'");
        bindText(state, 1, order.id);
        if (state.executeStep() && state.getColumn(0).getInt64() > 0)
            return QStringLiteral("该预入库单已入库");
    }
    // Built on the same LocalDatabase, so its stock-ins belong to the transaction opened above.
    WarehouseRepository warehouse(m_database);
    try {
        for (const CombinationGoodsItem& line : order.goods) {
            // A missing or unreadable purchase price is booked as 0 and does not refuse the order.
            const double purchase = NumberText::parseNumberOrNone(line.goodsOldPurchasePrice).value_or(0);
            warehouse.addStockIn(line.goodsKind, line.goodsName, QString(), warehouseId, line.count, purchase,
                                 line.unitPrice);
        }
    } catch (const WarehouseStateError& refusal) {
        // Returning before commitChange also drops the lines stocked in earlier in the loop. Other
        // exceptions pass on to the caller.
        return refusal.message();
    }
    if (CombinationRepository::_tableExists(db, rows.info)) {
        SQLite::Statement update(db, "update " + rows.info
                                         + " set BG_combinationStatus=?, BG_bg_updateTime=? where BG_combinationId=?");
        bindText(update, 1, QStringLiteral("1"));
        bindText(update, 2, SmrTime::recordTime(now()));
        bindText(update, 3, order.id);
        update.exec();
    }
    m_database.commitChange(booking);
    return std::nullopt;
}
