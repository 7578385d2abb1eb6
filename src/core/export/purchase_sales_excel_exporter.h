#pragma once

#include "export/statistics_excel_exporter.h"
#include "features/warehouse/models/extension_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// The purchase-and-sales lists as a workbook of three sheets: "供应商" and
// "客户" (name, phone, stars, remark, number of records) and "一客一价"
// (customer, goods, price).
namespace PurchaseSalesExcel {

inline const QString kSupplierSheet = QStringLiteral("供应商");
inline const QString kCustomerSheet = QStringLiteral("客户");
inline const QString kSpecialPriceSheet = QStringLiteral("一客一价");

// Throws std::runtime_error with the user text when the writer fails.
QByteArray buildWorkbook(const PurchaseSalesData& data);

// "进销关系-yyyyMMdd_HHmmss.xlsx" in `folder`, with "-2", "-3"… before the
// extension while a file of that name exists.
QString uniquePath(const QString& folder, const QDateTime& time);

// Writes the workbook into the first of `folders` that takes it. Never throws.
StatisticsExportResult exportTo(const PurchaseSalesData& data, const QStringList& folders, const QDateTime& time);

} // namespace PurchaseSalesExcel
