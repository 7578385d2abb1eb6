/*
 * Checks when SupportDirectoryLock grants the lock on a directory and when it refuses, judged by
 * the lock file a taker finds there. The table-driven test builds each starting state by hand or
 * with a real holder, then lets another lock object try. The remaining tests cover release between
 * two objects and a holder process killed while it has the lock. Process ids and signals are used
 * directly, so the tests need a POSIX system.
 */
#include "database/support_directory_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class SupportDirectoryLockTest : public QObject {
    Q_OBJECT

private:
    QString lockPath(const QTemporaryDir& dir) const { return dir.filePath(SupportDirectoryLock::kLockFileName); }

    // Leaves a lock file with the given content, dated ageMs milliseconds back. An existing file
    // is truncated in place and not replaced, so a holder that has it open keeps its native lock
    // on the very same file.
    static void writeLockFile(const QString& path, const QByteArray& content, qint64 ageMs)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
    }

    // Gives the id of a process that has run and ended, or 0 if it could not be started; the
    // caller checks for 0.
    static qint64 deadProcessId()
    {
        QProcess process;
        process.start(QStringLiteral("true"), {});
        if (!process.waitForStarted())
            return 0;
        // The id must be read before the wait, because QProcess reports 0 once the process has
        // finished.
        const qint64 pid = process.processId();
        process.waitForFinished();
        return pid;
    }

private slots:
    // What a taker finds in the directory, and whether it gets the lock.
    void takesOnlyAbandonedLocks_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("taken");
        QTest::newRow("no lock file") << "none" << true;
        QTest::newRow("holder died") << "dead holder" << true;
        // Killed between creating the file and writing its process id.
        QTest::newRow("names nobody, old") << "unnamed old" << true;
        // A taker may be writing its id this very moment.
        QTest::newRow("names nobody, just made") << "unnamed fresh" << false;
        QTest::newRow("live holder") << "live holder" << false;
        // A file emptied under a live holder still has that holder's native lock.
        QTest::newRow("names nobody, held open") << "unnamed held" << false;
    }

    void takesOnlyAbandonedLocks()
    {
        QFETCH(QString, left);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = lockPath(dir);
        // Declared outside the branches so that a live holder keeps its lock until the end of the
        // test, while the second taker tries.
        std::optional<SupportDirectoryLock> holder;
        if (left == QLatin1String("dead holder")) {
            const qint64 pid = deadProcessId();
            QVERIFY(pid > 0);
            // One line each for the process id, the program name and the host name. The host must
            // be this machine, since a process id says nothing about processes on another one.
            writeLockFile(path, QByteArray::number(pid) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + '\n', 0);
        } else if (left == QLatin1String("unnamed old")) {
            // One hour old, so nobody can still be in the middle of writing an id into it.
            writeLockFile(path, {}, 3600 * 1000);
        } else if (left == QLatin1String("unnamed fresh")) {
            writeLockFile(path, {}, 0);
        } else if (left == QLatin1String("live holder") || left == QLatin1String("unnamed held")) {
            holder.emplace(dir.path());
            QVERIFY(holder->tryLock());
            if (left == QLatin1String("unnamed held"))
                writeLockFile(path, {}, 3600 * 1000);
        }

        SupportDirectoryLock lock(dir.path());
        QCOMPARE(lock.tryLock(0), taken);
        QCOMPARE(lock.isLocked(), taken);
        if (taken) {
            // The file now names this process, so the next taker waits for it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
            SupportDirectoryLock next(dir.path());
            QVERIFY(!next.tryLock(0));
        } else {
            // A refused taker must leave the file alone, because it belongs to someone else.
            QVERIFY(QFile::exists(path));
        }
    }

    // Two objects in one process exclude each other just as two processes do: the lock belongs to
    // the object that took it.
    void secondTakerIsRefusedUntilReleased()
    {
        QTemporaryDir dir;
        SupportDirectoryLock first(dir.path());
        QVERIFY(first.tryLock());
        SupportDirectoryLock second(dir.path());
        QVERIFY(!second.tryLock(50));
        // The message names who holds it.
        QVERIFY2(second.holder().contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(second.holder()));
        first.unlock();
        QVERIFY(second.tryLock());
    }

    void lockOfAKilledHolderIsTaken()
    {
        QTemporaryDir dir;
        const QString path = dir.path();
        // A real child process is needed here, since a holder that dies by SIGKILL can't be
        // imitated within the test's own process.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SupportDirectoryLock lock(path);
            // The child leaves through _exit on each path, so it never returns into the test run
            // or removes the directory it shares with the parent. Exit code 1 means it did not get
            // the lock.
            if (!lock.tryLock())
                _exit(1);
            raise(SIGKILL); // no unlock, no destructor: the file stays
            _exit(2);
        }
        int status = 0;
        // Waiting also reaps the child. Until then it would remain a zombie whose process id still
        // exists, and the holder could look alive.
        QCOMPARE(waitpid(child, &status, 0), child);
        // Only death by signal shows that the child held the lock when it ended; both _exit calls
        // would fail here.
        QVERIFY(WIFSIGNALED(status));
        // Without the file left behind, the taker below would only prove that an unlocked
        // directory can be locked.
        QVERIFY(QFile::exists(lockPath(dir)));
        SupportDirectoryLock next(path);
        QVERIFY(next.tryLock());
    }
};

QTEST_GUILESS_MAIN(SupportDirectoryLockTest)
#include "tst_support_directory_lock.moc"
