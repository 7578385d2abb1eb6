#pragma once

// What the benchmark programs over the large shop share: the --fixture
// argument and the copy they work on, so the fixture itself is never written.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <iostream>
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

// The fixture as FMDB.db in `dir`; false, said on stderr, when it cannot be copied.
inline bool copyFixture(const QString& fixture, const QTemporaryDir& dir)
{
    if (QFile::copy(fixture, dir.filePath(QStringLiteral("FMDB.db"))))
        return true;
    std::cerr << "cannot copy the fixture\n";
    return false;
}

} // namespace BenchSupport
