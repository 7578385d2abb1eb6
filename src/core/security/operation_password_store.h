#pragma once

#include "storage/json_file_store.h"

#include <QObject>
#include <QString>

#include <optional>

// The device's operation password, which guards a few destructive actions.
// Kept in "security.json" as a random salt and a PBKDF2 hash; a clear-text
// "opPassword" written by an earlier version still counts until the next set.
// The file is read once; afterwards the cache answers.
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
    Q_INVOKABLE void setPassword(const QString& password);

    bool loaded() const { return m_loaded; }

signals:
    void changed();

private:
    struct Stored {
        QByteArray salt;
        QByteArray hash;
        int iterations = 0;
        QString legacy;  // clear text from an earlier version
    };
    void load();
    static QByteArray derive(const QString& password, const QByteArray& salt, int iterations);

    JsonFileStore m_store;
    int m_iterations;
    bool m_loaded = false;
    std::optional<Stored> m_password;
};
