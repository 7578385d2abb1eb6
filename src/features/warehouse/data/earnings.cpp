#include "features/warehouse/data/earnings.h"

#include "database/db_helpers.h"
#include "database/table_names.h"
#include "features/warehouse/data/record_pages.h"
#include "utils/number_text.h"

#include <SQLiteCpp/Statement.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace Earnings {

namespace {

// A cost text that is present and reads as a number; nullopt otherwise.
std::optional<double> costOf(const char* text)
{
    if (!text)
        return std::nullopt;
    QByteArray trimmed = QByteArray(text).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith('+'))
        trimmed.remove(0, 1);
    double value = 0;
    const auto result = std::from_chars(trimmed.constData(), trimmed.constData() + trimmed.size(), value);
    if (result.ec != std::errc() || result.ptr != trimmed.constData() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

EarningsData fetchPage(LocalDatabase& database, const StatisticsFilter& filter, int offset, int warehouseId)
{
    EarningsData data;
    RecordPages::walk(database, TableFamily::exwarehouse, warehouseId, filter.buildSqlWhere(true), offset, 100,
                      [&data](SQLite::Statement& page) {
                          const int kind = Db::columnIndex(page, "BG_goodsKind");
                          const int name = Db::columnIndex(page, "BG_goodsName");
                          const int count = Db::columnIndex(page, "BG_goodsCount");
                          const int amount = Db::columnIndex(page, "BG_goodsPrice");
                          const int purchase = Db::columnIndex(page, "BG_purchasePrice");
                          const int oldPurchase = Db::columnIndex(page, "BG_goodsOldPurchasePrice");
                          const int time = Db::columnIndex(page, "BG_goodsStorageTime");
                          const int customer = Db::columnIndex(page, "BG_customerName");
                          while (page.executeStep()) {
                              EarningsItem item;
                              item.goodsKind = Db::text(page, kind);
                              item.goodsName = Db::text(page, name);
                              item.count = NumberText::parseStoredDouble(Db::rawText(page, count));
                              item.amount = NumberText::parseStoredDouble(Db::rawText(page, amount));
                              const double unitCost = costOf(Db::rawText(page, purchase))
                                                          .value_or(costOf(Db::rawText(page, oldPurchase)).value_or(0));
                              item.earnings = NumberText::roundMoney(item.amount - unitCost * item.count);
                              item.time = Db::text(page, time);
                              item.customerName = Db::text(page, customer);
                              data.items.append(item);
                          }
                      });
    return data;
}

} // namespace Earnings
