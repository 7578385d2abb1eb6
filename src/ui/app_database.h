#pragma once

#include "database/local_database.h"

#include <QObject>

// The shared database handed to QML controllers as an object: views pass it
// on and never reach into it themselves.
class AppDatabase : public QObject {
    Q_OBJECT

public:
    explicit AppDatabase(LocalDatabase& database, QObject* parent = nullptr) : QObject(parent), m_database(database) {}

    LocalDatabase& database() const { return m_database; }

private:
    LocalDatabase& m_database;
};
