#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <QString>
#include <QVariantMap>

#include <exception>

class AppSettingsModel;
class DashboardController;
class LocalDatabase;

namespace BookingSupport {

// The text a failed booking shows after "入库失败：" / "出库失败：": a refused
// stock rule reads "Bad state: " and its message; other failures their own text.
QString failureText(std::exception_ptr failure);

// Settings the forms read, with their defaults when no settings object is set.
int decimalPlaces(const AppSettingsModel* settings);
QString currency(const AppSettingsModel* settings);
QString weightUnit(const AppSettingsModel* settings);
// A feature switch; off without a settings object.
bool toggle(const AppSettingsModel* settings, const QString& key);
// What follows a unit price: "/" + the unit the goods is counted in (the
// small unit of a conversion, else its unit) while the "unitPrice" switch is
// on and the goods has one, else nothing.
QString priceUnit(const AppSettingsModel* settings, const QString& firstUnit, const QString& secondUnit);

// "1 箱 = 12 瓶" with the factor in its short form.
QString unitLine(const QString& firstUnit, double factor, const QString& secondUnit, int places);

// Serial entries as the forms' lists show them: code, price and tags.
QVariantList snEntryRows(const QList<StockInSnEntry>& entries);

// Every serial code in stock in the warehouse, from the goods list.
QSet<QString> serialCodesInStock(const QList<WarehouseRecord>& inventory);

} // namespace BookingSupport
