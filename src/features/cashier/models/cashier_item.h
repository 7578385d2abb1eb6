#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One cart line.
struct CashierItem {
    QString goodsKind;
    QString goodsName;
    QString qrCode;
    QString unit;
    // What the count and the price are in: the small unit of a conversion, else the unit.
    QString countUnit;
    double stock = 0; // upper bound of count: the goods', or its specification's
    bool weighed = false;
    bool fresh = false;
    bool withSpecs = false;
    bool withSerials = false;
    double count = 1;
    double sellUnitPrice = 0;
    double discountRate = 100;
    double discountPrice = 0;

    // What a goods with a breakdown is sold from, so the sale lowers the
    // breakdown with the count: the specification of a specification goods and
    // the codes of a serial goods (count = number of codes). Dated goods sell
    // from their batches, earliest expiry first; `expiry` is that batch's, shown on the row.
    QString specColor;
    QString specSize;
    QStringList serialCodes;
    QString expiry;

    static CashierItem fromRecord(const WarehouseRecord& record);

    double lineTotal() const { return discountPrice * count; }
    // Same goods and, for a specification goods, the same specification.
    bool sameGoods(const CashierItem& other) const;
    QString specLabel() const;
    QVariantMap toJson() const;
};

// One sale order, held in memory.
struct CheckoutOrder {
    bool isCancelled = false;
    QString id;
    QString timeIso;
    QList<QVariantMap> items;
    double totalMoney = 0;
    double count = 0;
    double preferential = 0;
    double discountRate = 100;
    double actualAmount = 0;
    QString remark;
    QString salesman;
    QString store;
    QString customerName;
    bool debt = false;

    QVariantMap toJson() const;
};

// What the settlement dialog returns.
struct CashierSettlement {
    double preferential = 0;
    double discountRate = 100;
    double actualAmount = 0;
    QString remark;
    QString salesman;
    QString store;
    QString customerName;
    bool debt = false;
    // Cash handed over, for the receipt only (never stored); below 0 when not
    // known, and then a cash sale counts as paid exactly.
    double tendered = -1;
};
