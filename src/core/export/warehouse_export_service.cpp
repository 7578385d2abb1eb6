/*
 * Encrypts a snapshot of the whole database into one backup file, and installs such a file back
 * over the database in use. Both directions go through runCipher with the key bytes cut in the
 * constructor, and do their file and cipher work on a worker thread inside a temporary folder.
 * Calls on m_database itself stay outside the worker. Export throws on failure, while restore
 * reports it in a RestoreResult. Restore keeps a strict order: decrypt, check, index, keep a copy
 * of the current database, and only then replace it.
 */
#include "warehouse_export_service.h"

#include "database/local_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcBackup, "stockmere.backup")

namespace {

// 16 is both the AES-128 key length and the AES block size, so the same constant also sizes the
// padding room and tests for whole blocks.
constexpr int kKeyLength = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One pass of AES-128-ECB with PKCS#7 padding; nothing when OpenSSL refuses
// (on decryption: a wrong key or damaged text, seen as bad padding).
std::optional<QByteArray> runCipher(const QByteArray& key, const QByteArray& input, bool encrypt)
{
    // OpenSSL gets only a pointer to the key and reads 16 bytes from it, so a shorter key has to
    // be stopped here.
    if (key.size() != kKeyLength)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        return std::nullopt;
    const auto* keyData = reinterpret_cast<const unsigned char*>(key.constData());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, keyData, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 32 become
    // 48.
    QByteArray output(input.size() + kKeyLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int last = 0;
    // Update writes the whole blocks it can finish; Final adds the padded last block behind them
    // or, on decryption, checks the padding and strips it.
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                         static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    // Cut to what was really produced: for 5 bytes the buffer holds 21, Update gives 0 and Final
    // 16.
    output.resize(written + last);
    return output;
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    // Written beside and renamed over: an older backup is replaced whole, and
    // a link planted at the name is replaced rather than followed.
    QSaveFile file(path);
    // The commit is reached only after a complete write; without it QSaveFile drops its temporary
    // file and the old target stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString unusedName(const QString& directory, const QString& stem, const QString& extension)
{
    QString name = stem + extension;
    // Counting starts at 2: with "a.db" taken the next tries are "a-2.db" and "a-3.db".
    for (int i = 2; QFileInfo::exists(QDir(directory).filePath(name)); ++i)
        name = stem + QStringLiteral("-%1").arg(i) + extension;
    return QDir(directory).filePath(name);
}

} // namespace

// A key text under 16 bytes raises no error here; it shows when runCipher first refuses the key.
WarehouseExportService::WarehouseExportService(LocalDatabase& database, QString keyText, QString folder)
    : m_database(database), m_key(keyBytes(keyText)), m_folder(folder.isEmpty() ? QDir::tempPath() : std::move(folder))
{
}

QString WarehouseExportService::keyTextFor(const QString& supportDirectory)
{
    QFile file(QDir(supportDirectory).filePath(kSettingsFileName));
    if (!file.open(QIODevice::ReadOnly))
        return kDefaultKeyText;
    // Broken JSON, a missing entry and a value that is not a string all come out as an empty text.
    // At most 64 KiB are read.
    const QString text = QJsonDocument::fromJson(file.read(64 * 1024)).object().value(QStringLiteral("keyText")).toString();
    // Measured in UTF-8 bytes, not characters: six Chinese characters of three bytes each pass
    // with 18, fifteen ASCII letters do not.
    if (text.toUtf8().size() < kKeyLength) {
        // An empty text counts as no setting and falls back silently; only a key that is present
        // but too short is worth a warning.
        if (!text.isEmpty())
            qCWarning(lcBackup, "backup_settings.json: keyText is shorter than %d bytes; the shared key is used", int(kKeyLength));
        return kDefaultKeyText;
    }
    return text;
}

QByteArray WarehouseExportService::keyBytes(const QString& keyText)
{
    // The cut is by byte and may split a character: of six three-byte characters, five stay whole
    // and one byte of the sixth remains.
    return keyText.toUtf8().left(kKeyLength);
}

QByteArray WarehouseExportService::_encrypt(const QByteArray& bytes) const
{
    auto cipher = runCipher(m_key, bytes, true);
    if (!cipher)
        throw std::runtime_error("the backup key must be at least 16 bytes");
    return *cipher;
}

std::optional<QByteArray> WarehouseExportService::_decrypt(const QByteArray& bytes) const
{
    // Padded cipher text is at least one block and made of whole blocks, so 0 or 20 bytes cannot
    // be a backup, while 16 or 32 can.
    if (bytes.isEmpty() || bytes.size() % kKeyLength != 0)
        return std::nullopt;
    return runCipher(m_key, bytes, false);
}

QCoro::Task<QString> WarehouseExportService::exportHzt()
{
    // Shared with the worker lambda, so the folder outlives whichever of the coroutine and the
    // worker ends first.
    auto work = std::make_shared<QTemporaryDir>();
    if (!work->isValid())
        throw std::runtime_error("no temporary folder");
    // A snapshot through SQLite's backup: the file itself may be mid-write or
    // have pages waiting in its journal.
    m_database._ensureDatabaseFile();
    const QString snapshot = work->filePath(LocalDatabase::kDatabaseFileName);
    m_database.backupTo(snapshot);
    const QString target = QDir(m_folder).filePath(kFileName);
    // Reading, encrypting and writing a large shop's file are done off the UI thread.
    QFuture<QString> writing = QtConcurrent::run([work, snapshot, target, key = m_key]() -> QString {
        // Errors leave the worker as text, an empty one meaning success, and are thrown again
        // after the await.
        try {
            const auto cipher = runCipher(key, readWhole(snapshot), true);
            if (!cipher)
                return QStringLiteral("the backup key must be at least 16 bytes");
            writeWhole(target, *cipher);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    });
    // Suspends the coroutine instead of blocking the thread, so the event loop runs on while the
    // file is written.
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    co_return target;
}

QCoro::Task<WarehouseExportService::RestoreResult> WarehouseExportService::restoreHzt(QString file)
{
    auto work = std::make_shared<QTemporaryDir>();
    if (!work->isValid())
        co_return RestoreResult{kRestoreFailed, kRestoreFailedEn, {}};
    const QString plain = work->filePath(LocalDatabase::kDatabaseFileName);
    // Decrypted, checked and indexed beside, off the UI thread; the database in
    // use is touched only once the file has passed.
    QFuture<bool> checking = QtConcurrent::run([work, file, plain, key = m_key]() -> bool {
        // An unreadable file, bad cipher text and an unsound database all return false and end in
        // the same kCannotDecrypt message.
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        const QByteArray cipher = source.readAll();
        std::optional<QByteArray> bytes;
        // The block rule of _decrypt again: the worker holds a copy of the key and does not touch
        // this object.
        if (!cipher.isEmpty() && cipher.size() % kKeyLength == 0)
            bytes = runCipher(key, cipher, false);
        if (!bytes)
            return false;
        writeWhole(plain, *bytes);
        QString reason;
        // A wrong key can leave valid padding by chance, so a successful decryption is no proof;
        // this check decides.
        if (!LocalDatabase::isValidDatabaseFile(plain, &reason)) {
            qCWarning(lcBackup).noquote() << "the backup is no sound database:" << reason;
            return false;
        }
        LocalDatabase::ensureIndexesIn(plain);
        return true;
    });
    bool sound = false;
    try {
        // An exception from the worker, such as a failed writeWhole, becomes kRestoreFailed,
        // unlike a plain false.
        sound = co_await checking;
    } catch (const std::exception& error) {
        qCWarning(lcBackup) << "unpacking the backup failed:" << error.what();
        co_return RestoreResult{kRestoreFailed, kRestoreFailedEn, {}};
    }
    if (!sound)
        co_return RestoreResult{kCannotDecrypt, kCannotDecryptEn, {}};
    RestoreResult result;
    try {
        m_database._ensureDatabaseFile();
        // The name is exact to the second; a second restore within it gets "-2" before the
        // extension. The path is set before the copy is made, so a failed result can carry it too:
        // ask ok() first.
        result.keptPath = unusedName(m_database.supportDirectory(),
                                     QStringLiteral("FMDB.local-%1")
                                         .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))),
                                     QStringLiteral(".db"));
        // The copy must come before the replacement: if it throws, the replacement is never
        // reached.
        m_database.backupTo(result.keptPath);
        m_database.replaceWithDownloadedDatabase(plain);
        // The restored data is this device's change now: it goes up with the next upload.
        m_database.markDirtyForUpload();
    } catch (const std::exception& error) {
        qCWarning(lcBackup) << "restoring the backup failed:" << error.what();
        result.error = kRestoreFailed;
        result.errorEn = kRestoreFailedEn;
    }
    co_return result;
}
