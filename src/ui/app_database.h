#pragma once

#include "database/database_read_pool.h"
#include "database/local_database.h"

#include <QObject>

#include <exception>

// The shared database handed to QML controllers as an object: views pass it
// on and never reach into it themselves. Writes go through `database()` on the
// UI thread; reads that can take long go through `readPool()`.
class AppDatabase : public QObject {
    Q_OBJECT

public:
    AppDatabase(LocalDatabase& database, DatabaseReadPool& readPool, QObject* parent = nullptr)
        : QObject(parent), m_database(database), m_readPool(readPool)
    {
    }

    LocalDatabase& database() const { return m_database; }
    // Readers cannot create the file: on a new device the writer does, before
    // the first read. A failure here is left to that read, which reports it.
    void openForReaders() const
    {
        try {
            m_database.open();
        } catch (const std::exception&) {
        }
    }
    DatabaseReadPool& readPool() const { return m_readPool; }

private:
    LocalDatabase& m_database;
    DatabaseReadPool& m_readPool;
};
