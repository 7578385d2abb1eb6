/*
 * Checks and changes the operation password against a salted hash cached in m_password, where an
 * empty optional means that no password is set. The public members that need the password call
 * load() first, which reads the file once and converts a clear-text entry. Changes go through
 * writeMembers, which replaces the password members and leaves the rest of the JSON alone.
 */
#include "security/operation_password_store.h"

#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr const char* kLegacyKey = "opPassword";
constexpr const char* kSaltKey = "opPasswordSalt";
constexpr const char* kHashKey = "opPasswordHash";
constexpr const char* kIterationsKey = "opPasswordIterations";
constexpr const char* kKdfKey = "opPasswordKdf";
constexpr const char* kKdfName = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// A missing member or one of another type gives an empty array, which load() takes as no usable
// hash.
QByteArray base64Member(const nlohmann::ordered_json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return {};
    return QByteArray::fromBase64(QByteArray::fromStdString(it->get<std::string>()));
}

} // namespace

OperationPasswordStore::OperationPasswordStore(const QString& supportDirectory, int iterations, QObject* parent)
    : QObject(parent), m_store(supportDirectory, kFileName), m_iterations(iterations)
{
}

bool OperationPasswordStore::isValidPassword(const QString& text)
{
    static const QRegularExpression rule(QStringLiteral("^\\d{4,8}$"));
    // \d would also take other scripts' digits; the rule means 0-9.
    if (text.isEmpty())
        return true;
    if (!rule.match(text).hasMatch())
        return false;
    // Also needed for line breaks: `$` matches before a final one, so "1234\n" passes the pattern
    // and is rejected only here.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void OperationPasswordStore::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_password.reset();
    const auto json = m_store.load();
    Stored stored;
    stored.salt = base64Member(json, kSaltKey);
    stored.hash = base64Member(json, kHashKey);
    if (const auto it = json.find(kIterationsKey); it != json.end() && it->is_number_integer())
        stored.iterations = it->get<int>();
    // Salt, hash and iteration count are only usable together. When they are, the clear-text
    // member is not looked at.
    if (!stored.salt.isEmpty() && stored.hash.size() == kHashBytes && stored.iterations > 0) {
        m_password = stored;
        return;
    }
    if (const auto it = json.find(kLegacyKey); it != json.end() && it->is_string()) {
        const QString legacy = QString::fromStdString(it->get<std::string>()).trimmed();
        // A clear-text password is not left on disk: it is hashed at once.
        auto migrated = json;
        m_password.reset();
        // A blank clear-text entry means no password, but writeMembers still removes it from the
        // file.
        if (!legacy.isEmpty())
            m_password = hashed(legacy);
        writeMembers(migrated, m_password);
        m_store.save(migrated);
    }
}

// Draws a new salt on every call, so the same password set twice gives different hashes.
OperationPasswordStore::Stored OperationPasswordStore::hashed(const QString& trimmed) const
{
    Stored stored;
    stored.salt.resize(kSaltBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(stored.salt.data()), kSaltBytes) != 1)
        qFatal("no random bytes for the operation password salt");
    // Stored with the hash because verify() derives with the saved count; passwords set under
    // another m_iterations keep working.
    stored.iterations = m_iterations;
    stored.hash = derive(trimmed, stored.salt, stored.iterations);
    return stored;
}

void OperationPasswordStore::writeMembers(nlohmann::ordered_json& json, const std::optional<Stored>& stored)
{
    // Everything is erased first, so an empty `stored` clears the password and no old member
    // survives beside new ones.
    for (const char* key : {kLegacyKey, kSaltKey, kHashKey, kIterationsKey, kKdfKey})
        json.erase(key);
    if (!stored)
        return;
    // load() does not read this name, so a change to derive() alone would stop existing hashes
    // from matching.
    json[kKdfKey] = kKdfName;
    json[kIterationsKey] = stored->iterations;
    json[kSaltKey] = stored->salt.toBase64().toStdString();
    json[kHashKey] = stored->hash.toBase64().toStdString();
}

bool OperationPasswordStore::hasPassword()
{
    load();
    return m_password.has_value();
}

bool OperationPasswordStore::verify(const QString& input)
{
    load();
    // False even for empty input; callers that must tell "none set" from "wrong" ask
    // hasPassword().
    if (!m_password)
        return false;
    const QString trimmed = input.trimmed();
    const QByteArray candidate = derive(trimmed, m_password->salt, m_password->iterations);
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both.
    // Its running time does not depend on where they differ.
    return candidate.size() == m_password->hash.size()
        && CRYPTO_memcmp(candidate.constData(), m_password->hash.constData(), size_t(candidate.size())) == 0;
}

void OperationPasswordStore::setPassword(const QString& password)
{
    // Loading first marks the cache as filled, so a later load() cannot overwrite the new
    // password.
    load();
    const QString trimmed = password.trimmed();
    // Read again so that unrelated members are written back unchanged.
    auto json = m_store.load();
    m_password.reset();
    if (!trimmed.isEmpty())
        m_password = hashed(trimmed);
    writeMembers(json, m_password);
    m_store.save(json);
    emit changed();
}

bool OperationPasswordStore::changePassword(const QString& current, const QString& next)
{
    // verify() is false when nothing is set, so hasPassword() comes first; otherwise a first
    // password could never be set here.
    if (hasPassword() && !verify(current))
        return false;
    setPassword(next);
    return true;
}

QByteArray OperationPasswordStore::derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return {};
    return out;
}
