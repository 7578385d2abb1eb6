#pragma once

#include "storage/json_file_store.h"

#include <QObject>
#include <QString>

#include <optional>

// The device's operation password, which guards a few destructive actions.
// Kept in "security.json" as a random salt and a PBKDF2 hash; a clear-text
// "opPassword" written by an earlier version is replaced by the hashed form the
// first time the file is read. The file is read once; afterwards the cache answers.
class OperationPasswordStore : public QObject {
    Q_OBJECT

public:
    static inline const QString kFileName = QStringLiteral("security.json");
    static constexpr int kDefaultIterations = 120000;

    explicit OperationPasswordStore(const QString& supportDirectory, int iterations = kDefaultIterations,
                                    QObject* parent = nullptr);

    // Empty (no password) or 4 to 8 decimal digits.
    Q_INVOKABLE static bool isValidPassword(const QString& text);

    Q_INVOKABLE bool hasPassword();
    Q_INVOKABLE bool verify(const QString& input);
    // Trims; an empty result clears the password. Callers check the rule first.
    // For first setting and tests: the screens change it through changePassword.
    void setPassword(const QString& password);
    // Whoever stands at the till must know the current password to change or
    // clear it: false, and nothing changes, when one is set and `current` is wrong.
    Q_INVOKABLE bool changePassword(const QString& current, const QString& next);

    bool loaded() const { return m_loaded; }

signals:
    void changed();

private:
    struct Stored {
        QByteArray salt;
        QByteArray hash;
        int iterations = 0;
    };
    void load();
    // The hashed form of a password, and the file members that hold it.
    Stored hashed(const QString& trimmed) const;
    static void writeMembers(nlohmann::ordered_json& json, const std::optional<Stored>& stored);
    static QByteArray derive(const QString& password, const QByteArray& salt, int iterations);

    JsonFileStore m_store;
    int m_iterations;
    bool m_loaded = false;
    std::optional<Stored> m_password;
};
