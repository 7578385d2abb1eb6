/*
 * Keeps the session key as base64 text behind one pair of read and write calls, either in a key
 * file or in the platform's credential store. A read fills the caller's buffer only when it
 * returns Found, after the text has decoded to exactly SecretBox::kKeySize bytes. QtKeychain jobs
 * are asynchronous, so runJob waits for them and both stores look synchronous to the caller.
 */
#include "features/auth/data/session_key_store.h"

#include "storage/secret_box.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <qt6keychain/keychain.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSession, "stockmere.session")

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QString kKeychainService = QStringLiteral("Stockmere");

// Runs a QtKeychain job to its end, or gives up after the timeout.
bool runJob(QKeychain::Job& job, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The callers keep the job on their stack and read its error afterwards, so it must not delete
    // itself.
    job.setAutoDelete(false);
    job.start();
    // A job that ended inside start() has already called quit() on a loop that was not running;
    // exec() would then wait out the whole timeout.
    if (!finished)
        loop.exec();
    return finished;
}

} // namespace

QString FileSessionKeyStore::path() const
{
    return QDir(m_directory).filePath(kFileName);
}

SessionKeyStore::Lookup FileSessionKeyStore::read(QByteArray& key)
{
    QFile file(path());
    if (!file.exists())
        return Lookup::Missing;
    // A key others can read protects nothing: tighten it before use.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(kOwnerOnly);
    if (!file.open(QIODevice::ReadOnly))
        return Lookup::Unavailable;
    const QByteArray stored = QByteArray::fromBase64(file.readAll().trimmed());
    if (stored.size() != SecretBox::kKeySize)
        return Lookup::Unavailable;
    key = stored;
    return Lookup::Found;
}

bool FileSessionKeyStore::write(const QByteArray& key)
{
    QDir().mkpath(m_directory);
    const QString temporary = path() + QStringLiteral(".tmp");
    // NewOnly fails when the file exists, so a leftover from an interrupted write has to go first.
    QFile::remove(temporary);
    QFile file(temporary);
    // Created user-only, so the key is never readable by others, not even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    const QByteArray text = key.toBase64();
    bool ok = file.write(text) == text.size() && file.flush();
#ifdef Q_OS_UNIX
    // flush() only hands the bytes to the system; fsync pushes them to the disk before the rename
    // makes this the key file.
    ok = ok && ::fsync(file.handle()) == 0;
#endif
    file.close();
    if (ok) {
        // QFile::rename does not replace an existing file, so the old key is removed, but only
        // once the new one is fully written.
        QFile::remove(path());
        ok = QFile::rename(temporary, path());
    }
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

// The entry name ends in the first 16 hex digits of the hash of the absolute path, which keeps
// directories apart. With another derivation, read would look under a new name and miss a key
// stored earlier.
KeychainSessionKeyStore::KeychainSessionKeyStore(const QString& directory, int timeoutMs)
    : m_entry(QStringLiteral("session-key-")
              + QString::fromLatin1(QCryptographicHash::hash(QDir(directory).absolutePath().toUtf8(),
                                                             QCryptographicHash::Sha256)
                                        .toHex()
                                        .left(16))),
      m_timeoutMs(timeoutMs)
{
}

SessionKeyStore::Lookup KeychainSessionKeyStore::read(QByteArray& key)
{
    QKeychain::ReadPasswordJob job(kKeychainService);
    job.setKey(m_entry);
    if (!runJob(job, m_timeoutMs)) {
        qCInfo(lcSession) << "credential store did not answer";
        return Lookup::Unavailable;
    }
    if (job.error() == QKeychain::EntryNotFound)
        return Lookup::Missing;
    if (job.error() != QKeychain::NoError) {
        qCInfo(lcSession) << "credential store unavailable:" << job.errorString();
        return Lookup::Unavailable;
    }
    const QByteArray stored = QByteArray::fromBase64(job.binaryData());
    if (stored.size() != SecretBox::kKeySize)
        return Lookup::Unavailable;
    key = stored;
    return Lookup::Found;
}

bool KeychainSessionKeyStore::write(const QByteArray& key)
{
    QKeychain::WritePasswordJob job(kKeychainService);
    job.setKey(m_entry);
    job.setBinaryData(key.toBase64());
    return runJob(job, m_timeoutMs) && job.error() == QKeychain::NoError;
}
