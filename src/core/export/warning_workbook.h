#pragma once

#include "export/statistics_excel_exporter.h"
#include "features/warehouse/models/extension_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The inventory warning list as a one-sheet workbook "库存预警": title and
// export time, a header row, then one row per item.
namespace WarningWorkbook {

inline const QString kSheetName = QStringLiteral("库存预警");
inline const QString kFilePrefix = QStringLiteral("库存预警-");

// Throws std::runtime_error with the user text when the writer fails.
QByteArray build(const QList<InventoryWarningItem>& items, const QDateTime& time);

// Builds the workbook and writes it as "库存预警-<yyyyMMdd_HHmmss>.xlsx" in
// `folder`, with " (2)", " (3)"… while that name is taken. Never throws.
StatisticsExportResult write(const QList<InventoryWarningItem>& items, const QString& folder,
                             const QDateTime& time);

} // namespace WarningWorkbook
