#pragma once

#include "features/auth/data/session_key_store.h"
#include "features/auth/models/user_model.h"

#include <QString>

#include <memory>
#include <optional>

// "auth_session.json": the signed-in record. The user token, the device
// token and the security text are never written readable: each is sealed
// with a key kept in the platform's credential store when one answers, else
// in a user-only key file beside the session file. A file from an older
// installation with readable values is still read.
class AuthStorage {
public:
    static inline const QString kFileName = QStringLiteral("auth_session.json");

    // `credentialStore` is tried first; null means the key file only.
    AuthStorage(QString directory, std::unique_ptr<SessionKeyStore> credentialStore);
    ~AuthStorage();

    std::optional<UserModel> load();
    void save(const UserModel& user);
    void clear();

    QString path() const;
    // The last load found readable credentials that the next save protects.
    bool loadedLegacyValues() const { return m_loadedLegacy; }

private:
    SessionKeyStore* storeFor(QChar tag);
    std::optional<QByteArray> keyFor(QChar tag);
    // The key new values are sealed with; created on first use.
    std::optional<std::pair<QChar, QByteArray>> sealingKey();

    QString m_directory;
    std::unique_ptr<SessionKeyStore> m_credentialStore;
    FileSessionKeyStore m_fileStore;
    std::optional<std::pair<QChar, QByteArray>> m_sealingKey;
    bool m_loadedLegacy = false;
};
