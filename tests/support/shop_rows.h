#pragma once

// Rows written straight into a shop database, as other editions leave them.

#include "database/local_database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QString>

#include <initializer_list>
#include <string>
#include <utility>

namespace TestSupport {

using RowValues = std::initializer_list<std::pair<const char*, QString>>;

inline void insertRow(LocalDatabase& database, const std::string& table, RowValues values)
{
    std::string columns;
    std::string marks;
    for (const auto& [name, value] : values) {
        columns += std::string(columns.empty() ? "" : ",") + name;
        marks += std::string(marks.empty() ? "" : ",") + "?";
    }
    SQLite::Statement statement(database.open(), "insert into " + table + " (" + columns + ") values (" + marks + ")");
    int index = 1;
    for (const auto& [name, value] : values)
        statement.bind(index++, value.toStdString());
    statement.exec();
}

// One column of the first row ("<none>" without a row, "<null>" for null).
inline QString firstValue(LocalDatabase& database, const std::string& sql)
{
    SQLite::Statement query(database.open(), sql);
    if (!query.executeStep())
        return QStringLiteral("<none>");
    if (query.getColumn(0).isNull())
        return QStringLiteral("<null>");
    return QString::fromStdString(query.getColumn(0).getString());
}

// An open credit of `amount` with `paid` paid: a stock-out row (receivable)
// or a stock-in row (payable).
inline void insertCredit(LocalDatabase& database, bool receivable, const QString& id, const QString& name,
                         const QString& party, const QString& amount, const QString& paid,
                         const QString& time = QStringLiteral("2026.03.01 10:00"))
{
    insertRow(database, receivable ? "exwarehouse_1" : "statisticsStorage_1",
              {{"BG_goodsKind", QStringLiteral("饮料")},
               {"BG_goodsName", name},
               {receivable ? "BG_customerName" : "BG_suppliersName", party},
               {"BG_goodsCount", QStringLiteral("2")},
               {"BG_goodsPrice", amount},
               {"BG_paymentPrice", paid},
               {"BG_creditMark", QStringLiteral("1")},
               {"BG_paymentMark", QStringLiteral("0")},
               {"BG_recallGoodsId", id},
               {"BG_goodsStorageTime", time}});
}

} // namespace TestSupport
