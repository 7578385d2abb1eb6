/*
 * Packs the database into a zip and unpacks archives under limits on entry count and total size.
 * Both unpacking functions open the archive, check entry names and links, and pass the data
 * through writeEntry, which charges the bytes to a shared budget. Problems with the archive as a
 * whole are thrown, while unzip passes over single entries it does not accept. After a throw, the
 * files written by that call are removed.
 */
#include "sync/zip_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>
#include <stdexcept>

#include <sys/stat.h>

namespace {

struct ArchiveCloser {
    // Discarding frees the handle without writing pending changes, which suits both reading and an
    // abandoned new archive.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::runtime_error zipFailure(const QString& source)
{
    return std::runtime_error(QStringLiteral("ZIP 压缩失败：%1").arg(source).toStdString());
}

bool isLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, ZIP_FL_UNCHANGED, &system, &attributes) != 0)
        return false;
    // On Unix entries the file mode sits in the upper 16 bits of the attributes: 0xA1FF0000 gives
    // 0xA1FF, octal 120777, a symbolic link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

} // namespace

namespace ZipService {

void zipSingleFile(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        throw zipFailure(source);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The archive is built beside the target and renamed at the end, so a half-written zip never
    // carries the target's name.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);

    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw zipFailure(source);
    // This only describes the input; libzip reads the file during zip_close, so it has to stay in
    // place and unchanged until then.
    zip_source_t* data = zip_source_file(archive.get(), QFile::encodeName(source).constData(), 0, -1);
    if (!data)
        throw zipFailure(source);
    const zip_int64_t index = zip_file_add(archive.get(), "FMDB.db", data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A successful add hands the source to the archive; after a failed one it is still ours to
        // free.
        zip_source_free(data);
        throw zipFailure(source);
    }
    zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    zip_file_set_mtime(archive.get(), zip_uint64_t(index), time(nullptr), 0);
    // zip_close writes the archive; on failure the handle stays ours to discard.
    if (zip_close(archive.get()) != 0) {
        QFile::remove(partial);
        throw zipFailure(source);
    }
    // A successful zip_close has already freed the handle, so the deleter must not discard it
    // again.
    archive.release();
    // QFile::rename does not overwrite, so an earlier target has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw zipFailure(source);
    }
}

// Accepts relative names that never climb above their starting folder. Backslashes, NUL
// characters, a leading slash and a colon in second place, as in "C:x", are refused outright.
bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    // Counts folder levels along the name: "a/../b" runs 1, 0, 1 and passes, while "a/../../b"
    // reaches -1 and is refused. Empty parts and "." do not count.
    int depth = 0;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (--depth < 0)
                return false;
        } else {
            ++depth;
        }
    }
    return true;
}

namespace {

// Writes entry `index` to `target`, counting its bytes against what is left of the limit.
void writeEntry(zip_t* archive, zip_uint64_t index, const QString& target, qint64& budget)
{
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw std::runtime_error("unreadable zip entry");
    // Data goes to a temporary file that takes the target's name at commit(). A throw before that
    // drops it, so unzip has no partial entry to clean up.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write an unpacked file");
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
        // Charges the bytes really unpacked, before they are written, not a size the archive
        // declares. The budget carries over between entries: with 100 left, reads of 60 and 50
        // leave 40 and then -10, which throws.
        budget -= read;
        if (budget < 0)
            throw std::runtime_error("the archive unpacks to more than allowed");
        if (out.write(buffer, read) != read)
            throw std::runtime_error("cannot write an unpacked file");
    }
    // A negative read means a libzip error, such as a failed checksum; 0 is the normal end.
    if (read < 0 || !out.commit())
        throw std::runtime_error("damaged zip entry");
}

std::unique_ptr<zip_t, ArchiveCloser> openArchive(const QString& zipFile)
{
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error));
    if (!archive)
        throw std::runtime_error("not a readable zip archive");
    return archive;
}

} // namespace

QStringList unzip(const QString& zipFile, const QString& directory, const UnpackLimits& limits)
{
    QDir().mkpath(directory);
    // Resolves links in the root itself, so the later comparison with canonical paths can match.
    // canonicalPath() is empty for a missing directory, hence the mkpath before it.
    const QString root = QDir(directory).canonicalPath();
    const auto archive = openArchive(zipFile);

    QStringList written;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > limits.maxEntries)
        throw std::runtime_error("the archive holds more entries than allowed");
    qint64 budget = limits.maxTotalBytes;
    try {
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = zip_uint64_t(i);
            const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
            if (!raw)
                continue;
            const QString name = QString::fromUtf8(raw);
            // Skips the metadata entries that macOS adds to archives.
            if (name.startsWith(QLatin1String("__MACOSX")) || name.contains(QLatin1String("/._")))
                continue;
            if (!isSafeEntryName(name) || isLink(archive.get(), index))
                continue;
            const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
            // The slash matters: with root "/x/out", "/x/output/f" must not pass as inside. A name
            // that cleans to the root itself, such as "a/..", is skipped as well.
            if (!target.startsWith(root + QLatin1Char('/')))
                continue;
            if (name.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(target);
                continue;
            }
            // Archives need not list folders as entries of their own, so parents are created here.
            QDir().mkpath(QFileInfo(target).absolutePath());
            // A directory already in place that is a link must not redirect the write.
            if (QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() != QFileInfo(target).absolutePath())
                continue;
            writeEntry(archive.get(), index, target, budget);
            // Recorded only after the commit, so the cleanup below touches just files this call
            // finished.
            written.append(target);
        }
    } catch (...) {
        // Half an archive is no use to anyone; what was written goes.
        for (const QString& path : written)
            QFile::remove(path);
        // Folders created on the way stay.
        throw;
    }
    return written;
}

std::optional<QString> unzipRootFile(const QString& zipFile, const QString& directory, const QString& fileName,
                                     const UnpackLimits& limits)
{
    const auto archive = openArchive(zipFile);
    if (zip_get_num_entries(archive.get(), 0) > limits.maxEntries)
        throw std::runtime_error("the archive holds more entries than allowed");
    // Exact name, root only: a same-named file in some folder is not the one the server checked.
    const zip_int64_t index = zip_name_locate(archive.get(), QFile::encodeName(fileName).constData(), ZIP_FL_ENC_RAW);
    // The index is tested first because a negative one must not reach the unsigned cast. An empty
    // result means no acceptable entry; a damaged or oversized one throws instead.
    if (index < 0 || fileName.contains(QLatin1Char('/')) || !isSafeEntryName(fileName)
        || isLink(archive.get(), zip_uint64_t(index)))
        return std::nullopt;
    QDir().mkpath(directory);
    const QString target = QDir(directory).filePath(fileName);
    qint64 budget = limits.maxTotalBytes;
    try {
        writeEntry(archive.get(), zip_uint64_t(index), target, budget);
    } catch (...) {
        QFile::remove(target);
        throw;
    }
    return target;
}

std::optional<QString> unzipAndFindFile(const QString& zipFile, const QString& directory, const QString& fileName)
{
    const QStringList written = unzip(zipFile, directory);
    if (written.isEmpty())
        return std::nullopt;
    // Folders are ignored and the first match in archive order wins: looking for "b.db" among
    // "a.txt" and "x/b.db" gives the second.
    for (const QString& path : written) {
        if (path.section(QLatin1Char('/'), -1) == fileName)
            return path;
    }
    // With no match the first unpacked file is returned, so callers cannot assume the result bears
    // the requested name.
    return written.first();
}

} // namespace ZipService
