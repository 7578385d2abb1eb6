#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// httplib serves each connection on one thread for as long as the peer keeps it
// alive, so a fixed pool smaller than the number of devices leaves the others'
// requests queued behind idle kept-alive connections. This pool starts a thread
// whenever a connection arrives and none is free, up to `maxThreads`.
class ConnectionPool : public httplib::TaskQueue {
public:
    explicit ConnectionPool(std::size_t maxThreads);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    std::size_t threadCount() const;

private:
    void work();

    const std::size_t m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_shutdown = false;
};
