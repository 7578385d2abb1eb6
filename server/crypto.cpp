/*
 * Produces random values, hashes secrets and tokens, and encrypts short strings with OpenSSL.
 * Random output comes from randomBytes, which feeds the salts, nonces, tokens and digit codes.
 * hashSecret writes a self-describing text record that verifySecret takes apart and recomputes,
 * while seal and open share one binary layout of nonce, ciphertext and tag. No state is kept
 * between calls; the constants below fix both formats, so each writer and its reader must change
 * together.
 */
#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <memory>
#include <stdexcept>
#include <vector>

namespace crypto {

namespace {

constexpr std::size_t kSaltBytes = 16;
// Also the length verifySecret demands of a decoded hash, so changing it makes previously stored
// records fail.
constexpr std::size_t kHashBytes = 32;
// 12 bytes is the default GCM nonce length in OpenSSL, which is why neither seal nor open sets a
// length on the context.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::string_view kHashScheme = "pbkdf2-sha256";

// Accepts upper and lower case. Empty input gives an empty string, not nullopt; an odd length or
// any non-hex character gives nullopt.
std::optional<std::string> fromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // from_chars stops quietly at the first bad character, so the end pointer must be checked
        // too: "4g" parses as 4 with only one character consumed.
        if (ec != std::errc() || ptr != hex.data() + i + 2)
            return std::nullopt;
        out.push_back(static_cast<char>(value));
    }
    return out;
}

std::string pbkdf2(std::string_view secret, std::string_view salt, int iterations)
{
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

// Lets unique_ptr free the context on every exit, including the throws in seal and the early
// returns in open.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const unsigned char* bytes(std::string_view value)
{
    return reinterpret_cast<const unsigned char*>(value.data());
}

} // namespace

std::string randomBytes(std::size_t count)
{
    std::string out(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

std::string randomHex(std::size_t byteCount)
{
    return toHex(randomBytes(byteCount));
}

// Returns text, so leading zeros survive. A count of zero or less gives an empty string.
std::string randomDigits(int count)
{
    std::string out;
    while (static_cast<int>(out.size()) < count) {
        // Rejection sampling keeps every digit equally likely: 250 = 25 * 10.
        const auto byte = static_cast<unsigned char>(randomBytes(1)[0]);
        // Bytes 250 to 255 are dropped and drawn again; keeping them would favour digits 0 to 5. A
        // byte of 137 yields '7'.
        if (byte < 250)
            out.push_back(static_cast<char>('0' + byte % 10));
    }
    return out;
}

std::string toHex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        // Where char is signed, a byte such as 0xA7 would be negative and c >> 4 would index
        // outside the table; unsigned, it gives 'a' then '7'.
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 0x0F]);
    }
    return out;
}

std::string sha256(std::string_view data)
{
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    SHA256(bytes(data), data.size(), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view data)
{
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes(data), data.size(),
              reinterpret_cast<unsigned char*>(out.data()), &length))
        throw std::runtime_error("HMAC failed");
    // The buffer starts at the largest digest size OpenSSL supports, so it is cut to the 32 bytes
    // HMAC-SHA256 reports.
    out.resize(length);
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // The size test must come first because CRYPTO_memcmp reads a.size() bytes from both inputs.
    // The comparison time then does not depend on where the contents differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string newToken()
{
    return randomHex(32);
}

// Checks form only: 64 lowercase hex characters, which is what newToken makes from 32 bytes.
// Uppercase is refused.
bool looksLikeToken(std::string_view token)
{
    if (token.size() != 64)
        return false;
    for (const char ch : token) {
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')))
            return false;
    }
    return true;
}

// Hashes the token's hex text as given, not the bytes it encodes, so the same token in another
// letter case has another digest.
std::string tokenDigest(std::string_view token)
{
    return toHex(sha256(token));
}

// A fresh salt gives equal secrets different records. The iteration count is stored alongside, so
// callers can raise it later and older records still verify.
std::string hashSecret(std::string_view secret, int iterations)
{
    const std::string salt = randomBytes(kSaltBytes);
    return std::string(kHashScheme) + "$" + std::to_string(iterations) + "$" + toHex(salt) + "$"
        + toHex(pbkdf2(secret, salt, iterations));
}

