#include "database/database_read_pool.h"

#include <QMutexLocker>
#include <QThread>

DatabaseReadPool::DatabaseReadPool(QString supportDirectory, int threads)
    : m_supportDirectory(std::move(supportDirectory))
{
    m_pool.setMaxThreadCount(threads);
    // Threads stay, so their connections and page caches stay warm between reads.
    m_pool.setExpiryTimeout(-1);
}

DatabaseReadPool::~DatabaseReadPool()
{
    m_pool.clear();
    m_pool.waitForDone();
}

LocalDatabase& DatabaseReadPool::connectionForThisThread()
{
    QMutexLocker lock(&m_mutex);
    Lane& lane = m_lanes[QThread::currentThread()];
    const int generation = m_generation.load();
    if (!lane.database) {
        lane.database = std::make_unique<LocalDatabase>(m_supportDirectory, LocalDatabase::Access::ReadOnly);
    } else if (lane.generation != generation) {
        lane.database->close();
    }
    lane.generation = generation;
    // Archives arrive with team downloads; listing them is cheap next to a read.
    lane.database->dropArchiveCache();
    return *lane.database;
}
