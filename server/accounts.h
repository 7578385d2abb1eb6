#pragma once

#include "storage.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Json = nlohmann::ordered_json;

// Who a current token belongs to.
struct Caller {
    bool isClerk = false;
    std::int64_t managerId = 0;
    std::int64_t clerkId = 0;  // the clerk's table id; 0 for a manager
};

// An account object as the client reads it, and the token it now holds.
struct SignedIn {
    Json user;
    std::string token;
};

struct Registration {
    std::string userName;
    std::string password;
    std::string email;
    std::string security;
    std::string deviceId;
    std::string clientAddress;
};

// How much slow work and mail one client or account may cause.
struct AccountLimits {
    int hashActionsPerMinute = 30;
    int registrationsPerAddressPerDay = 20;
    int mailCodesPerDay = 10;
};

// Managers, clerks, tokens, password resets. Every failure the user should see
// is thrown as ApiError with its message.
class AccountService {
public:
    static constexpr int kAttemptWindowSeconds = 15 * 60;
    static constexpr int kMaxAttemptsPerAccount = 5;
    static constexpr int kMaxAttemptsPerAddress = 20;
    static constexpr int kMailCodeLifetimeSeconds = 10 * 60;
    static constexpr int kMailCodeIntervalSeconds = 60;
    static constexpr int kMaxMailCodeAttempts = 5;
    // Wrong codes count against the account for this long, whichever code they were for.
    static constexpr int kMailCodeFailureWindowSeconds = 60 * 60;
    static constexpr int kMaxClerksPerShop = 100;

    AccountService(Storage& storage, int kdfIterations, AccountLimits limits = {});

    SignedIn login(const std::string& userName, const std::string& password, const std::string& clientAddress);
    SignedIn registerManager(const Registration& input);
    // nullopt for an unknown or replaced token.
    // A disabled account's token is refused unless `allowDisabled`: its own
    // record still answers, so its device can show why it is blocked.
    std::optional<Caller> callerForToken(std::string_view token, bool allowDisabled = false);
    Json userInfo(const Caller& caller, const std::string& token);
    std::vector<std::string> namesForDevice(const std::string& deviceId);

    void sendMailCode(const std::string& userName, const std::string& email);
    void resetByEmail(const std::string& userName, const std::string& email, const std::string& code,
                      const std::string& password, const std::string& clientAddress);
    void resetBySecurity(const std::string& userName, const std::string& security, const std::string& password,
                         const std::string& clientAddress);

    void updateShopName(std::int64_t managerId, const std::string& shopName);
    Json clerkList(std::int64_t managerId);
    Json createClerk(std::int64_t managerId, const std::string& name);
    void updateClerkPowerLevel(std::int64_t managerId, std::int64_t clerkId, const std::string& level);
    void updateClerkWarehouses(std::int64_t managerId, std::int64_t clerkId, const std::string& warehouses);
    SignedIn resetClerkToken(std::int64_t managerId, std::int64_t clerkId);

    static bool isValidPowerLevel(std::string_view level);
    static bool isValidWarehouseLevel(std::string_view level);

private:
    struct AttemptTicket {
        std::string accountKind;
        std::string account;
        std::int64_t addressRow = 0;
    };
    AttemptTicket beginAttempt(SQLite::Database& db, const std::string& kind, const std::string& account,
                               const std::string& address);
    void forgiveAttempt(SQLite::Database& db, const AttemptTicket& ticket);
    // Counts one slow hash against the address and, when given, the account; refuses past the limit.
    void chargeHash(SQLite::Database& db, const std::string& address, const std::string& account, int hashes = 1);
    int countSince(SQLite::Database& db, const std::string& kind, const std::string& subject, std::int64_t since);
    void record(SQLite::Database& db, const std::string& kind, const std::string& subject, int times = 1);

    std::string sealClerkToken(std::int64_t clerkId, const std::string& token) const;
    Json clerkObject(SQLite::Database& db, std::int64_t clerkId);
    void requireClerkOfShop(SQLite::Database& db, std::int64_t managerId, std::int64_t clerkId);
    std::string mailCodeHash(std::int64_t managerId, std::string_view code) const;

    Storage& m_storage;
    int m_kdfIterations;
    AccountLimits m_limits;
    // Verified against when the account does not exist, so both cases cost the same.
    std::string m_decoyHash;
};
