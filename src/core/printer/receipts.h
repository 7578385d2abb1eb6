#pragma once

#include "features/cashier/models/cashier_item.h"
#include "localization/app_strings.h"
#include "printer/receipt_layout.h"

#include <QVariantMap>

#include <optional>

class LocalDatabase;

// What every receipt of the shop shares: the shop's name, the language of the
// labels, and whether codes print as QR codes.
struct ReceiptContext {
    QString shopName;
    bool english = false;
    bool codeAsQr = false;

    QString text(const char* zh, const char* en) const
    {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(zh);
    }
};

namespace Receipts {

// A cashier or combination-sale order; tendered < 0 prints no cash line.
Receipt forOrder(const CheckoutOrder& order, bool isCombination, double tendered, const ReceiptContext& context);
// A stock-in or stock-out record, from the "print" map of its detail:
// goodsKind, goodsName, count, unit, price (the record's amount), party, time, mark, id.
Receipt forRecord(const QVariantMap& record, bool stockOut, const ReceiptContext& context);
// The printer page's test page: one sample line and both code kinds.
QByteArray testPage(const ReceiptContext& context, PaperWidth paper, const QString& when);

// The stored order with that id, with its lines; none when no order has it.
std::optional<CheckoutOrder> readOrder(LocalDatabase& database, const QString& orderId, int warehouseId,
                                       bool isCombination);

} // namespace Receipts
