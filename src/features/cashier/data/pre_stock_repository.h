#pragma once

#include "features/cashier/models/combination_model.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class LocalDatabase;

// Pre-stock orders: goods on their way, stocked in as a whole once they arrive.
class PreStockRepository {
public:
    using Clock = std::function<QDateTime()>;

    explicit PreStockRepository(LocalDatabase& database, Clock clock = {});

    // (done, order) pairs, newest first.
    QList<QPair<bool, CombinationModel>> fetchOrders(int warehouseId);
    void saveOrder(const QList<CombinationGoodsItem>& goods, const QString& name, const QString& id, int warehouseId);
    void deleteOrder(const QString& id, int warehouseId);
    // Stocks in every line and marks the order done, in one transaction; an
    // order that is already done (here or on another device) is refused. None
    // on success, else the text to show, with nothing booked.
    std::optional<QString> confirmInbound(const CombinationModel& order, int warehouseId);
    QString newOrderId() const;

private:
    QDateTime now() const;

    LocalDatabase& m_database;
    Clock m_clock;
};
