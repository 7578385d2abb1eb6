#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The server's description of an uploaded main database or icon archive, and
// the local record of the last version seen. Every field is text, whatever
// type the server used.
struct DbDataModel {
    QString table_id;
    QString manager_id;
    QString version_token;
    QString download_path;
    QString upload_time;

    // A missing or null key gives ""; a non-object gives all fields empty.
    static DbDataModel fromJson(const nlohmann::ordered_json& json);
    // The five keys, always in this order.
    nlohmann::ordered_json toJson() const;
    DbDataModel copyWith(const QString& versionToken) const;

    bool operator==(const DbDataModel&) const = default;
};

// The text form of a JSON value: "" for null, a string as it is, anything
// else as its compact JSON text (7 → "7", true → "true").
QString jsonValueText(const nlohmann::ordered_json& value);

// The text of member `key` of `object`: "" when missing or null, a string as
// it is, anything else as its compact JSON text (7 → "7", true → "true").
QString jsonMemberText(const nlohmann::ordered_json& object, const char* key);
