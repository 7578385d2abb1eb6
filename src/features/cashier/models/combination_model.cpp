/*
 * Converts combination lines to and from their stored JSON map and adds up their counts and money.
 * The map holds numbers as text, so reading goes through textOf and numberOf, and writing through
 * fixed decimals. Reading never fails on a bad value: missing texts become empty and unreadable
 * numbers 0.
 */
#include "features/cashier/models/combination_model.h"

#include "database/db_helpers.h"
#include "utils/number_text.h"

#include <cmath>

namespace {

// A model value in its text form: texts as they are, other values as JSON.
QString textOf(const ModelRecord& map, const char* key)
{
    if (!map.is_object())
        return {};
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return {};
    if (found->is_string())
        return Db::fromJsonUtf8(found->get_ref<const std::string&>());
    // A number stored as JSON 2.5 becomes the text "2.5", so numberOf reads it just like a stored
    // text.
    return QString::fromStdString(found->dump());
}

double numberOf(const QString& text)
{
    return NumberText::parseNumberOrNone(text).value_or(0);
}

} // namespace

CombinationGoodsItem CombinationGoodsItem::fromModelMap(const ModelRecord& map)
{
    CombinationGoodsItem item;
    item.goodsKind = textOf(map, "goodsKind");
    item.goodsName = textOf(map, "goodsName");
    item.qrCode = textOf(map, "goodsQRCode");
    item.goodsOldPurchasePrice = textOf(map, "goodsOldPurchasePrice");
    item.firstUnit = textOf(map, "firstUnit");
    item.count = numberOf(textOf(map, "goodsCount"));
    // The single price wins when above 0; otherwise it is worked out from the line's price:
    // "30.00" for a count of 4 gives 7.5. With a count of 0 there is no division and unitPrice
    // keeps its default.
    const double single = numberOf(textOf(map, "goodsSellSinglePrice"));
    if (single > 0)
        item.unitPrice = single;
    else if (item.count > 0)
        item.unitPrice = numberOf(textOf(map, "goodsPrice")) / item.count;
    // Only the exact text "yes" sets the flag, which is what toModelMap writes.
    item.weighed = textOf(map, "isWeightSalesModel") == QLatin1String("yes");
    item.fresh = textOf(map, "isFreshGoodsModel") == QLatin1String("yes");
    return item;
}

ModelRecord CombinationGoodsItem::toModelMap(const QString& ownerId) const
{
    // One rounded amount serves as price and discount price, in line with the fixed rate of 100.00
    // below: 3 at 2.5 gives 7.50 for both.
    const std::string price = Db::jsonUtf8(NumberText::fixedText(count * unitPrice, 2));
    ModelRecord map = ModelRecord::object();
    map["goodsPrice"] = price;
    map["goodsKind"] = Db::jsonUtf8(goodsKind);
    map["goodsDiscountPrice"] = price;
    map["goodsCount"] = Db::jsonUtf8(CombinationModel::countText(count));
    map["creditMark"] = "0";
    map["paymentMark"] = "0";
    map["goodsQRCode"] = Db::jsonUtf8(qrCode);
    map["goodsDiscountRate"] = "100.00";
    map["goodsName"] = Db::jsonUtf8(goodsName);
    map["goodsOldPurchasePrice"] = Db::jsonUtf8(goodsOldPurchasePrice);
    map["goodsStorageTime"] = "";
    // Rounded to 2 decimals, and fromModelMap prefers it to the line's price, so a unit price of
    // 3.333 comes back as 3.33.
    map["goodsSellSinglePrice"] = Db::jsonUtf8(NumberText::fixedText(unitPrice, 2));
    map["isSelected"] = false;
    map["goodsTotalCount"] = "";
    // Ties the line to its owner; fromModelMap does not read it back.
    map["HZT"] = Db::jsonUtf8(ownerId);
    map["recallGoodsId"] = "";
    map["isWeightSalesModel"] = weighed ? "yes" : "";
    map["isFreshGoodsModel"] = fresh ? "yes" : "";
    map["firstUnit"] = Db::jsonUtf8(firstUnit);
    return map;
}

double CombinationModel::sumCount(const QList<CombinationGoodsItem>& goods)
{
    double sum = 0;
    for (const CombinationGoodsItem& item : goods)
        sum += item.count;
    return sum;
}

double CombinationModel::sumMoney(const QList<CombinationGoodsItem>& goods)
{
    double sum = 0;
    // The products are added unrounded, so the sum can differ from that of the stored prices: two
    // lines of 0.333 at price 1 add up to 0.666, while each is stored as 0.33.
    for (const CombinationGoodsItem& item : goods)
        sum += item.count * item.unitPrice;
    return sum;
}

QString CombinationModel::countText(double count)
{
    // A whole count has no decimals, any other has three: 2 gives "2" and 1.25 gives "1.250".
    return count == std::floor(count) ? NumberText::fixedText(count, 0) : NumberText::fixedText(count, 3);
}
