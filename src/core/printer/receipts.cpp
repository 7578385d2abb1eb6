/*
 * Builds the Receipt for a sale, a stock record or the printer test, choosing each label's
 * language through ReceiptContext. forOrder and forRecord only fill in data and leave the bytes to
 * the layout code, while testPage drives the encoder itself. readOrder loads a stored sale into
 * the CheckoutOrder that forOrder takes. Rows whose value is blank or does not apply are mostly
 * left out here, since the layout prints every pair it is given.
 */
#include "printer/receipts.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "features/cashier/data/checkout_repository.h"
#include "utils/number_text.h"

#include <SQLiteCpp/Statement.h>

namespace {

// Goes through text so that item values are parsed by the same _d that readOrder uses for database
// columns.
double numberOf(const QVariant& value)
{
    return CheckoutRepository::_d(value.toString());
}

QString timeText(const QString& stored)
{
    // ISO times ("2024-01-02T10:30:00.123") and record times print without the milliseconds.
    QString shown = stored;
    shown.replace(QLatin1Char('T'), QLatin1Char(' '));
    // The search starts after the ten characters of the date, so dots within a date are not
    // mistaken for the fraction. In the example above the dot is at 19, which leaves "2024-01-02
    // 10:30:00"; a shorter text has no match and stays whole.
    const qsizetype dot = shown.indexOf(QLatin1Char('.'), 10);
    return dot > 0 ? shown.left(dot) : shown;
}

void columnsOf(Receipt& receipt, const ReceiptContext& c)
{
    receipt.columnName = c.text("商品", "Item");
    receipt.columnQuantity = c.text("数量", "Qty");
    receipt.columnPrice = c.text("单价", "Price");
    receipt.columnAmount = c.text("金额", "Amount");
}

} // namespace

