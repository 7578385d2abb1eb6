#pragma once

// What the benchmark programs over the large shop share: the --fixture
// argument and the copy they work on, so the fixture itself is never written.

#include "database/database_read_pool.h"
#include "database/local_database.h"
#include "ui/app_database.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

namespace BenchSupport {

struct FixtureArguments {
    QString fixture;
    // The program name and every other argument, for benchmark::Initialize.
    std::vector<char*> args;
};

inline FixtureArguments takeFixtureArgument(int argc, char** argv)
{
    FixtureArguments parsed;
    parsed.args.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--fixture" && i + 1 < argc)
            parsed.fixture = QString::fromLocal8Bit(argv[++i]);
        else
            parsed.args.push_back(argv[i]);
    }
    return parsed;
}

// True when the fixture names an existing file, else the usage on stderr.
inline bool fixtureGiven(const QString& fixture, const char* program)
{
    if (!fixture.isEmpty() && QFile::exists(fixture))
        return true;
    std::cerr << "usage: " << program << " --fixture PATH/FMDB.db [benchmark options]\n"
              << "  Copies the fixture to a temporary directory; the fixture itself is never written.\n";
    return false;
}

// The fixture as FMDB.db in `dir`; false, said on stderr, when it cannot be copied.
inline bool copyFixture(const QString& fixture, const QTemporaryDir& dir)
{
    if (QFile::copy(fixture, dir.filePath(QStringLiteral("FMDB.db"))))
        return true;
    std::cerr << "cannot copy the fixture\n";
    return false;
}

// The copy opened as the application opens its file: the writing
// connection, the read pool and the handle controllers take.
struct ShopCopy {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> database;
    std::unique_ptr<DatabaseReadPool> readPool;
    std::unique_ptr<AppDatabase> handle;

    bool open(const QString& fixture)
    {
        if (!copyFixture(fixture, dir))
            return false;
        database = std::make_unique<LocalDatabase>(dir.path());
        readPool = std::make_unique<DatabaseReadPool>(dir.path());
        handle = std::make_unique<AppDatabase>(*database, *readPool);
        return true;
    }
};

} // namespace BenchSupport
