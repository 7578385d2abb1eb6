/*
 * Runs queued connection jobs on threads started on demand and kept until shutdown. enqueue() adds
 * a job and perhaps a thread, work() is the loop of each thread, and m_mutex guards the queue,
 * thread list and counters they share.
 */
#include "connection_pool.h"

#include <algorithm>

ConnectionPool::ConnectionPool(std::size_t maxThreads) : m_maxThreads(std::max<std::size_t>(maxThreads, 1)) {}

ConnectionPool::~ConnectionPool()
{
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return;
        // With one idle thread and one job still waiting, this push makes 2 jobs against 1 idle,
        // so another thread starts.
        m_jobs.push_back(std::move(job));
        // Every queued job needs a free thread; start one unless the limit is reached.
        if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
}

void ConnectionPool::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        // Workers need the mutex to finish, so they are taken out here and joined without it; a
        // repeated call finds none left.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

std::size_t ConnectionPool::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void ConnectionPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
            --m_idle;
            // Connections already accepted are still served on shutdown.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}
