#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LocalDatabase;

// The encrypted whole-database backup "Stockmere.hzt" that the other editions
// import: the cipher text of the database file only (AES-128-ECB, PKCS#7, the
// first 16 UTF-8 bytes of the key text as key), no header.
class WarehouseExportService {
public:
    static inline const QString kFileName = QStringLiteral("Stockmere.hzt");
    // The key text every edition ships with, so their backups open here and
    // ours there. A shop may set its own in "backup_settings.json" ({"keyText": …}).
    static inline const QString kDefaultKeyText = QStringLiteral("QX+PRMZD+4162+8293");
    static inline const QString kSettingsFileName = QStringLiteral("backup_settings.json");
    // The support directory's key text: its setting when it holds one of at
    // least 16 bytes, otherwise the shared one.
    static QString keyTextFor(const QString& supportDirectory);
    static inline const QString kExportFailed = QStringLiteral("导出失败，请重试");
    static inline const QString kCannotDecrypt = QStringLiteral("备份文件无法解密或已损坏");
    static inline const QString kCannotDecryptEn = QStringLiteral("The backup cannot be decrypted or is damaged");
    static inline const QString kRestoreFailed = QStringLiteral("恢复失败，请重试");
    static inline const QString kRestoreFailedEn = QStringLiteral("Restore failed, please retry");

    struct RestoreResult {
        QString error; // empty on success
        QString errorEn;
        QString keptPath; // where the replaced database was kept
        bool ok() const { return error.isEmpty(); }
    };

    // `folder` receives the backup; the system's temporary folder by default.
    explicit WarehouseExportService(LocalDatabase& database, QString keyText = kDefaultKeyText, QString folder = {});

    // Writes the backup of the database as it is now into the folder,
    // replacing an older one; returns its path. Throws on failure.
    QCoro::Task<QString> exportHzt();

    QByteArray _encrypt(const QByteArray& bytes) const;
    // The plain bytes, or nothing when the key does not fit or the text is damaged.
    std::optional<QByteArray> _decrypt(const QByteArray& bytes) const;

    // Installs the database held in a backup file. The file must decrypt to a
    // sound database; the current one is first kept as "FMDB.local-<time>.db".
    // On any failure the current database stays as it is.
    QCoro::Task<RestoreResult> restoreHzt(QString file);

    static QByteArray keyBytes(const QString& keyText);

private:
    LocalDatabase& m_database;
    QByteArray m_key;
    QString m_folder;
};
