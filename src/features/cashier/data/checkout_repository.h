#pragma once

#include "database/bgfmdb_codec.h"
#include "features/cashier/models/cashier_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class LocalDatabase;

namespace SQLite {
class Database;
}

// Checkout orders in the warehouse's order tables (cashier or combination
// sale), and the sale that books a cart and stores its order.
class CheckoutRepository {
public:
    using Clock = std::function<QDateTime()>;

    explicit CheckoutRepository(LocalDatabase& database, Clock clock = {});

    // Stores the order and its lines; answers the order id.
    QString saveOrder(const CheckoutOrder& order, int warehouseId, bool isCombination = false);
    // Every stored order, newest first, with its lines; a list of cards that
    // does not show the lines reads faster without them.
    QList<CheckoutOrder> fetchHistory(int warehouseId, bool isCombination = false, bool withLines = true);
    // The lines of one order, in their order.
    QList<QVariantMap> fetchOrderLines(const QString& orderId, int warehouseId, bool isCombination = false);

    // One sale, all or nothing: each line's stock is checked against the
    // database, each line books its stock out (its specification or serial
    // codes named, dated goods earliest expiry first), a credit sale marks its
    // stock-out records as open receivables, and the order is stored, in one
    // transaction. `order` gets its id, time, lines and totals from the cart.
    // A refusal (short stock, a refused stock out) is answered as its text
    // with nothing written; database failures throw.
    std::optional<QString> settle(const QList<CashierItem>& cart, CheckoutOrder& order, int warehouseId,
                                  bool isCombination = false);

    static std::string _listTable(int warehouseId, bool isCombination);
    static std::string _goodsTable(int warehouseId, bool isCombination);
    static bool _tableExists(SQLite::Database& db, const std::string& name);
    static ModelRecord _lineModel(const QVariantMap& item, const QString& orderId);
    static QVariantMap _itemMap(const ModelRecord& model);
    static double _d(const QString& value);

    // Writes the order and its lines inside the caller's transaction.
    void insertOrder(SQLite::Database& db, const CheckoutOrder& order, int warehouseId, bool isCombination);

private:
    QDateTime now() const;

    LocalDatabase& m_database;
    Clock m_clock;
};
