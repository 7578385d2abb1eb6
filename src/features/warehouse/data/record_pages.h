#pragma once

#include "features/warehouse/models/statistics_records.h"

#include <QList>

#include <functional>

class LocalDatabase;
enum class TableFamily;

namespace Db {
class Query;
}

namespace RecordPages {

// Reads one page of a record table as if the main database and the archives
// (newest first) were one table: `offset` matching rows are skipped across
// files, then up to `limit` rows are handed over, one statement per file,
// each already bound and ordered by storage time, newest first, then by row
// id (one stock taking writes hundreds of records in the same minute). A
// missing table or an archive that cannot be read is passed over; `readPage`
// must then leave no rows of that file behind (see collect()). `ascending`
// turns it all round: oldest first, from the oldest archive to the main file.
void walk(LocalDatabase& database, TableFamily family, int warehouseId, const StatisticsFilter::Where& where,
          int offset, int limit, const std::function<void(Db::Query& page)>& readPage, bool ascending = false);

// walk() into a list: the rows of one file join the page only when that file
// was read to its end, so an archive that fails part-way adds nothing and the
// page stays consistent with the counts that skip and limit the next files.
template <class Row>
QList<Row> collect(LocalDatabase& database, TableFamily family, int warehouseId, const StatisticsFilter::Where& where,
                   int offset, int limit, const std::function<void(Db::Query& page, QList<Row>& rows)>& readPage,
                   bool ascending = false)
{
    QList<Row> rows;
    walk(database, family, warehouseId, where, offset, limit, [&](Db::Query& page) {
        QList<Row> fromFile;
        readPage(page, fromFile);
        if (rows.isEmpty())
            rows = std::move(fromFile);
        else
            rows.append(std::move(fromFile));
    }, ascending);
    return rows;
}

} // namespace RecordPages
