#pragma once

#include <optional>
#include <string>
#include <string_view>

// Thin wrappers over OpenSSL. Byte strings are std::string; failures of the
// library itself throw std::runtime_error.
namespace crypto {

std::string randomBytes(std::size_t count);
std::string randomHex(std::size_t byteCount);
// n decimal digits, each uniformly distributed.
std::string randomDigits(int count);

std::string toHex(std::string_view bytes);

std::string sha256(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);
// Equal length and equal bytes, in time independent of the content.
bool constantTimeEquals(std::string_view a, std::string_view b);

// A bearer token: 32 random bytes as 64 lowercase hex digits.
std::string newToken();
bool looksLikeToken(std::string_view token);
// What is stored for a token: the hex SHA-256, so a copied database grants nothing.
std::string tokenDigest(std::string_view token);

// Salted PBKDF2-HMAC-SHA256 in a self-describing form
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so the iteration count
// can change without breaking stored hashes.
std::string hashSecret(std::string_view secret, int iterations);
bool verifySecret(std::string_view secret, std::string_view stored);

// AES-256-GCM: nonce (12) || ciphertext || tag (16); the associated data binds
// the sealed value to its row.
std::string seal(std::string_view key, std::string_view plain, std::string_view associated);
std::optional<std::string> open(std::string_view key, std::string_view sealed, std::string_view associated);

} // namespace crypto
