#include "database/support_directory_lock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The lock the application holds for its life and command-line writes take for a run.
class TestSupportDirectoryLock : public QObject {
    Q_OBJECT

private slots:
    void secondTakerIsRefusedUntilReleased()
    {
        QTemporaryDir dir;
        SupportDirectoryLock first(dir.path());
        QVERIFY(first.tryLock());
        QVERIFY(QFile::exists(dir.filePath(SupportDirectoryLock::kLockFileName)));

        SupportDirectoryLock second(dir.path());
        QVERIFY(!second.tryLock(50));
        QVERIFY2(second.holder().contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(second.holder()));

        first.unlock();
        QVERIFY(second.tryLock());
    }

    void lockOfAKilledHolderIsTaken()
    {
        QTemporaryDir dir;
        const QString path = dir.path();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SupportDirectoryLock lock(path);
            if (!lock.tryLock())
                _exit(1);
            raise(SIGKILL); // no unlock, no destructor: the file stays
            _exit(2);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(QFile::exists(QDir(path).filePath(SupportDirectoryLock::kLockFileName)));

        SupportDirectoryLock next(path);
        QVERIFY(next.tryLock());
    }
};

QTEST_GUILESS_MAIN(TestSupportDirectoryLock)
#include "tst_support_directory_lock.moc"
