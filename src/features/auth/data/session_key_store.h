#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the key that protects the stored credentials lives.
class SessionKeyStore {
public:
    enum class Lookup { Found, Missing, Unavailable };

    virtual ~SessionKeyStore() = default;
    // A one-letter tag written beside each protected value.
    virtual QChar tag() const = 0;
    virtual Lookup read(QByteArray& key) = 0;
    virtual bool write(const QByteArray& key) = 0;
};

// A user-only (0600) key file beside the session file.
class FileSessionKeyStore final : public SessionKeyStore {
public:
    static inline const QString kFileName = QStringLiteral("auth_session.key");

    explicit FileSessionKeyStore(QString directory) : m_directory(std::move(directory)) {}
    QChar tag() const override { return QLatin1Char('f'); }
    Lookup read(QByteArray& key) override;
    bool write(const QByteArray& key) override;
    QString path() const;

private:
    QString m_directory;
};

// The platform's credential store (Secret Service, Keychain, Credential
// Manager) through QtKeychain; one entry per support directory.
class KeychainSessionKeyStore final : public SessionKeyStore {
public:
    explicit KeychainSessionKeyStore(const QString& directory, int timeoutMs = 5000);
    QChar tag() const override { return QLatin1Char('k'); }
    Lookup read(QByteArray& key) override;
    bool write(const QByteArray& key) override;

private:
    QString m_entry;
    int m_timeoutMs;
};