namespace Receipts {

// Amounts are taken from the order as they stand; only the change is worked out here.
Receipt forOrder(const CheckoutOrder& order, bool isCombination, double tendered, const ReceiptContext& c)
{
    using namespace ReceiptText;
    Receipt receipt;
    receipt.shopName = c.shopName;
    receipt.title = isCombination ? c.text("组合销售小票", "Combo Sale Receipt") : c.text("销售小票", "Sales Receipt");
    receipt.header << std::pair{c.text("单号：", "Order: "), order.id}
                   << std::pair{c.text("时间：", "Time: "), timeText(order.timeIso)};
    if (!order.store.trimmed().isEmpty())
        receipt.header << std::pair{c.text("门店：", "Store: "), order.store.trimmed()};
    if (!order.salesman.trimmed().isEmpty())
        receipt.header << std::pair{c.text("收银员：", "Cashier: "), order.salesman.trimmed()};
    if (!order.customerName.trimmed().isEmpty())
        receipt.header << std::pair{c.text("客户：", "Customer: "), order.customerName.trimmed()};
    columnsOf(receipt, c);
    for (const QVariantMap& item : order.items) {
        ReceiptLine line;
        line.name = item.value(QStringLiteral("goodsName")).toString();
        line.quantity = numberOf(item.value(QStringLiteral("count")));
        // Read as text first to tell a missing discount from a price of zero: blank falls back to
        // sellUnitPrice, while "0" prints as 0.00.
        const QString discounted = item.value(QStringLiteral("discountPrice")).toString();
        line.unitPrice = discounted.trimmed().isEmpty() ? numberOf(item.value(QStringLiteral("sellUnitPrice")))
                                                        : numberOf(discounted);
        // The stored line total is printed, not quantity times unit price, so the two may differ
        // after rounding or discounts.
        line.amount = numberOf(item.value(QStringLiteral("lineTotal")));
        receipt.lines << line;
    }
    receipt.totals << std::pair{c.text("合计数量", "Total qty"), quantity(order.count)}
                   << std::pair{c.text("应收金额", "Total"), money(order.totalMoney)};
    // Rates of 0 and 100 get no row; only values strictly between them count as a discount.
    if (order.discountRate > 0 && order.discountRate < 100)
        receipt.totals << std::pair{c.text("整单折扣", "Discount"), quantity(order.discountRate) + QLatin1Char('%')};
    if (order.preferential > 0)
        receipt.totals << std::pair{c.text("优惠金额", "Saved"), money(order.preferential)};
    receipt.totals << std::pair{c.text("实收金额", "Paid"), money(order.actualAmount)};
    // Credit is tested before cash, so a credit sale shows no tendered or change rows whatever
    // `tendered` holds. Zero tendered still counts as cash; a negative value on a sale without
    // credit prints no payment row at all.
    if (order.debt)
        receipt.totals << std::pair{c.text("付款方式", "Payment"), c.text("赊账", "On credit")};
    else if (tendered >= 0) {
        // Change never goes below zero: 100 tendered for 87.50 gives 12.50, and 80 tendered for
        // 87.50 gives 0.00.
        receipt.totals << std::pair{c.text("付款方式", "Payment"), c.text("现金", "Cash")}
                       << std::pair{c.text("收现金", "Cash tendered"), money(tendered)}
                       << std::pair{c.text("找零", "Change"), money(qMax(0.0, NumberText::roundMoney(tendered - order.actualAmount)))};
    }
    receipt.remarkLabel = c.text("备注：", "Remark: ");
    receipt.remark = order.remark;
    receipt.code = order.id;
    receipt.codeAsQr = c.codeAsQr;
    receipt.footer = c.text("谢谢惠顾，欢迎再次光临", "Thank you for your purchase");
    return receipt;
}

// Makes a slip with a single goods line, since a record covers one kind of goods.
Receipt forRecord(const QVariantMap& record, bool stockOut, const ReceiptContext& c)
{
    using namespace ReceiptText;
    Receipt receipt;
    receipt.shopName = c.shopName;
    receipt.title = stockOut ? c.text("出库单", "Stock-Out Slip") : c.text("入库单", "Stock-In Slip");
    // An empty id or "0" prints no number row. Otherwise the direction is put in front, so id 57
    // becomes OUT57 or IN57.
    const QString id = record.value(QStringLiteral("id")).toString();
    if (!id.isEmpty() && id != QLatin1String("0"))
        receipt.header << std::pair{c.text("单号：", "No.: "), (stockOut ? QStringLiteral("OUT") : QStringLiteral("IN")) + id};
    receipt.header << std::pair{c.text("时间：", "Time: "), timeText(record.value(QStringLiteral("time")).toString())};
    const QString party = record.value(QStringLiteral("party")).toString().trimmed();
    if (!party.isEmpty())
        receipt.header << std::pair{stockOut ? c.text("客户：", "Customer: ") : c.text("供应商：", "Supplier: "), party};
    const QString kind = record.value(QStringLiteral("goodsKind")).toString().trimmed();
    if (!kind.isEmpty())
        receipt.header << std::pair{c.text("种类：", "Category: "), kind};
    columnsOf(receipt, c);
    ReceiptLine line;
    line.name = record.value(QStringLiteral("goodsName")).toString();
    const QString unit = record.value(QStringLiteral("unit")).toString().trimmed();
    line.quantity = record.value(QStringLiteral("count")).toDouble();
    line.amount = record.value(QStringLiteral("price")).toDouble();
    // The record's "price" is the amount of the whole line, so the unit price is derived: 10 for 3
    // pieces prints as 3.33. The test on quantity avoids dividing by zero and gives 0.
    line.unitPrice = line.quantity > 0 ? line.amount / line.quantity : 0;
    receipt.lines << line;
    // The unit follows the number without a space, as in "3kg".
    receipt.totals << std::pair{c.text("数量", "Quantity"), quantity(line.quantity) + unit}
                   << std::pair{stockOut ? c.text("出库金额", "Out amount") : c.text("入库金额", "In amount"),
                                money(line.amount)};
    receipt.remarkLabel = c.text("备注：", "Mark: ");
    receipt.remark = record.value(QStringLiteral("mark")).toString();
    // An emptied code makes appendReceipt skip the code block; the rule above the footer is still
    // printed because the footer is never empty here.
    receipt.code = record.value(QStringLiteral("qrCode")).toString().trimmed();
    // Serial goods keep all their codes in one field: too long for a slip.
    if (receipt.code.contains(QChar(0x00a5)))
        receipt.code.clear();
    receipt.codeAsQr = c.codeAsQr;
    receipt.footer = c.text("签收：", "Signature: ") + QString(12, QLatin1Char('_'));
    return receipt;
}

// Does its own reset, feed and cut instead of calling encodeReceipt, because the QR code and the
// closing line must come between the receipt and the cut.
QByteArray testPage(const ReceiptContext& c, PaperWidth paper, const QString& when)
{
    Receipt receipt;
    receipt.shopName = c.shopName;
    receipt.title = c.text("打印测试页", "Printer Test Page");
    receipt.header << std::pair{c.text("时间：", "Time: "), when}
                   << std::pair{c.text("纸宽：", "Paper: "), QStringLiteral("%1 mm / %2").arg(paper.columns >= 48 ? 80 : 58).arg(paper.columns)};
    columnsOf(receipt, c);
    // Mixes wide and narrow characters to exercise the column counting. The English name is 24
    // columns wide: it breaks after 17 on 48-column paper and fits on one line on 32.
    receipt.lines << ReceiptLine{c.text("测试商品（中文 ABC 123）", "Test item (中文 ABC 123)"), 2, 3.5, 7};
    receipt.totals << std::pair{c.text("应收金额", "Total"), ReceiptText::money(7)};
    // codeAsQr keeps its default of false here, whatever the context says, so appendReceipt tries
    // the bar code first.
    receipt.code = QStringLiteral("STOCKMERE-TEST");
    EscPosEncoder out;
    out.init();
    appendReceipt(out, receipt, paper);
    // appendReceipt ends left-aligned, so centring has to be set again.
    out.align(EscPosEncoder::Align::Center).qrCode(QByteArrayLiteral("STOCKMERE-TEST"), paper.columns >= 48 ? 8 : 6);
    out.line(c.text("打印正常", "Printing works")).align(EscPosEncoder::Align::Left);
    out.feed(3).cut();
    return out.bytes();
}

std::optional<CheckoutOrder> readOrder(LocalDatabase& database, const QString& orderId, int warehouseId,
                                       bool isCombination)
{
    if (orderId.trimmed().isEmpty())
        return std::nullopt;
    SQLite::Database& db = database.open();
    const std::string list = CheckoutRepository::_listTable(warehouseId, isCombination);
    // Checked before the statement is built, because preparing a query on a missing table throws.
    if (!CheckoutRepository::_tableExists(db, list))
        return std::nullopt;
    // A table name cannot be a bound parameter, so it is joined into the text, while the order id
    // is bound. If several rows share the id, the one with the highest BG_bg_id is used.
    SQLite::Statement query(db, "select * from " + list + " where BG_checkoutListId = ? order by BG_bg_id desc limit 1");
    Db::bindText(query, 1, orderId);
    if (!query.executeStep())
        return std::nullopt;
    CheckoutOrder order;
    order.id = orderId;
    const QString listTime = Db::column(query, "BG_checkoutListTime");
    // Without a checkout time, the row's creation time is printed instead.
    order.timeIso = listTime.isEmpty() ? Db::column(query, "BG_bg_createTime") : listTime;
    order.totalMoney = CheckoutRepository::_d(Db::column(query, "BG_checkGoodsTotalMoney"));
    order.count = CheckoutRepository::_d(Db::column(query, "BG_checkoutGoodsCount"));
    order.preferential = CheckoutRepository::_d(Db::column(query, "BG_preferential"));
    order.discountRate = CheckoutRepository::_d(Db::column(query, "BG_listDiscountRate"));
    order.actualAmount = CheckoutRepository::_d(Db::column(query, "BG_actualAmount"));
    order.remark = Db::column(query, "BG_checkoutMark");
    const QString salesman = Db::column(query, "BG_salemanName");
    // BG_checkoutMan stands in when no salesman name is stored.
    order.salesman = salesman.isEmpty() ? Db::column(query, "BG_checkoutMan") : salesman;
    order.store = Db::column(query, "BG_checkoutStore");
    // The lines are read with the same warehouse and sale kind that chose the list table.
    order.items = CheckoutRepository(database).fetchOrderLines(orderId, warehouseId, isCombination);
    return order;
}

} // namespace Receipts
