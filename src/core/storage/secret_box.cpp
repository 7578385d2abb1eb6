/*
 * Seals bytes with AES-256-GCM through OpenSSL and opens them again. seal lays out nonce,
 * ciphertext and tag in one buffer and open cuts it at the same offsets, so the two must change
 * together. seal throws on failure, while open returns nullopt for a value that does not
 * authenticate under the given key and context.
 */
#include "storage/secret_box.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::runtime_error("cipher context unavailable");
    return context;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

namespace SecretBox {

QByteArray randomKey()
{
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
        throw std::runtime_error("no random bytes for a key");
    return key;
}

QByteArray seal(const QByteArray& key, const QByteArray& plain, const QByteArray& context)
{
    if (key.size() != kKeySize)
        throw std::invalid_argument("wrong key size");
    // GCM adds no padding: 5 plain bytes give 12 + 5 + 16 = 33.
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // Each call needs a fresh nonce, because GCM loses its protection when one repeats under the
    // same key.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        throw std::runtime_error("no random bytes for a nonce");
    auto cipher = newContext();
    int length = 0;
    auto* body = nonce + kNonceSize;
    // The update with a null output feeds in the context, which is authenticated but not stored in
    // the result. It must come before the plain text, and the tag can be read only after the final
    // call.
    if (EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, bytes(key), nonce) != 1
        || EVP_EncryptUpdate(cipher.get(), nullptr, &length, bytes(context), int(context.size())) != 1
        || EVP_EncryptUpdate(cipher.get(), body, &length, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(cipher.get(), body + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) != 1)
        throw std::runtime_error("encryption failed");
    return out;
}

std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed, const QByteArray& context)
{
    // The shortest sealed value is 28 bytes, for an empty plain text; less would make plainSize
    // negative.
    if (key.size() != kKeySize || sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const int plainSize = int(sealed.size()) - kNonceSize - kTagSize;
    const auto* nonce = bytes(sealed);
    const auto* body = nonce + kNonceSize;
    QByteArray tag = sealed.right(kTagSize);
    QByteArray plain(plainSize, Qt::Uninitialized);
    auto cipher = newContext();
    int length = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The tag is compared in the final call, so the decrypted bytes are unproven until it
    // succeeds.
    if (EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, bytes(key), nonce) != 1
        || EVP_DecryptUpdate(cipher.get(), nullptr, &length, bytes(context), int(context.size())) != 1
        || EVP_DecryptUpdate(cipher.get(), out, &length, body, plainSize) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(cipher.get(), out + length, &length) != 1)
        return std::nullopt;
    return plain;
}

} // namespace SecretBox
