/*
 * Supplies the booking forms with shared texts and settings: failure messages, price and unit
 * texts, serial entry rows and the set of serial codes in stock. The functions keep no state; each
 * works from its arguments alone. Those that take a settings pointer accept null and then fall
 * back to a fixed default.
 */
#include "booking_support.h"

#include "features/warehouse/data/warehouse_repository.h"
#include "models/app_settings_model.h"
#include "utils/number_text.h"

#include <QSet>

namespace BookingSupport {

QString failureText(std::exception_ptr failure)
{
    try {
        // Rethrowing lets the handlers below sort the stored failure by type. The pointer must
        // hold an exception, since rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const WarehouseStateError& error) {
        return QStringLiteral("Bad state: ") + error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

int decimalPlaces(const AppSettingsModel* settings)
{
    return settings ? settings->decimalPlaces() : 3;
}

QString currency(const AppSettingsModel* settings)
{
    return settings ? settings->currency() : QStringLiteral("¥");
}

QString weightUnit(const AppSettingsModel* settings)
{
    return settings ? settings->weightUnit() : QStringLiteral("kg");
}

bool toggle(const AppSettingsModel* settings, const QString& key)
{
    return settings && settings->toggle(key);
}

QString priceUnit(const AppSettingsModel* settings, const QString& firstUnit, const QString& secondUnit)
{
    // The second unit wins unless it is blank: "箱" with "瓶" gives "/瓶", "箱" with "  " gives "/箱".
    // With both blank the result is empty, whatever the switch says.
    const QString trimmed = secondUnit.trimmed().isEmpty() ? firstUnit.trimmed() : secondUnit.trimmed();
    if (trimmed.isEmpty() || !toggle(settings, QStringLiteral("unitPrice")))
        return {};
    return QLatin1Char('/') + trimmed;
}

QString unitLine(const QString& firstUnit, double factor, const QString& secondUnit, int places)
{
    return QStringLiteral("1 ") + firstUnit + QStringLiteral(" = ") + NumberText::compactNumber(factor, places)
        + QLatin1Char(' ') + secondUnit;
}

QSet<QString> serialCodesInStock(const QList<WarehouseRecord>& inventory)
{
    QSet<QString> codes;
    for (const WarehouseRecord& goods : inventory) {
        // Goods not marked as serial are passed over, so text in their qrCode never counts as a
        // serial code.
        if (!goods.isSN)
            continue;
        for (const QString& code : WarehouseRepository::splitSerialCodes(goods.qrCode))
            codes.insert(code);
    }
    return codes;
}

} // namespace BookingSupport

QVariantList BookingSupport::snEntryRows(const QList<StockInSnEntry>& entries)
{
    QVariantList rows;
    for (const StockInSnEntry& entry : entries)
        rows.append(QVariantMap{{QStringLiteral("code"), entry.snCode},
                                {QStringLiteral("price"), entry.purchasePrice},
                                {QStringLiteral("tags"), entry.goodsTag}});
    return rows;
}
