#pragma once

// The small shop that the crash rounds book on, and the journal lines the
// booking child writes about it. Shared by the child and the test that kills it.

#include "features/warehouse/models/warehouse_records.h"

#include <QString>
#include <QStringList>

#include <array>

namespace CrashShop {

struct Goods {
    const char* kind;
    const char* name;
    GoodsType type;
    bool weighed; // sold in halves
};

// Every goods exists in warehouses 1 and 2, so transfers find their target.
inline constexpr std::array<Goods, 6> kGoods{{
    {"饮料", "可乐", GoodsType::normal, false},
    {"粮油", "大米", GoodsType::normal, true},
    {"服装", "T恤", GoodsType::spec, false},
    {"服装", "卫衣", GoodsType::spec, false},
    {"食品", "牛奶", GoodsType::date, false},
    {"电子", "手机", GoodsType::serial, false},
}};
inline constexpr std::array<int, 2> kWarehouses{1, 2};
inline constexpr std::array<std::pair<const char*, const char*>, 2> kSpecs{{{"红", "M"}, {"蓝", "L"}}};

inline QString kindOf(const Goods& goods) { return QString::fromUtf8(goods.kind); }
inline QString nameOf(const Goods& goods) { return QString::fromUtf8(goods.name); }

// Journal lines are words separated by single spaces (no name holds one):
//   begin SEED N OP ARGS…                the child is about to book
//   done SEED N OP WAREHOUSE EXTRA RECORDS  the booking committed
//   refused SEED N OP                    a business rule refused it; nothing written
// RECORDS lists the stock records the booking wrote, ";"-separated, each
// "TABLE,ROWID,KIND,NAME,COUNT,TIME" with TABLE "in1", "out2"… and the time's
// space as "_"; "-" when none. EXTRA is "-", or for a sale
// "ORDERROWID,ORDERID,LINES", or for a transfer "FROM,TO,KIND,NAME,QUANTITY".
// A begin line's ARGS name the goods it may touch as KIND/NAME words; a
// transfer's add "FROM TO QUANTITY".
inline constexpr const char* kNone = "-";

} // namespace CrashShop
