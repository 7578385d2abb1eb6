#include "database/support_directory_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

SupportDirectoryLock::SupportDirectoryLock(const QString& supportDirectory)
    : m_lock(std::make_unique<QLockFile>(QDir(supportDirectory).filePath(kLockFileName)))
{
    // Held for hours by the application: never stale by age, only when its holder is gone.
    m_lock->setStaleLockTime(0);
}

SupportDirectoryLock::~SupportDirectoryLock() = default;

bool SupportDirectoryLock::tryLock(int timeoutMs)
{
    if (m_lock->tryLock(0))
        return true;
    if (removeUnnamedLock() && m_lock->tryLock(0))
        return true;
    return m_lock->tryLock(timeoutMs);
}

bool SupportDirectoryLock::removeUnnamedLock()
{
    if (m_lock->error() != QLockFile::LockFailedError)
        return false;
    // A file that names its holder is QLockFile's to judge.
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&pid, &host, &application))
        return false;
    // A taker writes its process id right after creating the file; one killed
    // (or cut off by a power cut) in between leaves a file that names nobody
    // and would otherwise never go stale.
    const QFileInfo file(m_lock->fileName());
    if (!file.exists() || qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) < kUnnamedLockAgeMs)
        return false;
    // Takes the file's native lock first, so a holder that still has it open keeps it.
    return m_lock->removeStaleLockFile();
}

bool SupportDirectoryLock::isLocked() const
{
    return m_lock->isLocked();
}

void SupportDirectoryLock::unlock()
{
    m_lock->unlock();
}

QString SupportDirectoryLock::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return m_lock->error() == QLockFile::PermissionError ? QStringLiteral("no permission to take the lock")
                                                             : QStringLiteral("another process");
    QString text = QStringLiteral("process %1").arg(pid);
    if (!application.isEmpty())
        text += QStringLiteral(" (%1)").arg(application);
    if (!host.isEmpty())
        text += QStringLiteral(" on %1").arg(host);
    return text;
}
