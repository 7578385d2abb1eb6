// stockmere-bench-upload: what the record indexes cost the team copy. The
// upload takes a copy of the database (online backup), zips it on a worker and
// sends the zip; a device that downloads a copy unpacks it and installs it.
// Both ways of sending are timed with the application's own functions:
//   kept:     the copy as it is, with every index;
//   dropped:  the copy without the record indexes (their pages zeroed), which
//             the receiving device then makes again.
// Not a Google Benchmark program: each step takes seconds; medians of --runs.
// --keep DIR leaves the last zip of each way there (kept.zip, dropped.zip), to
// time an upload of them to a server.

#include "database/local_database.h"
#include "sync/zip_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class Step>
double timed(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

QByteArray digest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

} // namespace

int main(int argc, char** argv)
{
    QString fixture;
    QString keep;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fixture" && i + 1 < argc)
            fixture = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::stoi(argv[++i]));
        else {
            std::cerr << "usage: stockmere-bench-upload --fixture PATH/FMDB.db [--runs N] [--keep DIR]\n";
            return 2;
        }
    }
    if (fixture.isEmpty() || !QFileInfo(fixture).isFile()) {
        std::cerr << "usage: stockmere-bench-upload --fixture PATH/FMDB.db [--runs N] [--keep DIR]\n";
        return 2;
    }
    QTemporaryDir work;
    const QString support = work.filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    if (!QFile::copy(fixture, QDir(support).filePath(LocalDatabase::kDatabaseFileName))) {
        std::cerr << "cannot copy the fixture\n";
        return 1;
    }
    LocalDatabase database(support);
    const double opening = timed([&] { database.open(); });
    std::printf("database %.1f MB, opened with its indexes in %.0f ms\n",
                double(QFileInfo(database.databasePath()).size()) / 1e6, opening);

    const QString snapshot = work.filePath(QStringLiteral("upload-snapshot.db"));
    const QString zip = work.filePath(QStringLiteral("FMDB.zip"));
    const QString unpacked = work.filePath(QStringLiteral("unpacked"));
    std::printf("%-8s %10s %10s %10s %10s %12s %12s %14s\n", "copy", "backup ms", "drop ms", "zip ms", "sha ms",
                "copy MB", "zip MB", "reindex ms");
    for (const bool drop : {false, true}) {
        std::vector<double> backup, dropping, zipping, hashing, reindexing;
        qint64 copySize = 0;
        qint64 zipSize = 0;
        for (int run = 0; run < runs; ++run) {
            backup.push_back(timed([&] { database.backupTo(snapshot); }));
            dropping.push_back(drop ? timed([&] { LocalDatabase::dropRecordIndexes(snapshot); }) : 0.0);
            zipping.push_back(timed([&] { ZipService::zipSingleFile(snapshot, zip); }));
            hashing.push_back(timed([&] { digest(snapshot); }));
            copySize = QFileInfo(snapshot).size();
            zipSize = QFileInfo(zip).size();
            if (drop) {
                // The receiving side: unpack, then make the indexes before the install.
                QDir(unpacked).removeRecursively();
                const auto file = ZipService::unzipRootFile(zip, unpacked, QStringLiteral("FMDB.db"));
                reindexing.push_back(file ? timed([&] { LocalDatabase::ensureIndexesIn(*file); }) : 0.0);
            }
            QFile::remove(snapshot);
            if (!keep.isEmpty() && run == runs - 1) {
                const QString kept = QDir(keep).filePath(drop ? QStringLiteral("dropped.zip") : QStringLiteral("kept.zip"));
                QDir().mkpath(keep);
                QFile::remove(kept);
                QFile::rename(zip, kept);
            }
            QFile::remove(zip);
        }
        std::printf("%-8s %10.0f %10.0f %10.0f %10.0f %12.1f %12.1f %14.0f\n", drop ? "dropped" : "kept",
                    median(backup), median(dropping), median(zipping), median(hashing), double(copySize) / 1e6,
                    double(zipSize) / 1e6, median(reindexing));
        std::fflush(stdout);
    }
    return 0;
}