bool verifySecret(std::string_view secret, std::string_view stored)
{
    // scheme $ iterations $ salt $ hash
    std::string_view parts[4];
    std::string_view rest = stored;
    // The first three fields must end in '$' and the fourth must not contain one, so a record with
    // three or five fields is refused.
    for (int i = 0; i < 4; ++i) {
        const auto dollar = rest.find('$');
        if (i < 3) {
            if (dollar == std::string_view::npos)
                return false;
            parts[i] = rest.substr(0, dollar);
            rest.remove_prefix(dollar + 1);
        } else {
            if (dollar != std::string_view::npos)
                return false;
            parts[i] = rest;
        }
    }
    if (parts[0] != kHashScheme)
        return false;
    int iterations = 0;
    const auto [ptr, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    if (ec != std::errc() || ptr != parts[1].data() + parts[1].size() || iterations < 1)
        return false;
    const auto salt = fromHex(parts[2]);
    const auto expected = fromHex(parts[3]);
    if (!salt || !expected || expected->size() != kHashBytes)
        return false;
    // Recomputes with the salt and iteration count from the record, not with current settings.
    return constantTimeEquals(pbkdf2(secret, *salt, iterations), *expected);
}

// Returns nonce, ciphertext and tag joined together: 5 bytes of plain text become 12 + 5 + 16 =
// 33. The associated data is authenticated but not included, so the caller must supply the same
// value to open.
std::string seal(std::string_view key, std::string_view plain, std::string_view associated)
{
    if (key.size() != 32)
        throw std::runtime_error("AES-256-GCM needs a 32-byte key");
    const std::string nonce = randomBytes(kNonceBytes);
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        throw std::runtime_error("EVP_CIPHER_CTX_new failed");
    std::string out = nonce;
    out.resize(kNonceBytes + plain.size() + kTagBytes);
    auto* cipherText = reinterpret_cast<unsigned char*>(out.data()) + kNonceBytes;
    int length = 0;
    int total = 0;
    // The null output pointer marks the associated data, which GCM needs before any plain text.
    // The last call overwrites length, so total counts ciphertext only.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(associated), static_cast<int>(associated.size())) != 1
        || EVP_EncryptUpdate(context.get(), cipherText, &length, bytes(plain), static_cast<int>(plain.size())) != 1)
        throw std::runtime_error("AES-GCM encryption failed");
    total = length;
    if (EVP_EncryptFinal_ex(context.get(), cipherText + total, &length) != 1)
        throw std::runtime_error("AES-GCM encryption failed");
    total += length;
    // The tag exists only after EVP_EncryptFinal_ex, and is written straight behind the
    // ciphertext.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), cipherText + total) != 1)
        throw std::runtime_error("AES-GCM tag failed");
    out.resize(kNonceBytes + static_cast<std::size_t>(total) + kTagBytes);
    return out;
}

// Reverses seal. A wrong key, altered data or different associated data all give nullopt, with no
// hint of which it was.
std::optional<std::string> open(std::string_view key, std::string_view sealed, std::string_view associated)
{
    // 28 bytes is the smallest valid input, an empty plain text; this check also keeps the
    // subtraction below from wrapping around.
    if (key.size() != 32 || sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const auto nonce = sealed.substr(0, kNonceBytes);
    const auto cipherText = sealed.substr(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    std::string tag(sealed.substr(sealed.size() - kTagBytes));
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    std::string out(cipherText.size() + 16, '\0');
    auto* plain = reinterpret_cast<unsigned char*>(out.data());
    int length = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(associated), static_cast<int>(associated.size())) != 1
        || EVP_DecryptUpdate(context.get(), plain, &length, bytes(cipherText), static_cast<int>(cipherText.size())) != 1)
        return std::nullopt;
    int total = length;
    // The expected tag must be set before EVP_DecryptFinal_ex, which does the comparison. Until
    // that succeeds, the bytes in out are unauthenticated and must not be returned.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), plain + total, &length) != 1)
        return std::nullopt;
    total += length;
    out.resize(static_cast<std::size_t>(total));
    return out;
}

} // namespace crypto
