/*
 * Builds cart lines from warehouse records and turns lines and orders into maps for storage and
 * display. A new line starts with one unit at full price, and for goods with specifications it is
 * tied to one of them, which also sets its stock limit. The map of an order nests its line maps as
 * they are.
 */
#include "cashier_item.h"

namespace {

// The specification a new line sells from: the first that holds stock, else the first.
const RecordSpecEntry* firstSpec(const QList<RecordSpecEntry>& specs)
{
    // The result points into the list passed in, so the caller must keep that list alive. Counts
    // of 0, 5 and 2 select the second entry; with no stock anywhere the first is used, and an
    // empty list gives null.
    for (const RecordSpecEntry& spec : specs) {
        if (spec.count > 0)
            return &spec;
    }
    return specs.isEmpty() ? nullptr : &specs.first();
}

} // namespace

CashierItem CashierItem::fromRecord(const WarehouseRecord& record)
{
    CashierItem item;
    item.goodsKind = record.goodsKind;
    item.goodsName = record.goodsName;
    // Serial goods carry no QR code on the line; their units are told apart by serialCodes, which
    // start empty.
    item.qrCode = record.isSN ? QString() : record.qrCode;
    item.unit = record.firstUnit;
    // A blank second unit means there is no conversion, so the count is in the first unit.
    item.countUnit = record.secondUnit.trimmed().isEmpty() ? record.firstUnit : record.secondUnit;
    item.stock = record.count;
    item.weighed = record.isWeighed;
    item.fresh = record.isFresh;
    item.withSpecs = record.hasSpecs;
    item.withSerials = record.isSN;
    item.count = 1;
    // Without a sale price above 0 the record's price is used: sale price 0 and price 12.5 sell at
    // 12.5.
    item.sellUnitPrice = record.salePrice > 0 ? record.salePrice : record.price;
    item.discountRate = 100;
    item.discountPrice = item.sellUnitPrice;
    if (record.hasSpecs) {
        // Kept in a local list because firstSpec returns a pointer into it.
        const QList<RecordSpecEntry> specs = record.specEntries();
        if (const RecordSpecEntry* spec = firstSpec(specs)) {
            item.specColor = spec->color;
            item.specSize = spec->size;
            // Narrows the limit from the whole goods to the chosen specification: 10 in total with
            // 3 of this one allows 3. Without specification entries the goods count stays.
            item.stock = spec->count;
        }
    }
    if (record.isFresh) {
        // Batches come earliest expiry first; the sale takes from there.
        for (const RecordFreshBatch& batch : record.freshBatches) {
            // Used-up batches are skipped; if none holds stock, the expiry stays empty.
            if (batch.count > 0) {
                item.expiry = batch.expirationTime;
                break;
            }
        }
    }
    return item;
}

// Price, count and serial codes are not compared, so lines that differ only there still count as
// the same goods.
bool CashierItem::sameGoods(const CashierItem& other) const
{
    return goodsKind == other.goodsKind && goodsName == other.goodsName
        && (!withSpecs || (specColor == other.specColor && specSize == other.specSize));
}

QString CashierItem::specLabel() const
{
    return withSpecs ? joinSpecLabel(specColor, specSize, QStringLiteral(" / ")) : QString();
}

// Holds only what an order line keeps. Stock limit, specification, serial codes and expiry are
// left out, so code that needs them must read the CashierItem itself.
QVariantMap CashierItem::toJson() const
{
    // QVariantMap keeps keys sorted; the stored line model fixes its own order.
    return QVariantMap{{QStringLiteral("goodsKind"), goodsKind},
                       {QStringLiteral("goodsName"), goodsName},
                       {QStringLiteral("qrCode"), qrCode},
                       {QStringLiteral("unit"), unit},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("sellUnitPrice"), sellUnitPrice},
                       {QStringLiteral("discountRate"), discountRate},
                       {QStringLiteral("discountPrice"), discountPrice},
                       {QStringLiteral("lineTotal"), lineTotal()}};
}

QVariantMap CheckoutOrder::toJson() const
{
    // The lines are copied into a QVariantList so they can sit as one value under "items".
    QVariantList lines;
    for (const QVariantMap& item : items)
        lines.append(item);
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("timeIso"), timeIso},
                       {QStringLiteral("items"), lines},
                       {QStringLiteral("totalMoney"), totalMoney},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("preferential"), preferential},
                       {QStringLiteral("discountRate"), discountRate},
                       {QStringLiteral("actualAmount"), actualAmount},
                       {QStringLiteral("remark"), remark},
                       {QStringLiteral("salesman"), salesman},
                       {QStringLiteral("store"), store},
                       {QStringLiteral("customerName"), customerName},
                       {QStringLiteral("debt"), debt},
                       {QStringLiteral("isCancelled"), isCancelled}};
}
