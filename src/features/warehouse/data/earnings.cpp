/*
 * Turns one page of stock-out rows into earnings, each being the row's amount less its unit cost
 * times its count. RecordPages::collect gets the table family, the filter's SQL condition, the
 * offset and the page size, and hands the resulting queries to the lambda, which appends one item
 * per row.
 */
#include "features/warehouse/data/earnings.h"

#include "database/db_helpers.h"
#include "database/table_names.h"
#include "features/warehouse/data/record_pages.h"
#include "utils/number_text.h"

namespace Earnings {

namespace {

constexpr int kPageSize = 100;

} // namespace

EarningsData fetchPage(LocalDatabase& database, const StatisticsFilter& filter, int offset, int warehouseId)
{
    EarningsData data;
    data.items = RecordPages::collect<EarningsItem>(
        database, TableFamily::exwarehouse, warehouseId, filter.buildSqlWhere(true), offset, kPageSize,
                      [](Db::Query& page, QList<EarningsItem>& items) {
                          // Column positions are looked up by name once per query handed in,
                          // before the first step, and not again for each row.
                          const int kind = page.column("BG_goodsKind");
                          const int name = page.column("BG_goodsName");
                          const int count = page.column("BG_goodsCount");
                          const int amount = page.column("BG_goodsPrice");
                          const int purchase = page.column("BG_purchasePrice");
                          const int oldPurchase = page.column("BG_goodsOldPurchasePrice");
                          const int time = page.column("BG_goodsStorageTime");
                          const int customer = page.column("BG_customerName");
                          items.reserve(kPageSize);
                          while (page.step()) {
                              EarningsItem item;
                              item.goodsKind = page.text(kind);
                              item.goodsName = page.text(name);
                              item.count = NumberText::parseStoredDouble(page.raw(count));
                              item.amount = NumberText::parseStoredDouble(page.raw(amount));
                              // BG_purchasePrice wins when it holds a number, then
                              // BG_goodsOldPurchasePrice, then 0. The amount is that of the whole
                              // row: 30 for 3 pieces that cost 6 each gives 30 − 18 = 12.
                              const double unitCost = NumberText::parseNumberOrNone(page.raw(purchase))
                                                          .value_or(NumberText::parseNumberOrNone(page.raw(oldPurchase)).value_or(0));
                              item.earnings = NumberText::roundMoney(item.amount - unitCost * item.count);
                              item.time = page.text(time);
                              item.customerName = page.text(customer);
                              items.append(std::move(item));
                          }
                      });
    return data;
}

} // namespace Earnings
