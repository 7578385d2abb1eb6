#pragma once

#include "database/bgfmdb_codec.h"

#include <QList>
#include <QString>

// One goods line of a combination, or of a pre-stock order (same layout).
struct CombinationGoodsItem {
    QString goodsKind;
    QString goodsName;
    double count = 0; // per set; for a pre-stock order, the quantity to stock in
    double unitPrice = 0;
    QString qrCode;
    QString goodsOldPurchasePrice;
    bool weighed = false;
    bool fresh = false;
    QString firstUnit;

    static CombinationGoodsItem fromModelMap(const ModelRecord& map);
    // The stored model of the line; `ownerId` is the combination's or order's id.
    ModelRecord toModelMap(const QString& ownerId) const;
};

// A combination or a pre-stock order.
struct CombinationModel {
    QString id;
    QString name;
    double totalMoney = 0;
    QList<CombinationGoodsItem> goods;

    static double sumCount(const QList<CombinationGoodsItem>& goods);
    static double sumMoney(const QList<CombinationGoodsItem>& goods);
    // A stored count: integer text when whole, else 3 decimals.
    static QString countText(double count);
};

// What the edit dialog gives back.
struct ComboEditResult {
    QString name;
    QList<CombinationGoodsItem> goods;
};
