#include "database/support_directory_lock.h"

#include <QDir>

SupportDirectoryLock::SupportDirectoryLock(const QString& supportDirectory)
    : m_lock(std::make_unique<QLockFile>(QDir(supportDirectory).filePath(kLockFileName)))
{
    // Held for hours by the application: never stale by age, only when its holder is gone.
    m_lock->setStaleLockTime(0);
}

SupportDirectoryLock::~SupportDirectoryLock() = default;

bool SupportDirectoryLock::tryLock(int timeoutMs)
{
    return m_lock->tryLock(timeoutMs);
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
