/*
 * Fills a shop database with stock rows and the records behind them, in amounts that agree with
 * each other. The plain drink's count stands alone, while the clothing, food and electronics rows
 * must also match their specs, batches or serial numbers. Every row goes through insertRow, which
 * binds values as text, so an empty QString is stored as empty text and not as null.
 */
#pragma once

// A small shop whose stock adds up: one goods of each type, a record of each
// direction. Tests break one thing and look for it.

#include "database/local_database.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/shop_rows.h"

namespace TestSupport {

// Encodes two variants through the repository's own encoder. The goods row's count must equal
// first plus second; text that is not a number counts as 0.
inline QString twoSpecs(const QString& first, const QString& second)
{
    SpecItem red;
    red.color = QStringLiteral("红");
    red.size = QStringLiteral("M");
    red.count = first.toDouble();
    SpecItem blue;
    blue.color = QStringLiteral("蓝");
    blue.size = QStringLiteral("L");
    blue.count = second.toDouble();
    return WarehouseRepository::_encodeSpecParams({red, blue});
}

inline void fillBalancedShop(LocalDatabase& database)
{
    // The kinds listed here are the four used by the goods rows below.
    insertRow(database, "userInfo_1",
              {{"BG_userInfoKey", QStringLiteral("1005")}, {"BG_goodsKindStr", QStringLiteral("饮料,服装,食品,电子")}});
    // The 5 in stock is below the minimum of 10.
    insertRow(database, "storage_1",
              {{"BG_goodsKind", QStringLiteral("饮料")}, {"BG_goodsName", QStringLiteral("可乐")},
               {"BG_goodsCount", QStringLiteral("5")}, {"BG_purchasePrice", QStringLiteral("2")},
               {"BG_salePrice", QStringLiteral("3.50")}, {"BG_firstUnit", QStringLiteral("瓶")},
               {"BG_minGoodsCount", QStringLiteral("10")}, {"BG_goodsSinglePrice", QString()},
               {"BG_sortNum", QStringLiteral("0")}});
    // Specs of 2 and 3 add up to the count of 5.
    insertRow(database, "storage_1",
              {{"BG_goodsKind", QStringLiteral("服装")}, {"BG_goodsName", QStringLiteral("T恤")},
               {"BG_goodsCount", QStringLiteral("5")}, {"BG_purchasePrice", QStringLiteral("20")},
               {"BG_salePrice", QStringLiteral("39")}, {"BG_goodsParamsArr", twoSpecs("2", "3")},
               {"BG_goodsSinglePrice", QString()}, {"BG_sortNum", QStringLiteral("0")}});
    // The count of 4.5 is the sum of the two batches below, 1.5 and 3; change one and the other
    // must follow.
    insertRow(database, "storage_1",
              {{"BG_goodsKind", QStringLiteral("食品")}, {"BG_goodsName", QStringLiteral("牛奶")},
               {"BG_goodsCount", QStringLiteral("4.5")}, {"BG_purchasePrice", QStringLiteral("3")},
               {"BG_salePrice", QStringLiteral("5")}, {"BG_isFreshGoodsModel", QStringLiteral("yes")},
               {"BG_goodsSinglePrice", QString()}, {"BG_sortNum", QStringLiteral("0")}});
    for (const auto& [id, count] : {std::pair{"食品_牛奶_20260101100000000", "1.5"},
                                    std::pair{"食品_牛奶_20260102100000000", "3"}}) {
        insertRow(database, "freshGoodsStorageList_1",
                  {{"BG_freshGoodsId", QString::fromUtf8(id)}, {"BG_goodsKind", QStringLiteral("食品")},
                   {"BG_goodsName", QStringLiteral("牛奶")}, {"BG_goodsCount", QString::fromUtf8(count)},
                   {"BG_expirationTime", QStringLiteral("2030.01.01 00:00")}});
    }
    // Two serial numbers, SN1 and SN2, stand for the count of 2. The price of 100 goes in the
    // single-price column, which the other goods leave empty.
    insertRow(database, "storage_1",
              {{"BG_goodsKind", QStringLiteral("电子")}, {"BG_goodsName", QStringLiteral("手机")},
               {"BG_goodsCount", QStringLiteral("2")}, {"BG_goodsQRCode", QStringLiteral("SN1¥ ¥SN2")},
               {"BG_goodsSinglePrice", QStringLiteral("100")}, {"BG_salePrice", QStringLiteral("150")},
               {"BG_sortNum", QStringLiteral("0")}});
    // Stock in: 5 drinks at the purchase price of 2 make 10, a line total.
    insertRow(database, "statisticsStorage_1",
              {{"BG_goodsKind", QStringLiteral("饮料")}, {"BG_goodsName", QStringLiteral("可乐")},
               {"BG_goodsCount", QStringLiteral("5")}, {"BG_goodsPrice", QStringLiteral("10")}});
    // Stock out: one phone at its sale price of 150. The 2 in storage are those still held, as
    // their two serials show.
    insertRow(database, "exwarehouse_1",
              {{"BG_goodsKind", QStringLiteral("电子")}, {"BG_goodsName", QStringLiteral("手机")},
               {"BG_goodsCount", QStringLiteral("1")}, {"BG_goodsPrice", QStringLiteral("150")}});
}

} // namespace TestSupport
