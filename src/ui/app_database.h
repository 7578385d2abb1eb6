#pragma once

#include "database/database_read_pool.h"
#include "database/local_database.h"

#include <QObject>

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
    DatabaseReadPool& readPool() const { return m_readPool; }

private:
    LocalDatabase& m_database;
    DatabaseReadPool& m_readPool;
};
