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

// The written files in archive order; throws when the archive cannot be read.
QStringList unzip(const QString& zipFile, const QString& directory);

// The first written file named `fileName`, else the first written file.
std::optional<QString> unzipAndFindFile(const QString& zipFile, const QString& directory, const QString& fileName);

// Whether an entry name may be written under the target directory.
bool isSafeEntryName(const QString& name);

} // namespace ZipService
