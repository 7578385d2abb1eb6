// An archive as the server sends it: unpacking refuses or writes only inside its directory.
#include "sync/zip_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// Stores the input as an archive and unpacks it twice, whole and then for one root file, each into
// its own folder, and aborts when a reported file resolves to a place outside that folder.
void requireInside(const QStringList& written, const QString& directory)
{
    // The closing slash matters: without it "/tmp/x/all2/f" would pass as inside "/tmp/x/all".
    const QString root = QFileInfo(directory).canonicalFilePath() + QLatin1Char('/');
    for (const QString& file : written) {
        // Links and ".." are resolved first. A reported file that doesn't exist gives an empty
        // path and aborts as well.
        const QString real = QFileInfo(file).canonicalFilePath();
        if (!real.startsWith(root))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTemporaryDir scratch;
    const QString archive = scratch.filePath(QStringLiteral("in.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ZipService::UnpackLimits limits;
    limits.maxEntries = 200;
    limits.maxTotalBytes = 16 * 1024 * 1024;

    const QString all = scratch.filePath(QStringLiteral("all"));
    QDir().mkpath(all);
    try {
        // An abort in here is no exception, so the catch below can't hide it.
        requireInside(ZipService::unzip(archive, all, limits), all);
    } catch (const std::exception&) {
        // A refused archive leaves no file behind (folders it made may stay, empty).
        QDirIterator left(all, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        if (left.hasNext())
            std::abort();
    }

    const QString root = scratch.filePath(QStringLiteral("root"));
    QDir().mkpath(root);
    try {
        // Finding no such file is a valid outcome; one that is found must carry exactly this name.
        if (const auto file = ZipService::unzipRootFile(archive, root, QStringLiteral("FMDB.db"), limits)) {
            requireInside({*file}, root);
            if (QFileInfo(*file).fileName() != QStringLiteral("FMDB.db"))
                std::abort();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
