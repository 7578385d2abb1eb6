/*
 * Computes the figures and labels that the records don't store, each from the record's own fields
 * at every call.
 */
#include "features/warehouse/models/extension_records.h"

#include "utils/number_text.h"

#include <cmath>

double CreditItem::rest() const
{
    return NumberText::roundMoney(amount - paid);
}

bool StockTakingItem::hasDiscrepancy() const
{
    // Counts are doubles, so a tiny gap is rounding noise: 5.0005 counted against 5 is no
    // discrepancy, 5.01 is.
    return std::fabs(countedQuantity - count) > 0.001;
}

double StockTakingRecord::singlePrice() const
{
    const double quantity = NumberText::parseStoredDouble(count);
    // Keeps a zero, negative or NaN count out of the division.
    if (!(quantity > 0))
        return 0;
    return NumberText::roundMoney(NumberText::parseStoredDouble(price) / quantity);
}

QString SortableProduct::displayName() const
{
    if (goodsKind.isEmpty())
        return goodsName;
    return goodsKind + QStringLiteral(" · ") + goodsName;
}

int WarningGoods::configuredSpecCount() const
{
    int configured = 0;
    for (const SpecItem& spec : specs) {
        // One limit is enough; blanks count as unset.
        if (!spec.minGoodsCount.trimmed().isEmpty() || !spec.maxGoodsCount.trimmed().isEmpty())
            ++configured;
    }
    return configured;
}
