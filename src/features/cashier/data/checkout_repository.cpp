/*
 * Stores checkout orders in a warehouse's order and line tables, reads them back, and books a cart
 * as one sale. settle fills the order from the cart, checks the stock, takes the lines out through
 * WarehouseRepository and calls insertOrder last, so the commit at its end covers both stock and
 * order. saveOrder runs the same insertOrder in a transaction of its own. Lines are written
 * through _lineModel and read through _itemMap, which rename the keys in opposite directions, and
 * BG_hzt ties each line to its order id. isCombination picks the pair of tables, so it must be the
 * same for writing and reading.
 */
#include "checkout_repository.h"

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

using Db::bindText;
using Db::column;

namespace {

// The plain text form of a line value: decimals in their shortest form with
// ".0" when whole, integers without a point, texts as they are.
std::string plainText(const QVariant& value)
{
    // Branches on the stored type, so a double 2 becomes "2.0" while an int 2 becomes "2". An
    // invalid variant reaches the default branch and gives empty text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::doubleText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return std::to_string(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    default:
        return Db::jsonUtf8(value.toString());
    }
}

QString shortAmount(double value)
{
    return NumberText::formattedNumber(value);
}

// The goods row a stock out takes from, read as the stock operations read it.
std::optional<StockBreakdown::Goods> heldGoods(SQLite::Database& db, int warehouseId, const CashierItem& line)
{
    // Table names cannot be bound in SQL, so the name is joined in while kind and name are bound.
    // When several rows share kind and name, the lowest BG_sortNum wins.
    SQLite::Statement row(db, "select * from " + tableName(TableFamily::storage, warehouseId)
                                  + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1");
    bindText(row, 1, line.goodsKind);
    bindText(row, 2, line.goodsName);
    // settle reads a missing row as nothing left, so the line is refused as short.
    if (!row.executeStep())
        return std::nullopt;
    return StockBreakdown::read(row);
}

// What the line can take now: its specification's count, the codes still in
// stock, or the goods count.
double available(const StockBreakdown::Goods& goods, const CashierItem& line)
{
    // A line with a specification falls back to the goods count when the goods list none. If they
    // list some but not this colour and size, the answer is 0 rather than the count.
    if (line.withSpecs && !goods.specs.isEmpty()) {
        for (const SpecItem& spec : goods.specs) {
            if (spec.color == line.specColor && spec.size == line.specSize)
                return spec.count;
        }
        return 0;
    }
    return goods.count;
}

// Highest rowid in the table, with coalesce turning the null of an empty table into 0. settle
// takes it before a stock out, so that "rowid > ?" afterwards finds the records the stock out
// added.
qint64 lastRowId(SQLite::Database& db, const std::string& table)
{
    SQLite::Statement query(db, "select coalesce(max(rowid), 0) from " + table);
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

} // namespace

CheckoutRepository::CheckoutRepository(LocalDatabase& database, Clock clock)
    : m_database(database), m_clock(std::move(clock))
{
}

QDateTime CheckoutRepository::now() const
{
    // An empty clock means system time. A clock passed in decides the order ids and record times
    // too.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

std::string CheckoutRepository::_listTable(int warehouseId, bool isCombination)
{
    return tableName(isCombination ? TableFamily::combinationOutlist : TableFamily::checkoutlist, warehouseId);
}

std::string CheckoutRepository::_goodsTable(int warehouseId, bool isCombination)
{
    return tableName(isCombination ? TableFamily::combinationOutGoodslist : TableFamily::checkoutgoods, warehouseId);
}

bool CheckoutRepository::_tableExists(SQLite::Database& db, const std::string& name)
{
    // Matches the table name exactly. The callers use it to pass over a table the warehouse does
    // not have, where preparing a statement on it would throw.
    SQLite::Statement query(db, "select 1 from sqlite_master where type='table' and name = ? limit 1");
    query.bind(1, name);
    return query.executeStep();
}

// Turns a cart line into the stored form, with each value as text. Some keys change name: count
// becomes goodsCount, lineTotal becomes goodsPrice and sellUnitPrice becomes goodsSellSinglePrice.
// A key the item lacks is stored as empty text, not left out. A key renamed here must be renamed
// in _itemMap as well.
ModelRecord CheckoutRepository::_lineModel(const QVariantMap& item, const QString& orderId)
{
    const auto value = [&item](const char* key) {
        const auto found = item.constFind(QLatin1String(key));
        return found == item.constEnd() ? std::string() : plainText(*found);
    };
    ModelRecord model = ModelRecord::object();
    model["goodsKind"] = value("goodsKind");
    model["goodsName"] = value("goodsName");
    model["goodsCount"] = value("count");
    model["goodsQRCode"] = value("qrCode");
    model["goodsPrice"] = value("lineTotal");
    model["goodsSellSinglePrice"] = value("sellUnitPrice");
    model["goodsDiscountRate"] = value("discountRate");
    model["goodsDiscountPrice"] = value("discountPrice");
    model["HZT"] = Db::jsonUtf8(orderId);
    return model;
}

QVariantMap CheckoutRepository::_itemMap(const ModelRecord& model)
{
    const auto text = [&model](const char* key) -> QString {
        // A model that is not an object gives a map with all its keys present and their texts
        // empty.
        if (!model.is_object())
            return {};
        const auto found = model.find(key);
        if (found == model.end() || found->is_null())
            return {};
        if (found->is_string())
            return Db::fromJsonUtf8(found->get_ref<const std::string&>());
        // Values stored as JSON numbers or booleans come back as their JSON text, so 3 reads as
        // "3".
        return QString::fromStdString(found->dump());
    };
    // Tests that the key is there, not that it has a value: a line without goodsSellSinglePrice
    // shows its discount price, while a null or empty one stays empty.
    const bool hasSellPrice = model.is_object() && model.contains("goodsSellSinglePrice");
    return QVariantMap{{QStringLiteral("goodsKind"), text("goodsKind")},
                       {QStringLiteral("goodsName"), text("goodsName")},
                       {QStringLiteral("qrCode"), text("goodsQRCode")},
                       {QStringLiteral("count"), text("goodsCount")},
                       {QStringLiteral("sellUnitPrice"),
                        hasSellPrice ? text("goodsSellSinglePrice") : text("goodsDiscountPrice")},
                       {QStringLiteral("discountRate"), text("goodsDiscountRate")},
                       {QStringLiteral("discountPrice"), text("goodsDiscountPrice")},
                       {QStringLiteral("lineTotal"), text("goodsPrice")}};
}

// insertOrder stores amounts as text, and fetchHistory turns them back into numbers here.
double CheckoutRepository::_d(const QString& value)
{
    return NumberText::parseStoredDouble(value);
}

// Neither begins nor commits a transaction, so order and lines become permanent together with
// whatever else the caller wrote, such as the stock outs in settle.
void CheckoutRepository::insertOrder(SQLite::Database& db, const CheckoutOrder& order, int warehouseId,
                                     bool isCombination)
{
    // Read once, so the create, update and list times of the row are the same text. The order's
    // timeIso is not what gets stored.
    const QString recordTime = SmrTime::recordTime(now());
    const std::string list = _listTable(warehouseId, isCombination);
    // The order table and the line table are tested separately, and a missing one is passed over
    // without an error.
    if (_tableExists(db, list)) {
        SQLite::Statement insert(db, "insert into " + list
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_isCancelCheckList, "
                                           "BG_checkGoodsTotalMoney, BG_checkoutGoodsCount, BG_listDiscountRate, "
                                           "BG_preferential, BG_checkoutMan, BG_actualAmount, BG_checkoutMark, "
                                           "BG_checkoutListId, BG_checkoutListTime, BG_checkoutStore, BG_salemanName) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bindText(insert, 1, recordTime);
        bindText(insert, 2, recordTime);
        // 0 marks the order as not cancelled; fetchHistory takes 1 as cancelled.
        insert.bind(3, 0);
        // Money is stored with two decimals, so 12.5 becomes "12.50", while the discount rate
        // below keeps none.
        bindText(insert, 4, NumberText::fixedText(order.totalMoney, 2));
        bindText(insert, 5, NumberText::formattedNumber(order.count));
        bindText(insert, 6, NumberText::fixedText(order.discountRate, 0));
        bindText(insert, 7, NumberText::fixedText(order.preferential, 2));
        bindText(insert, 8, order.salesman);
        bindText(insert, 9, NumberText::fixedText(order.actualAmount, 2));
        bindText(insert, 10, order.remark);
        bindText(insert, 11, order.id);
        bindText(insert, 12, recordTime);
        bindText(insert, 13, order.store);
        // The salesman goes into both BG_checkoutMan and BG_salemanName; fetchHistory prefers the
        // second and falls back to the first.
        bindText(insert, 14, order.salesman);
        insert.exec();
    }
    const std::string lines = _goodsTable(warehouseId, isCombination);
    if (_tableExists(db, lines)) {
        SQLite::Statement insert(db, "insert into " + lines + " (BG_param, BG_index, BG_hzt) values (?, ?, ?)");
        for (qsizetype i = 0; i < order.items.size(); ++i) {
            // Each line gets a row of its own holding an array of one model. The readers loop over
            // the decoded array, so they also take rows with several.
            const std::string param = BgfmdbCodec::encodeModelArray({_lineModel(order.items.at(i), order.id)});
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
            insert.bind(1, param);
            // The position from 0 is what the readers sort by to restore the cart's order.
            insert.bind(2, static_cast<int64_t>(i));
            bindText(insert, 3, order.id);
            insert.exec();
        }
    }
}

// The id is stored as the caller set it; settle is the one that makes ids.
QString CheckoutRepository::saveOrder(const CheckoutOrder& order, int warehouseId, bool isCombination)
{
    SQLite::Database& db = m_database.open();
    Db::Transaction transaction(db);
    insertOrder(db, order, warehouseId, isCombination);
    m_database.commitChange(transaction);
    return order.id;
}

QList<QVariantMap> CheckoutRepository::fetchOrderLines(const QString& orderId, int warehouseId, bool isCombination)
{
    SQLite::Database& db = m_database.open();
    QList<QVariantMap> items;
    const std::string lines = _goodsTable(warehouseId, isCombination);
    if (orderId.isEmpty() || !_tableExists(db, lines))
        return items;
    Db::Query query(db, "select BG_param from " + lines + " where BG_hzt = ? order by BG_index asc");
    query.bind(1, orderId);
    while (query.step()) {
        for (const ModelRecord& model : BgfmdbCodec::decodeModelArray(query.view(0)))
            items.append(_itemMap(model));
    }
    return items;
}

QList<CheckoutOrder> CheckoutRepository::fetchHistory(int warehouseId, bool isCombination, bool withLines)
{
    SQLite::Database& db = m_database.open();
    QList<CheckoutOrder> orders;
    const std::string list = _listTable(warehouseId, isCombination);
    if (!_tableExists(db, list))
        return orders;
    // Lines and orders are read by two statements. Inside one transaction both see the same state,
    // so an order saved in between cannot appear without its lines.
    Db::Transaction snapshot(db);

    // Every line in one pass, grouped by order id: a statement per order would
    // scan the line table once per order.
    QHash<QString, QList<QVariantMap>> linesByOrder;
    const std::string lines = _goodsTable(warehouseId, isCombination);
    if (withLines && _tableExists(db, lines)) {
        // Sorting by index across all orders still keeps each order's own lines in sequence: two
        // orders of two lines arrive as A0, B0, A1, B1. rowid settles equal indexes.
        Db::Query query(db, "select BG_hzt, BG_param from " + lines + " order by BG_index asc, rowid asc");
        while (query.step()) {
            const QString id = query.text(0);
            if (id.isEmpty())
                continue;
            QList<QVariantMap>& items = linesByOrder[id];
            for (const ModelRecord& model : BgfmdbCodec::decodeModelArray(query.view(1)))
                items.append(_itemMap(model));
        }
    }

    SQLite::Statement query(db, "select * from " + list + " order by BG_bg_id desc");
    // Negative when the table has no such column; isCancelled then keeps its default.
    const int cancelled = Db::columnIndex(query, "BG_isCancelCheckList");
    while (query.executeStep()) {
        CheckoutOrder order;
        if (cancelled >= 0) {
            const SQLite::Column flag = query.getColumn(cancelled);
            // SQLite keeps a type with each value, so the flag may be the integer 1 or the text
            // "1", and both count as cancelled.
            order.isCancelled = (flag.isInteger() && flag.getInt64() == 1) || (flag.isText() && flag.getString() == "1");
        }
        order.id = column(query, "BG_checkoutListId");
        if (!order.id.isEmpty())
            order.items = linesByOrder.value(order.id);
        const QString listTime = column(query, "BG_checkoutListTime");
        // Rows without a list time show their creation time.
        order.timeIso = listTime.isEmpty() ? column(query, "BG_bg_createTime") : listTime;
        order.totalMoney = _d(column(query, "BG_checkGoodsTotalMoney"));
        order.count = _d(column(query, "BG_checkoutGoodsCount"));
        order.preferential = _d(column(query, "BG_preferential"));
        order.discountRate = _d(column(query, "BG_listDiscountRate"));
        order.actualAmount = _d(column(query, "BG_actualAmount"));
        order.remark = column(query, "BG_checkoutMark");
        const QString salesman = column(query, "BG_salemanName");
        order.salesman = salesman.isEmpty() ? column(query, "BG_checkoutMan") : salesman;
        order.store = column(query, "BG_checkoutStore");
        orders.append(std::move(order));
    }
    snapshot.commit();
    return orders;
}

// Books the cart and answers nullopt on success. The caller sets debt, customerName, actualAmount,
// preferential, discountRate, remark, store and salesman beforehand, as they are read here or in
// insertOrder and not worked out from the cart.
std::optional<QString> CheckoutRepository::settle(const QList<CashierItem>& cart, CheckoutOrder& order,
                                                  int warehouseId, bool isCombination)
{
    if (cart.isEmpty())
        return QStringLiteral("请先添加商品");
    // One reading of the clock serves both id and time, so the two agree to the millisecond.
    const QDateTime time = now();
    order.id = QStringLiteral("HZT") + QString::number(time.toMSecsSinceEpoch());
    order.timeIso = time.toString(Qt::ISODateWithMs);
    order.isCancelled = false;
    // Lines and totals are reset before summing, so an order object used before does not add its
    // old figures.
    order.items.clear();
    order.totalMoney = 0;
    order.count = 0;
    for (const CashierItem& line : cart) {
        order.items.append(line.toJson());
        order.totalMoney += line.lineTotal();
        order.count += line.count;
    }

    SQLite::Database& db = m_database.open();
    Db::Transaction sale(db);
    // The stock as it is now, not as the cart saw it: another device's sale
    // may have arrived since a line was added.
    for (const CashierItem& line : cart) {
        const std::optional<StockBreakdown::Goods> goods = heldGoods(db, warehouseId, line);
        const double left = goods ? available(*goods, line) : 0;
        // The small tolerance lets a count such as 0.30000000000000004 pass against a stock of
        // 0.3.
        if (line.count > left + 1e-9)
            return line.goodsName + QStringLiteral(" 库存不足（剩余 ") + shortAmount(left) + QStringLiteral("）");
    }

    WarehouseRepository warehouse(m_database);
    const std::string records = tableName(TableFamily::exwarehouse, warehouseId);
    // Marking needs the stock-out table, so without it the sale goes through with no credit marks.
    const bool credit = order.debt && Db::tableExists(db, records);
    // A credit sale owes what was agreed: the order's discount is spread over
    // the lines in proportion, the last line taking the cents left over.
    const double agreed = NumberText::roundMoney(order.actualAmount);
    double owedSoFar = 0;
    try {
        for (qsizetype i = 0; i < cart.size(); ++i) {
            const CashierItem& line = cart.at(i);
            const double amount = NumberText::roundMoney(line.lineTotal());
            // Must be read before the stock out below, otherwise its new records would not lie
            // above the mark.
            const qint64 before = credit ? lastRowId(db, records) : 0;
            // Serials are tested first, so a line with both flags set is booked by its codes. The
            // amount booked is the line total before the order's discount.
            if (line.withSerials) {
                warehouse.addStockOutDetailed(order.customerName, {}, line.goodsKind, line.goodsName, {}, line.count,
                                              amount, line.serialCodes, {}, warehouseId);
            } else if (line.withSpecs) {
                SpecItem pick;
                pick.color = line.specColor;
                pick.size = line.specSize;
                pick.count = line.count;
                warehouse.addStockOutDetailed(order.customerName, {}, line.goodsKind, line.goodsName, {}, line.count,
                                              amount, {}, {pick}, warehouseId);
            } else {
                warehouse.addStockOut(order.customerName, line.goodsKind, line.goodsName, warehouseId, line.count,
                                      amount);
            }
            if (credit) {
                // With three lines of 10.00 and 20.00 agreed, the first two owe 10 * 20 / 30 =
                // 6.67 each and the last owes 20.00 - 13.34 = 6.66, so the parts add up to the
                // agreed sum. A total of 0 would divide by zero, so there the earlier lines owe 0
                // and the last carries it all.
                double owed = order.totalMoney > 0 ? NumberText::roundMoney(amount * agreed / order.totalMoney) : 0;
                if (i == cart.size() - 1)
                    owed = NumberText::roundMoney(agreed - owedSoFar);
                owedSoFar += owed;
                SQLite::Statement mark(db, "update " + records
                                               + " set BG_creditMark = '1', BG_paymentMark = '0', "
                                                 "BG_paymentPrice = '0.00', BG_goodsPrice = ?, BG_recallGoodsId = ? "
                                                 "where rowid > ?");
                bindText(mark, 1, NumberText::formattedNumber(owed));
                // The order id plus the line's position from 1, such as "-1" for the first line,
                // ties the record to its sale line.
                bindText(mark, 2, order.id + QLatin1Char('-') + QString::number(i + 1));
                mark.bind(3, static_cast<int64_t>(before));
                mark.exec();
            }
        }
    } catch (const WarehouseStateError& refusal) {
        // Leaves before commitChange, so stock outs already made for earlier lines are not kept.
        // Other exceptions pass through to the caller.
        return QStringLiteral("Bad state: ") + refusal.message();
    }
    // Comes after the loop, so an order is stored once all its stock outs were accepted.
    insertOrder(db, order, warehouseId, isCombination);
    m_database.commitChange(sale);
    return std::nullopt;
}
