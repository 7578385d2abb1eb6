/*
 * Passes the repository's own database to Earnings::fetchPage and returns its page unchanged.
 */
#include "features/warehouse/data/earnings.h"
#include "features/warehouse/data/extension_repository.h"

EarningsData ExtensionRepository::fetchEarnings(const StatisticsFilter& filter, int offset, int warehouseId)
{
    return Earnings::fetchPage(m_database, filter, offset, warehouseId);
}
