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
                      [&data](Db::Query& page) {
                          const int kind = page.column("BG_goodsKind");
                          const int name = page.column("BG_goodsName");
                          const int count = page.column("BG_goodsCount");
                          const int amount = page.column("BG_goodsPrice");
                          const int purchase = page.column("BG_purchasePrice");
                          const int oldPurchase = page.column("BG_goodsOldPurchasePrice");
                          const int time = page.column("BG_goodsStorageTime");
                          const int customer = page.column("BG_customerName");
                          while (page.step()) {
                              EarningsItem item;
                              item.goodsKind = page.text(kind);
                              item.goodsName = page.text(name);
                              item.count = NumberText::parseStoredDouble(page.raw(count));
                              item.amount = NumberText::parseStoredDouble(page.raw(amount));
                              const double unitCost = costOf(page.raw(purchase))
                                                          .value_or(costOf(page.raw(oldPurchase)).value_or(0));
                              item.earnings = NumberText::roundMoney(item.amount - unitCost * item.count);
                              item.time = page.text(time);
                              item.customerName = page.text(customer);
                              data.items.append(item);
                          }
                      });
    return data;
}

} // namespace Earnings
