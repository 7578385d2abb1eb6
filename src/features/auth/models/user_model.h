#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The account record as the server describes it; every field is text.
struct UserModel {
    QString tableId;
    QString managerId;
    QString shopName;
    QString userName;
    QString userToken;
    QString registerTime;
    QString lastLoginTime;
    QString isForbidden;
    QString deviceToken;
    QString email;
    QString phoneNum;
    QString securityStr;
    QString clerkId;
    QString powerLevel;
    QString resetDeviceTime;
    QString userDevice;
    QString deregisterAccount;
    QString parameter1;
    QString parameter2;
    QString parameter3;
    bool isLogin = false;
    bool isClerk = false;

    // From a server object: each value's text form, missing or null giving "".
    static UserModel fromApi(const nlohmann::ordered_json& object);
    // From the session file: the same, with the two flags true only when stored as true.
    static UserModel fromJson(const nlohmann::ordered_json& object);
    // Every key in the record's order, the two flags last.
    nlohmann::ordered_json toJson() const;

    bool forbidden() const { return isForbidden == QLatin1String("1"); }

    bool operator==(const UserModel&) const = default;
};

// One clerk of the shop, from the clerk list.
struct ClerkModel {
    QString tableId;
    QString clerkId;
    QString userName;
    QString userToken;
    QString powerLevel;
    QString warehouseLevel;

    static ClerkModel fromApi(const nlohmann::ordered_json& object);

    bool operator==(const ClerkModel&) const = default;
};
