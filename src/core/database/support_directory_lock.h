#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Who may write a support directory: the running application holds this lock
// for its whole life, a command-line write for its run. A holder killed
// mid-way leaves the file behind; its dead process id marks it stale, so the
// next taker gets it.
class SupportDirectoryLock {
public:
    static inline const QString kLockFileName = QStringLiteral("stockmere.lock");

    explicit SupportDirectoryLock(const QString& supportDirectory);
    ~SupportDirectoryLock();
    SupportDirectoryLock(const SupportDirectoryLock&) = delete;
    SupportDirectoryLock& operator=(const SupportDirectoryLock&) = delete;

    // How old a lock file that names no holder must be before it counts as stale.
    static constexpr int kUnnamedLockAgeMs = 5000;

    // Waits at most `timeoutMs` for another holder to let go.
    bool tryLock(int timeoutMs = 0);
    bool isLocked() const;
    void unlock();
    // "process 1234 (stockmere) on host" for a message when tryLock() failed.
    QString holder() const;

private:
    bool removeUnnamedLock();

    std::unique_ptr<QLockFile> m_lock;
};
