/*
 * Turns a statistics filter into a where clause and the list of values bound to it. Each condition
 * appends its "?" marks and its parameters in the same step, which keeps both in one order, and
 * the conditions are joined with "and" at the end. The stock direction decides which party column
 * is tested.
 */
#include "features/warehouse/models/statistics_records.h"

namespace {

// Year first and zero-padded, so comparing two such texts orders them as dates.
QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy.MM.dd"));
}

// Three values give "column in (?,?,?)". An empty list adds no condition, meaning no restriction.
// The column name goes into the SQL text itself, so it must be a fixed name, never input.
void appendIn(QStringList& conditions, QStringList& parameters, const char* column, const QStringList& values)
{
    if (values.isEmpty())
        return;
    QStringList marks;
    for (const QString& value : values) {
        marks << QStringLiteral("?");
        parameters << value;
    }
    conditions << QLatin1String(column) + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

StatisticsFilter::Where StatisticsFilter::buildSqlWhere(bool isStockOut) const
{
    // Without this a filter with no conditions would end in a bare " where ".
    if (isEmpty())
        return {};
    const char* party = isStockOut ? "BG_customerName" : "BG_suppliersName";
    QStringList conditions;
    QStringList parameters;
    if (startDate) {
        conditions << QStringLiteral("BG_goodsStorageTime >= ?");
        parameters << dateText(*startDate) + QStringLiteral(" 00:00");
    }
    if (endDate) {
        conditions << QStringLiteral("BG_goodsStorageTime <= ?");
        parameters << dateText(*endDate) + QStringLiteral(" 23:59");
    }
    const QString word = keyword.trimmed();
    if (!word.isEmpty()) {
        QStringList tests;
        for (const char* column : {"BG_goodsName", "BG_goodsKind", "BG_goodsMark", "BG_goodsQRCode", "BG_goodsTag", party}) {
            tests << QStringLiteral("coalesce(") + QLatin1String(column) + QStringLiteral(",'') like ?");
            parameters << QLatin1Char('%') + word + QLatin1Char('%');
        }
        // The brackets keep the "or" tests together; without them "and" would bind tighter and the
        // dates would limit just one of the tests.
        conditions << QLatin1Char('(') + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    appendIn(conditions, parameters, "BG_goodsKind", kinds);
    appendIn(conditions, parameters, "BG_goodsName", names);
    appendIn(conditions, parameters, party, parties);
    const bool testsEachRow = !word.isEmpty() || !kinds.isEmpty() || !names.isEmpty() || !parties.isEmpty();
    return {QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")), parameters, testsEachRow};
}
