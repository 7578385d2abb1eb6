#pragma once

#include "features/warehouse/models/statistics_records.h"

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
// each already bound and ordered by storage time, newest first. A missing
// table or an archive that cannot be read is passed over.
void walk(LocalDatabase& database, TableFamily family, int warehouseId, const StatisticsFilter::Where& where,
          int offset, int limit, const std::function<void(Db::Query& page)>& readPage);

} // namespace RecordPages
