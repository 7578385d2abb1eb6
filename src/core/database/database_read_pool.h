#pragma once

#include "database/local_database.h"

#include <QFuture>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <type_traits>

class QThread;

// What a read gives back: its value, or the text of the failure that stopped it.
template <class T>
struct ReadOutcome {
    std::optional<T> value;
    QString error;
    bool ok() const { return value.has_value(); }
};

// Reads that can take longer than a frame run here, off the UI thread, each
// thread on a read-only connection of its own. SQLite lets these readers run
// beside the one writing connection, which stays on the UI thread.
class DatabaseReadPool {
public:
    explicit DatabaseReadPool(QString supportDirectory, int threads = 2);
    ~DatabaseReadPool();
    DatabaseReadPool(const DatabaseReadPool&) = delete;
    DatabaseReadPool& operator=(const DatabaseReadPool&) = delete;

    // Runs `read(LocalDatabase&)` on a pool thread; a failure it throws comes
    // back as the outcome's error text.
    template <class Read, class T = std::invoke_result_t<Read, LocalDatabase&>>
    QFuture<ReadOutcome<T>> run(Read read)
    {
        return QtConcurrent::run(&m_pool, [this, read = std::move(read)]() mutable {
            ReadOutcome<T> outcome;
            try {
                LocalDatabase& database = connectionForThisThread();
                if (m_beforeRead)
                    m_beforeRead();
                outcome.value.emplace(read(database));
            } catch (const std::exception& error) {
                outcome.error = QString::fromUtf8(error.what());
            }
            return outcome;
        });
    }

    // The database file was replaced: every connection opened before is
    // closed before its thread reads again.
    void reset() { ++m_generation; }
    // Waits for every queued and running read.
    void waitForDone() { m_pool.waitForDone(); }
    // Tests hold reads here to act while one is running.
    void setBeforeRead(std::function<void()> hook) { m_beforeRead = std::move(hook); }

private:
    struct Lane {
        std::unique_ptr<LocalDatabase> database;
        int generation = 0;
    };
    LocalDatabase& connectionForThisThread();

    const QString m_supportDirectory;
    QThreadPool m_pool;
    QMutex m_mutex;
    std::map<QThread*, Lane> m_lanes;
    std::atomic<int> m_generation{0};
    std::function<void()> m_beforeRead;
};
