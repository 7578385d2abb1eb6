/*
 * Stores the signed-in user as a JSON file whose three credential fields are sealed with a key
 * held in a SessionKeyStore. save() takes a key from the credential store if it can, else from the
 * file store, and writes that store's tag beside the sealed text; load() uses the tag to find the
 * same key again. The key chosen for sealing is cached in m_sealingKey. A record that cannot be
 * sealed is not kept at all.
 */
#include "features/auth/data/auth_storage.h"

#include "storage/json_file_store.h"
#include "storage/secret_box.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

using nlohmann::ordered_json;

namespace {

// "sealed1:<store tag>:<base64>"
const QString kPrefix = QStringLiteral("sealed1:");

// Ties a JSON name to its UserModel member. The name is also passed to both seal and open, so it
// must be the same on each side.
struct Protected {
    const char* key;
    QString UserModel::*member;
};

constexpr Protected kProtected[] = {
    {"user_token", &UserModel::userToken},
    {"device_token", &UserModel::deviceToken},
    {"security_str", &UserModel::securityStr},
};

} // namespace

// m_fileStore is built from the member because the parameter has been moved from; m_directory must
// therefore be declared before it.
AuthStorage::AuthStorage(QString directory, std::unique_ptr<SessionKeyStore> credentialStore)
    : m_directory(std::move(directory)), m_credentialStore(std::move(credentialStore)), m_fileStore(m_directory)
{
}

AuthStorage::~AuthStorage() = default;

QString AuthStorage::path() const
{
    return QDir(m_directory).filePath(kFileName);
}

SessionKeyStore* AuthStorage::storeFor(QChar tag)
{
    if (tag == m_fileStore.tag())
        return &m_fileStore;
    if (m_credentialStore && tag == m_credentialStore->tag())
        return m_credentialStore.get();
    return nullptr;
}

// Only looks a key up and never creates one, since a new key could not open what an earlier one
// sealed.
std::optional<QByteArray> AuthStorage::keyFor(QChar tag)
{
    if (m_sealingKey && m_sealingKey->first == tag)
        return m_sealingKey->second;
    SessionKeyStore* store = storeFor(tag);
    QByteArray key;
    if (!store || store->read(key) != SessionKeyStore::Lookup::Found)
        return std::nullopt;
    return key;
}

std::optional<std::pair<QChar, QByteArray>> AuthStorage::sealingKey()
{
    if (m_sealingKey)
        return m_sealingKey;
    // The credential store comes first and may be null; the file store is the fallback.
    for (SessionKeyStore* store : {m_credentialStore.get(), static_cast<SessionKeyStore*>(&m_fileStore)}) {
        if (!store)
            continue;
        QByteArray key;
        const auto lookup = store->read(key);
        if (lookup == SessionKeyStore::Lookup::Found) {
            m_sealingKey = std::pair{store->tag(), key};
            return m_sealingKey;
        }
        // A new key is made only when the store says there is none. After other failed lookups the
        // next store is tried, so a key that merely could not be read is not overwritten.
        if (lookup == SessionKeyStore::Lookup::Missing) {
            key = SecretBox::randomKey();
            if (store->write(key)) {
                m_sealingKey = std::pair{store->tag(), key};
                return m_sealingKey;
            }
        }
    }
    return std::nullopt;
}

std::optional<UserModel> AuthStorage::load()
{
    m_loadedLegacy = false;
    if (!QFile::exists(path()))
        return std::nullopt;
    ordered_json json = JsonFileStore(m_directory, kFileName).load();
    if (json.empty())
        return std::nullopt;
    for (const auto& field : kProtected) {
        const auto found = json.find(field.key);
        if (found == json.end() || !found->is_string())
            continue;
        const QString value = QString::fromStdString(found->get<std::string>());
        // Text without the prefix is used as it stands, and a non-empty one raises the flag that
        // makes AuthModel::restore() save the record again in sealed form.
        if (!value.startsWith(kPrefix)) {
            if (!value.isEmpty())
                m_loadedLegacy = true;
            continue;
        }
        const QString rest = value.mid(kPrefix.size());
        // For sealed1:x:QUJD the rest is x:QUJD: the tag x at index 0, the colon at 1, and base64
        // from 2 that decodes to ABC.
        const auto key = rest.size() > 2 && rest.at(1) == QLatin1Char(':') ? keyFor(rest.at(0)) : std::nullopt;
        const auto plain = key ? SecretBox::open(*key, QByteArray::fromBase64(rest.mid(2).toLatin1()),
                                                 QByteArray(field.key))
                               : std::nullopt;
        if (!plain) {
            // Without its credentials the record cannot sign anyone in.
            qCWarning(lcSession) << "stored credentials cannot be opened; starting signed out";
            // The file stays on disk, so a later load can succeed if the key becomes readable.
            return std::nullopt;
        }
        *found = plain->toStdString();
    }
    return UserModel::fromJson(json);
}

void AuthStorage::save(const UserModel& user)
{
    ordered_json json = user.toJson();
    try {
        std::optional<std::pair<QChar, QByteArray>> key;
        for (const auto& field : kProtected) {
            const QString value = user.*field.member;
            if (value.isEmpty())
                continue;
            // Fetched at the first non-empty field and reused for the others; a user without
            // credentials is saved without needing a key.
            if (!key && !(key = sealingKey())) {
                qCWarning(lcSession) << "no key to protect the credentials; the session is not kept";
                // Removes the previous record too, so an older session does not return at the next
                // start.
                clear();
                return;
            }
            const QByteArray sealed = SecretBox::seal(key->second, value.toUtf8(), QByteArray(field.key));
            json[field.key] = (kPrefix + key->first + QLatin1Char(':') + QString::fromLatin1(sealed.toBase64()))
                                  .toStdString();
        }
    } catch (const std::exception& error) {
        qCWarning(lcSession) << "protecting the credentials failed:" << error.what();
        clear();
        return;
    }
    // Reached only after each non-empty credential in the JSON has been replaced by its sealed
    // form.
    JsonFileStore(m_directory, kFileName).save(json);
    m_loadedLegacy = false;
}

// Only the session file goes; the sealing key stays and serves the next save.
void AuthStorage::clear()
{
    QFile::remove(path());
}
