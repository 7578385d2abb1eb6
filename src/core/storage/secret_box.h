#pragma once

#include <QByteArray>

#include <optional>

// Authenticated encryption of small secrets (AES-256-GCM). A sealed value is
// nonce ‖ ciphertext ‖ tag; `context` binds it to its purpose, so a value
// moved to another field no longer opens.
namespace SecretBox {

constexpr int kKeySize = 32;

QByteArray randomKey();
QByteArray seal(const QByteArray& key, const QByteArray& plain, const QByteArray& context);
std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed, const QByteArray& context);

} // namespace SecretBox
