/*
 * Turns server JSON into version records whose fields are text, and records back into JSON for
 * saving. Reading goes through jsonMemberText, which finds a member, and jsonValueText, which
 * renders it, so a token sent as 7 and one sent as "7" give equal records. Wrong shapes do not
 * throw in the lookup: an absent member, a null and a non-object end as empty text.
 */
#include "sync/db_data_model.h"

#include "database/bgfmdb_codec.h"

using nlohmann::ordered_json;

QString jsonValueText(const ordered_json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // Our writer, not dump(): an integral double reads "7.0", as in stored records.
    return QString::fromStdString(BgfmdbCodec::encodeCompact(value));
}

QString jsonMemberText(const ordered_json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found == object.end() ? QString() : jsonValueText(*found);
}

DbDataModel DbDataModel::fromJson(const ordered_json& json)
{
    DbDataModel model;
    model.table_id = jsonMemberText(json, "table_id");
    model.manager_id = jsonMemberText(json, "manager_id");
    model.version_token = jsonMemberText(json, "version_token");
    model.download_path = jsonMemberText(json, "download_path");
    model.upload_time = jsonMemberText(json, "upload_time");
    return model;
}

ordered_json DbDataModel::toJson() const
{
    // ordered_json keeps insertion order, so the order of these assignments is the key order in
    // the saved file.
    ordered_json json = ordered_json::object();
    json["table_id"] = table_id.toStdString();
    json["manager_id"] = manager_id.toStdString();
    json["version_token"] = version_token.toStdString();
    json["download_path"] = download_path.toStdString();
    json["upload_time"] = upload_time.toStdString();
    return json;
}

DbDataModel DbDataModel::copyWith(const QString& versionToken) const
{
    DbDataModel copy = *this;
    copy.version_token = versionToken;
    return copy;
}
