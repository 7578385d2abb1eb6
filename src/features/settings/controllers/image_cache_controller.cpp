/*
 * Measures and clears the icon directory on pool threads, while the state and signals stay on the
 * controller's thread. Clearing deletes the files, refreshes the index and the pictures, then runs
 * a new measurement before it sends its message. A ticket shared by both tasks decides which
 * measurement may still publish its size.
 */
#include "features/settings/controllers/image_cache_controller.h"

#include "sync/icon_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

ImageCacheController::ImageCacheController(QObject* parent) : QObject(parent) {}

void ImageCacheController::setPictures(GoodsPictures* pictures)
{
    if (m_pictures == pictures)
        return;
    m_pictures = pictures;
    emit picturesChanged();
}

QString ImageCacheController::formatSize(qint64 bytes)
{
    // The steps are 1024 based: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0
    // MB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes <= 1048575)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

qint64 ImageCacheController::directoryBytes(const QString& directory)
{
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return 0;
    qint64 total = 0;
    // Hidden files are listed too, so that they count towards the size.
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

QCoro::Task<> ImageCacheController::measureTask()
{
    if (!m_pictures)
        co_return;
    // If a second call raises the ticket from 1 to 2 while the first still waits, the first finds
    // 1 unequal to 2 and drops its answer, whichever finishes first.
    const quint64 ticket = ++m_ticket;
    // Read before the thread starts, so the worker needs only a string and not the pictures
    // object.
    const QString directory = m_pictures->icons().directory();
    m_sizeKnown = false;
    emit sizeChanged();
    QPointer<ImageCacheController> self(this);
    // Named, not a temporary inside co_await: the compiler mishandles those.
    QFuture<qint64> measuring = QtConcurrent::run([directory] { return directoryBytes(directory); });
    const qint64 bytes = co_await measuring;
    if (!self || ticket != m_ticket)
        co_return;
    m_bytes = bytes;
    m_sizeKnown = true;
    emit sizeChanged();
}

QCoro::Task<> ImageCacheController::clearTask()
{
    // A second clear is ignored until the first has deleted the files and refreshed the index.
    if (!m_pictures || m_clearing)
        co_return;
    m_clearing = true;
    ++m_ticket; // a measurement still running would show the size before clearing
    m_sizeKnown = false;
    emit sizeChanged();
    const QString directory = m_pictures->icons().directory();
    QPointer<ImageCacheController> self(this);
    QFuture<qint64> removing = QtConcurrent::run([directory] {
        const qint64 before = directoryBytes(directory);
        // Errors are left alone: whatever could not go is measured again below.
        if (!directory.isEmpty())
            QDir(directory).removeRecursively();
        return before;
    });
    const qint64 freed = co_await removing;
    if (!self)
        co_return;
    // The pictures object may have been destroyed during the wait, so it is tested again. The
    // refresh has to follow the deletion, or the index would still name files that are gone.
    if (m_pictures) {
        m_pictures->icons().reindex();
        m_pictures->invalidate();
    }
    m_clearing = false;
    co_await measureTask();
    // The measurement suspends as well, so the controller may have been destroyed since the
    // earlier test.
    if (!self)
        co_return;
    const QString size = formatSize(freed);
    emit message(QStringLiteral("缓存已清理（释放 %1）").arg(size), QStringLiteral("Cache cleared (%1 freed)").arg(size));
}
