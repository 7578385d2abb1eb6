#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Packs the database for upload and unpacks what the server sends. Unpacking
// goes entry by entry and never writes outside the target directory: absolute
// names, backslashes, drive letters, links and ".." escapes are skipped, as are
// the resource-fork entries another system adds ("__MACOSX", "/._").
namespace ZipService {

// One entry "FMDB.db" (whatever the source's name), deflated, streamed from the
// file. Throws std::runtime_error("ZIP 压缩失败：" + source) when no archive results.
void zipSingleFile(const QString& source, const QString& target);

// What one archive may unpack to: a small download must not fill the disk.
struct UnpackLimits {
    qint64 maxEntries = 10000;
    qint64 maxTotalBytes = qint64(4) * 1024 * 1024 * 1024;
};

// The written files in archive order; throws when the archive cannot be read or
// holds more entries or bytes than the limits allow (nothing is left behind then).
QStringList unzip(const QString& zipFile, const QString& directory, const UnpackLimits& limits = {});

// The first written file named `fileName`, else the first written file.
std::optional<QString> unzipAndFindFile(const QString& zipFile, const QString& directory, const QString& fileName);

// Only the entry named exactly `fileName` at the archive's root, unpacked into
// `directory`; nothing else is written. None when there is no such entry.
std::optional<QString> unzipRootFile(const QString& zipFile, const QString& directory, const QString& fileName,
                                     const UnpackLimits& limits = {});

// Whether an entry name may be written under the target directory.
bool isSafeEntryName(const QString& name);

} // namespace ZipService
