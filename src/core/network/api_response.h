#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

// The server's answer envelope: an error code, a message and the data, plus
// the whole object for actions that put extra keys next to "data".
struct ApiResponse {
    QString errorCode;
    QString errorMsg;
    nlohmann::ordered_json data;                            // null when absent
    nlohmann::ordered_json raw = nlohmann::ordered_json::object();

    static inline const QString kSuccess = QStringLiteral("0");
    static inline const QString kTokenExpired = QStringLiteral("-2");
    static inline const QString kClientFailure = QStringLiteral("-99");

    // Reads an envelope from the server's JSON object.
    static ApiResponse fromObject(const nlohmann::ordered_json& object);
    // A failure produced by the client itself (code "-99").
    static ApiResponse networkError(const QString& message);

    bool isSuccess() const { return errorCode == kSuccess; }
    bool isTokenExpired() const;
    // The first object of a non-empty list, or the data itself when it is an object.
    std::optional<nlohmann::ordered_json> firstData() const;
    // Each element of a list data as trimmed text, empty ones dropped.
    QStringList stringList() const;
    // A top-level member next to "data" ("user_token"), as text.
    QString rawText(const char* key) const;
};
