#pragma once

#include "features/warehouse/models/statistics_records.h"

class LocalDatabase;

namespace Earnings {

// One page (100) of stock-out records as earnings, across the main database
// and the archives. Every stock-out record is listed, transfers and
// stock-taking losses too.
EarningsData fetchPage(LocalDatabase& database, const StatisticsFilter& filter, int offset, int warehouseId);

} // namespace Earnings
