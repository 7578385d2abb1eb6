/*
 * Converts account and clerk records between JSON and the model structs. UserModel's text fields
 * pass through the kFields table in both directions, so a row added there is read and written
 * alike. The two flags are handled apart: fromApi leaves them false and fromJson restores them
 * from the session file. ClerkModel is only read here and names its keys directly.
 */
#include "features/auth/models/user_model.h"

#include "sync/db_data_model.h"

using nlohmann::ordered_json;

namespace {

// One table drives reading and writing, so the key order cannot drift.
struct Field {
    const char* key;
    QString UserModel::*member;
};

// toJson writes the members in this order, since ordered_json keeps insertion order. A text member
// without a row here is neither loaded nor saved.
constexpr Field kFields[] = {
    {"table_id", &UserModel::tableId},
    {"manager_id", &UserModel::managerId},
    {"shop_name", &UserModel::shopName},
    {"user_name", &UserModel::userName},
    {"user_token", &UserModel::userToken},
    {"register_time", &UserModel::registerTime},
    {"last_loginTime", &UserModel::lastLoginTime},
    {"is_forbidden", &UserModel::isForbidden},
    {"device_token", &UserModel::deviceToken},
    {"email", &UserModel::email},
    {"phone_num", &UserModel::phoneNum},
    {"security_str", &UserModel::securityStr},
    {"clerk_id", &UserModel::clerkId},
    {"power_level", &UserModel::powerLevel},
    {"reset_device_time", &UserModel::resetDeviceTime},
    {"user_device", &UserModel::userDevice},
    {"deregister_account", &UserModel::deregisterAccount},
    {"parameter1", &UserModel::parameter1},
    {"parameter2", &UserModel::parameter2},
    {"parameter3", &UserModel::parameter3},
};

bool storedTrue(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    // The type is tested before get<bool>(), which throws on other types; a stored 1 or "true"
    // therefore counts as false.
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

UserModel UserModel::fromApi(const ordered_json& object)
{
    UserModel user;
    for (const auto& field : kFields)
        user.*field.member = jsonMemberText(object, field.key);
    return user;
}

UserModel UserModel::fromJson(const ordered_json& object)
{
    UserModel user = fromApi(object);
    if (object.is_object()) {
        user.isLogin = storedTrue(object, "isLogin");
        user.isClerk = storedTrue(object, "isClerk");
    }
    return user;
}

ordered_json UserModel::toJson() const
{
    ordered_json json = ordered_json::object();
    // toStdString() gives UTF-8, the encoding nlohmann::json expects of its strings.
    for (const auto& field : kFields)
        json[field.key] = (this->*field.member).toStdString();
    json["isLogin"] = isLogin;
    json["isClerk"] = isClerk;
    return json;
}

ClerkModel ClerkModel::fromApi(const ordered_json& object)
{
    ClerkModel clerk;
    clerk.tableId = jsonMemberText(object, "table_id");
    clerk.clerkId = jsonMemberText(object, "clerk_id");
    clerk.userName = jsonMemberText(object, "user_name");
    clerk.userToken = jsonMemberText(object, "user_token");
    clerk.powerLevel = jsonMemberText(object, "power_level");
    clerk.warehouseLevel = jsonMemberText(object, "warehouse_level");
    return clerk;
}
