/*
 * Keeps shop managers and their clerks in SQLite: sign-up, sign-in, token lookup, password resets
 * and clerk administration. Public calls trim and check their input, then work on the database
 * inside m_storage.locked, and step out of it while a slow hash runs, so sign-in, sign-up and
 * resets are split into two or more locked sections. The attempts table is the shared memory of
 * the limits: rows are counted and written before the costly or guessable step, and some are
 * removed after success. Tokens are looked up by digest; clerk tokens also have a sealed copy that
 * the manager can read back.
 */
#include "accounts.h"

#include "api_error.h"
#include "crypto.h"
#include "files.h"
#include "text.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <array>

namespace {

constexpr std::size_t kMinUserNameLength = 6;
constexpr std::size_t kMaxUserNameLength = 64;
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordLength = 128;
// Compared with size(), so this limit is in bytes, as is the device id limit; the other length
// limits go through text::length.
constexpr std::size_t kMaxEmailLength = 254;
constexpr std::size_t kMaxSecurityLength = 128;
constexpr std::size_t kMaxShopNameLength = 64;
constexpr std::size_t kMaxClerkNameLength = 32;
// A longer id is stored as an empty string at registration and finds no names in namesForDevice,
// so the two places must share this limit.
constexpr std::size_t kMaxDeviceIdLength = 128;

// One text for an unknown account and for a wrong password, so the reply does not tell which
// accounts exist.
const std::string kWrongCredentials = "账号或密码错误";
const std::string kTooManyAttempts = "尝试次数过多，请15分钟后再试";
const std::string kAccountDisabled = "账号已被停用";
// Covers a code that was never sent, has expired, was already used or is simply wrong, and also
// too many misses; the caller cannot tell these cases apart.
const std::string kCodeRejected = "验证码错误或已过期";
const std::string kEmailMismatch = "账号与邮箱不匹配";
const std::string kBusy = "操作过于频繁，请稍后再试";
// Attempt rows older than the longest window (the daily caps) say nothing any more.
constexpr std::int64_t kAttemptKeepSeconds = 24 * 60 * 60;
// One minute, to match hashActionsPerMinute; changing it alone would change what that limit means.
constexpr std::int64_t kHashWindowSeconds = 60;

// Sign-in failures count per account and address together: a stranger's guesses
// never lock the owner out of their own address.
std::string accountAtAddress(const std::string& account, const std::string& address)
{
    // The newline keeps the two parts apart: without it, account "ab" at address "c" and account
    // "a" at address "bc" would share the subject "abc" and each other's failures.
    return account + '\n' + address;
}

constexpr std::array<std::string_view, 9> kPowerLevels = {
    "I级", "II级", "III级", "IV级", "V级", "VI级", "VII级", "VIII级", "\u2168级"};

// Ids and times leave in the JSON objects as strings, and ids also serve as text subjects in the
// attempts table.
std::string str(std::int64_t value)
{
    return std::to_string(value);
}

// A shape check only: exactly one @ with something on both sides. "a@b" passes, while "@b", "a@"
// and "a@b@c" fail; whether the mailbox exists is not tested.
bool isValidEmail(std::string_view email)
{
    const auto at = email.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < email.size()
        && email.find('@', at + 1) == std::string_view::npos && !text::containsSpaceOrControl(email);
}

// Callers pass the password untrimmed, here and to the hash, so spaces at either end are part of
// it. Trimming in one place but not in login would lock such users out.
void requirePassword(const std::string& password)
{
    const auto length = text::length(password);
    if (length < kMinPasswordLength)
        throw ApiError(ErrorCode::BadInput, "密码至少6位");
    if (length > kMaxPasswordLength)
        throw ApiError(ErrorCode::BadInput, "密码不能超过128位");
}

// A copy of the columns needed after the lock is released, so that a slow hash can be checked
// against it without touching the database.
struct ManagerRow {
    std::int64_t id = 0;
    std::string email;
    std::string passwordHash;
    std::string securityHash;
    bool forbidden = false;
};

// Returns an empty optional for an unknown name instead of throwing, because each caller answers
// that case in its own way. The callers trim the name first; this lookup does not.
std::optional<ManagerRow> findManager(SQLite::Database& db, const std::string& userName)
{
    SQLite::Statement query(db, "SELECT id, email, password_hash, security_hash, is_forbidden "
                                "FROM managers WHERE user_name = ?");
    query.bind(1, userName);
    if (!query.executeStep())
        return std::nullopt;
    return ManagerRow {query.getColumn(0).getInt64(), query.getColumn(1).getString(), query.getColumn(2).getString(),
                       query.getColumn(3).getString(), query.getColumn(4).getInt() != 0};
}

// Builds the reply from the row as it stands now, so it must run after any update that should show
// in it. The plain token has to be passed in, since the table holds only its digest. A row that
// has vanished is reported as an expired token.
Json managerObject(SQLite::Database& db, std::int64_t id, const std::string& token)
{
    SQLite::Statement query(db, "SELECT shop_name, user_name, register_time, last_login_time, is_forbidden, email "
                                "FROM managers WHERE id = ?");
    query.bind(1, id);
    if (!query.executeStep())
        throw ApiError::tokenExpired();
    const std::string userName = query.getColumn(1).getString();
    Json user = Json::object();
    user["table_id"] = str(id);
    user["manager_id"] = str(id);
    user["shop_name"] = query.getColumn(0).getString();
    user["user_name"] = userName;
    user["user_token"] = token;
    user["register_time"] = str(query.getColumn(2).getInt64());
    user["last_loginTime"] = str(query.getColumn(3).getInt64());
    user["is_forbidden"] = query.getColumn(4).getInt() != 0 ? "1" : "0";
    user["device_token"] = "";
    user["email"] = query.getColumn(5).getString();
    // No phone number is stored; a name made of digits alone is taken as one. "123456" gives
    // "123456" here, "shop01" gives an empty string.
    user["phone_num"] = text::isAllDigits(userName) ? userName : "";
    // Left empty on purpose of the reply format: the security answer exists only as a hash and is
    // not sent out.
    user["security_str"] = "";
    user["clerk_id"] = "";
    user["power_level"] = "";
    user["warehouse_level"] = "";
    user["reset_device_time"] = "0";
    user["user_device"] = "";
    user["deregister_account"] = "0";
    user["parameter1"] = "";
    user["parameter2"] = "";
    user["parameter3"] = "";
    return user;
}

// Produces the same set of keys as managerObject, so a client can read either kind of user alike;
// a key added to one belongs in the other. The shop name and the forbidden flag come from the
// manager's row through the join, so disabling a manager shows on each of the shop's clerks.
Json clerkUserObject(SQLite::Database& db, std::int64_t clerkId, const std::string& token)
{
    SQLite::Statement query(db, "SELECT c.manager_id, m.shop_name, c.user_name, c.create_time, c.last_login_time, "
                                "m.is_forbidden, c.power_level, c.warehouse_level "
                                "FROM clerks c JOIN managers m ON m.id = c.manager_id WHERE c.id = ?");
    query.bind(1, clerkId);
    if (!query.executeStep())
        throw ApiError::tokenExpired();
    Json user = Json::object();
    user["table_id"] = str(clerkId);
    user["manager_id"] = str(query.getColumn(0).getInt64());
    user["shop_name"] = query.getColumn(1).getString();
    user["user_name"] = query.getColumn(2).getString();
    user["user_token"] = token;
    user["register_time"] = str(query.getColumn(3).getInt64());
    user["last_loginTime"] = str(query.getColumn(4).getInt64());
    user["is_forbidden"] = query.getColumn(5).getInt() != 0 ? "1" : "0";
    user["device_token"] = "";
    user["email"] = "";
    user["phone_num"] = "";
    user["security_str"] = "";
    user["clerk_id"] = str(clerkId);
    user["power_level"] = query.getColumn(6).getString();
    user["warehouse_level"] = query.getColumn(7).getString();
    user["reset_device_time"] = "0";
    user["user_device"] = "";
    user["deregister_account"] = "0";
    user["parameter1"] = "";
    user["parameter2"] = "";
    user["parameter3"] = "";
    return user;
}

// Replaces the manager's token: the one held by any other device stops working.
std::string issueManagerToken(SQLite::Database& db, std::int64_t managerId)
{
    const std::string token = crypto::newToken();
    // Only the digest is stored, so the returned string is the one chance to hand the token to the
    // client. Callers run this inside their transaction, and a rollback leaves the former token
    // working.
    SQLite::Statement update(db, "UPDATE managers SET token_hash = ?, token_time = ? WHERE id = ?");
    update.bind(1, crypto::tokenDigest(token));
    update.bind(2, Storage::now());
    update.bind(3, managerId);
    update.exec();
    return token;
}

} // namespace

// Prepares one hash of a random secret with the same iteration count as real ones. login and
// resetBySecurity check against it when the account is unknown; a different count would make the
// reply time differ. Building the service therefore costs one slow hash.
AccountService::AccountService(Storage& storage, int kdfIterations, AccountLimits limits)
    : m_storage(storage)
    , m_kdfIterations(kdfIterations)
    , m_limits(limits)
    , m_decoyHash(crypto::hashSecret(crypto::randomHex(16), kdfIterations))
{
}

// The bound is exclusive: a row exactly as old as the window no longer counts. beginAttempt prunes
// with the matching "<=", so for a full day's window it removes just the rows that this query
// would skip anyway.
int AccountService::countSince(SQLite::Database& db, const std::string& kind, const std::string& subject,
                               std::int64_t since)
{
    SQLite::Statement query(db, "SELECT COUNT(*) FROM attempts WHERE kind = ? AND subject = ? AND at_time > ?");
    query.bind(1, kind);
    query.bind(2, subject);
    query.bind(3, since);
    // COUNT(*) without grouping yields one row even when nothing matches, so the result of the
    // step needs no check.
    query.executeStep();
    return query.getColumn(0).getInt();
}

// Writes one row per unit, since countSince counts rows and has no weight column: two hashes
// become two rows. There is no transaction here, so outside one each row is kept even if the
// caller throws right afterwards.
void AccountService::record(SQLite::Database& db, const std::string& kind, const std::string& subject, int times)
{
    SQLite::Statement insert(db, "INSERT INTO attempts (kind, subject, at_time) VALUES (?, ?, ?)");
    for (int i = 0; i < times; ++i) {
        insert.bind(1, kind);
        insert.bind(2, subject);
        insert.bind(3, Storage::now());
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so a
        // second pass would fail without this.
        insert.reset();
    }
}

// Charges the coming slow hashes to the address and, if one is given, to the account. Both limits
// are checked before anything is written, so a refused call uses up nothing. The new hashes are
// included in the sum: with a limit of 10 and 9 rows on record, one more hash passes (9 + 1 = 10)
// but two are refused (9 + 2 = 11).
void AccountService::chargeHash(SQLite::Database& db, const std::string& address, const std::string& account, int hashes)
{
    const auto since = Storage::now() - kHashWindowSeconds;
    if (countSince(db, "hash:address", address, since) + hashes > m_limits.hashActionsPerMinute)
        throw ApiError(ErrorCode::RateLimited, kBusy);
    if (!account.empty() && countSince(db, "hash:account", account, since) + hashes > m_limits.hashActionsPerMinute)
        throw ApiError(ErrorCode::RateLimited, kBusy);
    record(db, "hash:address", address, hashes);
    if (!account.empty())
        record(db, "hash:account", account, hashes);
}

// Opens a password or security-answer attempt and must run in the same locked section from count
// to record. The returned ticket names the rows to take back through forgiveAttempt; a caller that
// throws instead simply leaves them as a failure. The hash charge is separate and is not given
// back by the ticket.
AccountService::AttemptTicket AccountService::beginAttempt(SQLite::Database& db, const std::string& kind,
                                                           const std::string& account, const std::string& address)
{
    const auto now = Storage::now();
    const auto since = now - kAttemptWindowSeconds;
    // Cleaning happens here rather than on a timer, so the table shrinks whenever someone tries to
    // sign in or answers the security question.
    SQLite::Statement prune(db, "DELETE FROM attempts WHERE at_time <= ?");
    prune.bind(1, now - kAttemptKeepSeconds);
    prune.exec();

    // The row id starts at 0 and is filled in once the address row exists.
    AttemptTicket ticket {kind + ":account", accountAtAddress(account, address), 0};
    const std::string addressKind = kind + ":address";
    if (countSince(db, ticket.accountKind, ticket.account, since) >= kMaxAttemptsPerAccount
        || countSince(db, addressKind, address, since) >= kMaxAttemptsPerAddress)
        throw ApiError(ErrorCode::RateLimited, kTooManyAttempts);
    // Only attempts that get this far run the slow hash.
    chargeHash(db, address, account);

    // Counted before the check runs, so parallel guesses cannot slip past the limit;
    // a success takes its own entries back.
    record(db, ticket.accountKind, ticket.account);
    record(db, addressKind, address);
    // Must directly follow the address record: any insert in between would make the ticket point
    // at another row.
    ticket.addressRow = db.getLastInsertRowid();
    return ticket;
}

// Clears all failures of this account at this address but just one row of the address as a whole.
// Misses against other accounts from the same address stay counted, so signing in to one's own
// account does not wipe them out.
void AccountService::forgiveAttempt(SQLite::Database& db, const AttemptTicket& ticket)
{
    SQLite::Statement clearAccount(db, "DELETE FROM attempts WHERE kind = ? AND subject = ?");
    clearAccount.bind(1, ticket.accountKind);
    clearAccount.bind(2, ticket.account);
    clearAccount.exec();
    SQLite::Statement clearAddress(db, "DELETE FROM attempts WHERE rowid = ?");
    clearAddress.bind(1, ticket.addressRow);
    clearAddress.exec();
}

// Runs in three steps: count the attempt and copy the manager's row under the lock, check the
// password without it, then take the lock again to issue the token. A wrong password leaves
// through the exception with its attempt rows in place.
SignedIn AccountService::login(const std::string& rawUserName, const std::string& password,
                               const std::string& clientAddress)
{
    const std::string userName = text::trim(rawUserName);
    if (userName.empty() || password.empty())
        throw ApiError(ErrorCode::BadInput, "请输入账号和密码");

    AttemptTicket ticket;
    const auto manager = m_storage.locked([&](SQLite::Database& db) {
        ticket = beginAttempt(db, "login", userName, clientAddress);
        return findManager(db, userName);
    });

    // The slow hash runs without the lock; an unknown account costs the same time.
    const bool passwordOk = crypto::verifySecret(password, manager ? manager->passwordHash : m_decoyHash) && manager;
    if (!passwordOk)
        throw ApiError(ErrorCode::Mismatch, kWrongCredentials);

    return m_storage.locked([&](SQLite::Database& db) {
        // Done before the forbidden check and outside the transaction: the password was right, so
        // a disabled account does not gather failures even though the call ends in an exception.
        forgiveAttempt(db, ticket);
        if (manager->forbidden)
            throw ApiError(ErrorCode::Refused, kAccountDisabled);
        // Token, login time and reply belong together. If building the reply throws, the rollback
        // keeps the old token valid, so the user is not signed out without having received a new
        // one.
        SQLite::Transaction transaction(db);
        const std::string token = issueManagerToken(db, manager->id);
        SQLite::Statement touch(db, "UPDATE managers SET last_login_time = ? WHERE id = ?");
        touch.bind(1, Storage::now());
        touch.bind(2, manager->id);
        touch.exec();
        Json user = managerObject(db, manager->id, token);
        transaction.commit();
        return SignedIn {std::move(user), token};
    });
}

// Creates the account and signs it in at once. The first locked section checks the name and the
// limits, the hashes run unlocked, and the second section inserts. The name can be taken in
// between, so the early check only saves work and the unique constraint decides.
SignedIn AccountService::registerManager(const Registration& input)
{
    const std::string userName = text::trim(input.userName);
    const std::string email = text::trim(input.email);
    const std::string security = text::trim(input.security);
    if (text::length(userName) < kMinUserNameLength)
        throw ApiError(ErrorCode::BadInput, "账号至少6位");
    if (text::length(userName) > kMaxUserNameLength)
        throw ApiError(ErrorCode::BadInput, "账号不能超过64位");
    // Names go into log-like files (the mail outbox) and must read as one word.
    if (text::containsSpaceOrControl(userName))
        throw ApiError(ErrorCode::BadInput, "账号不能包含空格");
    requirePassword(input.password);
    if (email.size() > kMaxEmailLength || !isValidEmail(email))
        throw ApiError(ErrorCode::BadInput, "邮箱格式不正确");
    if (security.empty())
        throw ApiError(ErrorCode::BadInput, "请输入密保答案");
    if (text::length(security) > kMaxSecurityLength)
        throw ApiError(ErrorCode::BadInput, "密保答案不能超过128个字符");

    m_storage.locked([&](SQLite::Database& db) {
        if (findManager(db, userName))
            throw ApiError(ErrorCode::Refused, "该账号已注册");
        const auto address = input.clientAddress;
        // Counts earlier registrations, not this one, so a limit of 3 lets the third through (2 <
        // 3) and stops the fourth (3 >= 3).
        if (countSince(db, "register:address", address, Storage::now() - kAttemptKeepSeconds)
            >= m_limits.registrationsPerAddressPerDay)
            throw ApiError(ErrorCode::RateLimited, "今日注册次数已达上限，请明天再试");
        // Two slow hashes follow: the password and the security answer.
        chargeHash(db, address, {}, 2);
        // Written after the hash charge, so a call refused for haste does not use up one of the
        // day's registrations. It is written before the insert, so losing the race for a name
        // still counts.
        record(db, "register:address", address);
    });

    const std::string passwordHash = crypto::hashSecret(input.password, m_kdfIterations);
    const std::string securityHash = crypto::hashSecret(security, m_kdfIterations);
    // An overlong id is dropped rather than refused: the account is still created, but
    // namesForDevice will not list it.
    const std::string device = input.deviceId.size() <= kMaxDeviceIdLength ? input.deviceId : std::string();

    return m_storage.locked([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO managers (user_name, email, password_hash, security_hash, "
                                     "register_time, last_login_time, register_device) VALUES (?, ?, ?, ?, ?, ?, ?)");
        const auto now = Storage::now();
        insert.bind(1, userName);
        insert.bind(2, email);
        insert.bind(3, passwordHash);
        insert.bind(4, securityHash);
        insert.bind(5, now);
        insert.bind(6, now);
        insert.bind(7, device);
        // Only a unique violation means that the name is taken. The transaction rolls back by
        // itself when an exception leaves this block.
        try {
            insert.exec();
        } catch (const SQLite::Exception& error) {
            // Another registration of the same name won the race.
            if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE)
                throw ApiError(ErrorCode::Refused, "该账号已注册");
            throw;
        }
        const auto id = db.getLastInsertRowid();
        const std::string token = issueManagerToken(db, id);
        Json user = managerObject(db, id, token);
        transaction.commit();
        return SignedIn {std::move(user), token};
    });
}

// Turns a token into the identity that other calls rely on. Managers are searched first, then
// clerks; an unknown token gives an empty result, while a disabled account throws unless
// allowDisabled is set.
std::optional<Caller> AccountService::callerForToken(std::string_view token, bool allowDisabled)
{
    // Turns away strings of the wrong shape before the digest and the lock are spent on them.
    if (!crypto::looksLikeToken(token))
        return std::nullopt;
    const std::string digest = crypto::tokenDigest(token);
    return m_storage.locked([&](SQLite::Database& db) -> std::optional<Caller> {
        SQLite::Statement manager(db, "SELECT id, is_forbidden FROM managers WHERE token_hash = ?");
        manager.bind(1, digest);
        if (manager.executeStep()) {
            if (manager.getColumn(1).getInt() != 0 && !allowDisabled)
                throw ApiError(ErrorCode::Refused, kAccountDisabled);
            return Caller {false, manager.getColumn(0).getInt64(), 0};
        }
        // A clerk has no flag of its own here; the manager's decides, so disabling a manager stops
        // the whole shop.
        SQLite::Statement clerk(db, "SELECT c.id, c.manager_id, m.is_forbidden FROM clerks c "
                                    "JOIN managers m ON m.id = c.manager_id WHERE c.token_hash = ?");
        clerk.bind(1, digest);
        if (clerk.executeStep()) {
            if (clerk.getColumn(2).getInt() != 0 && !allowDisabled)
                throw ApiError(ErrorCode::Refused, kAccountDisabled);
            // managerId is the shop's owner for a clerk too, so code that works on shop data can
            // use it for both kinds of caller.
            return Caller {true, clerk.getColumn(1).getInt64(), clerk.getColumn(0).getInt64()};
        }
        return std::nullopt;
    });
}

// Echoes the caller's own token in the reply, as the database could not supply it. A clerk's login
// time is updated first so that the reply already shows it; for a manager nothing is written.
Json AccountService::userInfo(const Caller& caller, const std::string& token)
{
    return m_storage.locked([&](SQLite::Database& db) {
        if (!caller.isClerk)
            return managerObject(db, caller.managerId, token);
        // A clerk signs in by asking who it is with the token its manager handed over.
        SQLite::Statement touch(db, "UPDATE clerks SET last_login_time = ? WHERE id = ?");
        touch.bind(1, Storage::now());
        touch.bind(2, caller.clerkId);
        touch.exec();
        return clerkUserObject(db, caller.clerkId, token);
    });
}

std::vector<std::string> AccountService::namesForDevice(const std::string& deviceId)
{
    std::vector<std::string> names;
    // An empty id must stop here: accounts registered without a usable device id store an empty
    // string, and the query would list them all.
    if (deviceId.empty() || deviceId.size() > kMaxDeviceIdLength)
        return names;
    m_storage.locked([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT user_name FROM managers WHERE register_device = ? ORDER BY id");
        query.bind(1, deviceId);
        while (query.executeStep())
            names.push_back(query.getColumn(0).getString());
    });
    return names;
}

// The manager id is part of the hashed text, so the same six digits give different values for two
// managers. sendMailCode and resetByEmail both go through here, and a change to the text makes
// codes already sent useless.
std::string AccountService::mailCodeHash(std::int64_t managerId, std::string_view code) const
{
    // Keyed, so the stored value does not give the six digits away to a copy of the database.
    return crypto::hmacSha256(m_storage.serverKey(), "mail-code:" + str(managerId) + ":" + std::string(code));
}

// Checks that name and address belong together, applies the interval and the daily cap, then
// stores the hash and writes out the code. The address is compared without regard to ASCII case,
// but the mail goes to the stored spelling.
void AccountService::sendMailCode(const std::string& rawUserName, const std::string& rawEmail)
{
    const std::string userName = text::trim(rawUserName);
    const std::string email = text::trim(rawEmail);
    if (userName.empty() || email.empty())
        throw ApiError(ErrorCode::BadInput, "请输入账号和邮箱");

    const std::string code = crypto::randomDigits(6);
    std::string storedEmail;
    m_storage.locked([&](SQLite::Database& db) {
        const auto manager = findManager(db, userName);
        if (!manager || text::asciiLower(manager->email) != text::asciiLower(email))
            throw ApiError(ErrorCode::Mismatch, kEmailMismatch);
        const auto now = Storage::now();
        SQLite::Statement last(db, "SELECT sent_time FROM mail_codes WHERE manager_id = ?");
        last.bind(1, manager->id);
        // A manager without an earlier code has no row and passes straight through.
        if (last.executeStep() && now - last.getColumn(0).getInt64() < kMailCodeIntervalSeconds)
            throw ApiError(ErrorCode::RateLimited, "发送过于频繁，请稍后再试");
        last.reset();
        if (countSince(db, "mailcode:account", str(manager->id), now - kAttemptKeepSeconds) >= m_limits.mailCodesPerDay)
            throw ApiError(ErrorCode::RateLimited, "今日验证码发送次数已达上限，请明天再试");
        // Recorded before the transaction begins, so the request counts toward the daily cap even
        // if storing or writing the code fails.
        record(db, "mailcode:account", str(manager->id));

        // The outbox line is written before the commit, so an exception while writing it rolls the
        // new code back and leaves the earlier row as it was.
        SQLite::Transaction transaction(db);
        SQLite::Statement upsert(db, "INSERT OR REPLACE INTO mail_codes "
                                     "(manager_id, code_hash, sent_time, expire_time, failed_attempts, spent) "
                                     "VALUES (?, ?, ?, ?, 0, 0)");
        const std::string hash = mailCodeHash(manager->id, code);
        upsert.bind(1, manager->id);
        upsert.bind(2, hash.data(), static_cast<int>(hash.size()));
        upsert.bind(3, now);
        upsert.bind(4, now + kMailCodeLifetimeSeconds);
        upsert.exec();
        storedEmail = manager->email;
        // The outbox stands in for a mail relay; the code exists in plain text only there.
        files::appendLine(m_storage.dataDir() / "mail-outbox.log",
                          text::isoUtc(now) + " to=" + storedEmail + " user=" + userName + " code=" + code);
        transaction.commit();
    });
}

// Checks and spends the code in one locked section, hashes the new password unlocked, then stores
// it in a second section. Because the code is marked as spent before the lock is released, two
// parallel requests cannot both use it.
void AccountService::resetByEmail(const std::string& rawUserName, const std::string& rawEmail,
                                  const std::string& rawCode, const std::string& password,
                                  const std::string& clientAddress)
{
    const std::string userName = text::trim(rawUserName);
    const std::string email = text::trim(rawEmail);
    const std::string code = text::trim(rawCode);
    if (userName.empty() || email.empty())
        throw ApiError(ErrorCode::BadInput, "请输入账号和邮箱");
    if (code.empty())
        throw ApiError(ErrorCode::BadInput, "请输入验证码");
    requirePassword(password);

    // The code is checked (and spent) first; only a right code pays for the slow hash.
    const std::int64_t managerId = m_storage.locked([&](SQLite::Database& db) {
        const auto manager = findManager(db, userName);
        if (!manager || text::asciiLower(manager->email) != text::asciiLower(email))
            throw ApiError(ErrorCode::Mismatch, kEmailMismatch);
        const std::string subject = str(manager->id);
        const auto now = Storage::now();
        // Wrong guesses count across new codes: asking for another code does not reset them.
        if (countSince(db, "mailcode-miss:account", subject, now - kMailCodeFailureWindowSeconds)
            >= kMaxMailCodeAttempts)
            throw ApiError(ErrorCode::Mismatch, kCodeRejected);
        SQLite::Statement query(db, "SELECT code_hash, expire_time, spent FROM mail_codes WHERE manager_id = ?");
        query.bind(1, manager->id);
        if (!query.executeStep())
            throw ApiError(ErrorCode::Mismatch, kCodeRejected);
        const std::string storedHash = query.getColumn(0).getString();
        const auto expires = query.getColumn(1).getInt64();
        const bool spent = query.getColumn(2).getInt() != 0;
        query.reset();
        // The expiry second itself is already too late: with an expiry of 1000, the code works at
        // 999 and not at 1000.
        if (spent || now >= expires)
            throw ApiError(ErrorCode::Mismatch, kCodeRejected);

        if (!crypto::constantTimeEquals(mailCodeHash(manager->id, code), storedHash)) {
            // This section has no transaction around it on purpose of the count: the exception
            // below would otherwise roll the miss back, and guesses would be unlimited.
            record(db, "mailcode-miss:account", subject);
            // The fifth wrong guess voids the code.
            if (countSince(db, "mailcode-miss:account", subject, now - kMailCodeFailureWindowSeconds)
                >= kMaxMailCodeAttempts) {
                // Marks the code itself as spent, so it stays dead after the misses have aged out
                // of the window.
                SQLite::Statement voidCode(db, "UPDATE mail_codes SET spent = 1 WHERE manager_id = ?");
                voidCode.bind(1, manager->id);
                voidCode.exec();
            }
            throw ApiError(ErrorCode::Mismatch, kCodeRejected);
        }
        // Comes before the code is spent, so a caller refused by the hash limit can use the same
        // code again later, until it expires.
        chargeHash(db, clientAddress, userName);
        SQLite::Statement use(db, "UPDATE mail_codes SET spent = 1 WHERE manager_id = ?");
        use.bind(1, manager->id);
        use.exec();
        return manager->id;
    });

    const std::string passwordHash = crypto::hashSecret(password, m_kdfIterations);
    m_storage.locked([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // Clearing token_hash signs the manager out wherever the old token is in use; a new login
        // is needed. Clerk tokens live in their own table and keep working.
        SQLite::Statement update(db, "UPDATE managers SET password_hash = ?, token_hash = NULL WHERE id = ?");
        update.bind(1, passwordHash);
        update.bind(2, managerId);
        update.exec();
        // The owner proved who they are: their own lockouts end, at every address.
        SQLite::Statement forgive(db, "DELETE FROM attempts WHERE kind = 'login:account' AND substr(subject, 1, ?) = ?");
        forgive.bind(1, static_cast<int>(userName.size() + 1));
        forgive.bind(2, userName + '\n');
        forgive.exec();
        // Without this, misses from before the reset would still count against the next code.
        SQLite::Statement misses(db, "DELETE FROM attempts WHERE kind = 'mailcode-miss:account' AND subject = ?");
        misses.bind(1, str(managerId));
        misses.exec();
        transaction.commit();
    });
}

// Follows the pattern of login, with the stored security answer in place of the password. The
// answer is trimmed here as it was at registration, so spaces at its ends do not matter; the new
// password is kept as typed.
void AccountService::resetBySecurity(const std::string& rawUserName, const std::string& rawSecurity,
                                     const std::string& password, const std::string& clientAddress)
{
    const std::string userName = text::trim(rawUserName);
    const std::string security = text::trim(rawSecurity);
    if (userName.empty())
        throw ApiError(ErrorCode::BadInput, "请输入账号");
    if (security.empty())
        throw ApiError(ErrorCode::BadInput, "请输入密保答案");
    requirePassword(password);

    AttemptTicket ticket;
    const auto manager = m_storage.locked([&](SQLite::Database& db) {
        ticket = beginAttempt(db, "security", userName, clientAddress);
        return findManager(db, userName);
    });
    // As in login, the hash is checked even for an unknown account, and success guarantees that
    // manager holds a row.
    const bool answerOk = crypto::verifySecret(security, manager ? manager->securityHash : m_decoyHash) && manager;
    if (!answerOk)
        throw ApiError(ErrorCode::Mismatch, "密保答案错误");
    // beginAttempt paid for checking the answer; this pays for hashing the new password. A refusal
    // here stops the reset before the password or token changes.
    m_storage.locked([&](SQLite::Database& db) { chargeHash(db, clientAddress, userName); });

    const std::string passwordHash = crypto::hashSecret(password, m_kdfIterations);
    m_storage.locked([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // Inside the transaction, so the attempts are cleared only if the new password is stored
        // as well.
        forgiveAttempt(db, ticket);
        SQLite::Statement update(db, "UPDATE managers SET password_hash = ?, token_hash = NULL WHERE id = ?");
        update.bind(1, passwordHash);
        update.bind(2, manager->id);
        update.exec();
        transaction.commit();
    });
}

void AccountService::updateShopName(std::int64_t managerId, const std::string& rawShopName)
{
    const std::string shopName = text::trim(rawShopName);
    if (shopName.empty())
        throw ApiError(ErrorCode::BadInput, "店铺名称不能为空");
    if (text::length(shopName) > kMaxShopNameLength)
        throw ApiError(ErrorCode::BadInput, "店铺名称不能超过64个字符");
    m_storage.locked([&](SQLite::Database& db) {
        SQLite::Statement update(db, "UPDATE managers SET shop_name = ? WHERE id = ?");
        update.bind(1, shopName);
        update.bind(2, managerId);
        update.exec();
    });
}

// The clerk id goes into the context string, so the row must exist before its token can be sealed.
// clerkObject builds the same string to open it; the two must change together.
std::string AccountService::sealClerkToken(std::int64_t clerkId, const std::string& token) const
{
    return crypto::seal(m_storage.serverKey(), token, "clerk-token:" + str(clerkId));
}

// Does not check which shop the clerk belongs to, although the result contains a working token.
// Callers first pick or verify the clerk by manager id.
Json AccountService::clerkObject(SQLite::Database& db, std::int64_t clerkId)
{
    SQLite::Statement query(db, "SELECT user_name, power_level, warehouse_level, token_sealed FROM clerks WHERE id = ?");
    query.bind(1, clerkId);
    if (!query.executeStep())
        throw ApiError(ErrorCode::Mismatch, "店员不存在");
    std::string token;
    // NULL means that no sealed copy exists; the clerk is then listed with an empty token, just as
    // when opening fails, so one such row does not break the whole list.
    if (!query.getColumn(3).isNull()) {
        // A replaced server.key leaves the token unreadable; the manager can issue a new one.
        token = crypto::open(m_storage.serverKey(), query.getColumn(3).getString(), "clerk-token:" + str(clerkId))
                    .value_or(std::string());
    }
    Json clerk = Json::object();
    clerk["table_id"] = str(clerkId);
    clerk["clerk_id"] = str(clerkId);
    clerk["user_name"] = query.getColumn(0).getString();
    clerk["user_token"] = token;
    clerk["power_level"] = query.getColumn(1).getString();
    clerk["warehouse_level"] = query.getColumn(2).getString();
    return clerk;
}

// Guards the calls that take a clerk id from outside. A clerk of another shop gets the same answer
// as one that does not exist, so ids of other shops are not revealed.
void AccountService::requireClerkOfShop(SQLite::Database& db, std::int64_t managerId, std::int64_t clerkId)
{
    SQLite::Statement query(db, "SELECT 1 FROM clerks WHERE id = ? AND manager_id = ?");
    query.bind(1, clerkId);
    query.bind(2, managerId);
    if (!query.executeStep())
        throw ApiError(ErrorCode::Mismatch, "店员不存在");
}

// Collects the ids first and then reads each clerk by its own query. The ids are filtered by
// manager here, which is the ownership check that clerkObject leaves to its callers.
Json AccountService::clerkList(std::int64_t managerId)
{
    return m_storage.locked([&](SQLite::Database& db) {
        std::vector<std::int64_t> ids;
        SQLite::Statement query(db, "SELECT id FROM clerks WHERE manager_id = ? ORDER BY id");
        query.bind(1, managerId);
        while (query.executeStep())
            ids.push_back(query.getColumn(0).getInt64());
        Json list = Json::array();
        for (const auto id : ids)
            list.push_back(clerkObject(db, id));
        return list;
    });
}

// Names need to be unique within a shop only. The checks and the insert share one locked section,
// so two requests through this service cannot both take the last place or the same name.
Json AccountService::createClerk(std::int64_t managerId, const std::string& rawName)
{
    const std::string name = text::trim(rawName);
    if (name.empty())
        throw ApiError(ErrorCode::BadInput, "店员名称不能为空");
    if (text::length(name) > kMaxClerkNameLength)
        throw ApiError(ErrorCode::BadInput, "店员名称不能超过32个字符");
    return m_storage.locked([&](SQLite::Database& db) {
        // One query gives the number of clerks and how many bear this name: for clerks A, B and C
        // and the new name B it yields 3 and 1. SUM over no rows is NULL, which COALESCE turns
        // into 0 for a shop's first clerk.
        SQLite::Statement existing(db, "SELECT COUNT(*), COALESCE(SUM(user_name = ?), 0) FROM clerks WHERE manager_id = ?");
        existing.bind(1, name);
        existing.bind(2, managerId);
        existing.executeStep();
        if (existing.getColumn(1).getInt() > 0)
            throw ApiError(ErrorCode::BadInput, "该店员名称已存在");
        if (existing.getColumn(0).getInt() >= kMaxClerksPerShop)
            throw ApiError(ErrorCode::Refused, "店员数量已达上限");
        existing.reset();

        // The row is inserted before the token is sealed because sealing needs the new id. The
        // transaction keeps a clerk without its sealed copy from being left behind if a later step
        // fails.
        SQLite::Transaction transaction(db);
        const std::string token = crypto::newToken();
        const auto now = Storage::now();
        SQLite::Statement insert(db, "INSERT INTO clerks (manager_id, user_name, create_time, token_hash, token_time) "
                                     "VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, managerId);
        insert.bind(2, name);
        insert.bind(3, now);
        insert.bind(4, crypto::tokenDigest(token));
        insert.bind(5, now);
        insert.exec();
        const auto clerkId = db.getLastInsertRowid();
        const std::string sealed = sealClerkToken(clerkId, token);
        SQLite::Statement seal(db, "UPDATE clerks SET token_sealed = ? WHERE id = ?");
        // Bound with pointer and length, which stores a blob: sealed bytes need not be valid text.
        seal.bind(1, sealed.data(), static_cast<int>(sealed.size()));
        seal.bind(2, clerkId);
        seal.exec();
        Json clerk = clerkObject(db, clerkId);
        transaction.commit();
        return clerk;
    });
}

// The level is checked against the fixed list before the lock is taken, and ownership is checked
// in the same locked section as the update.
void AccountService::updateClerkPowerLevel(std::int64_t managerId, std::int64_t clerkId, const std::string& level)
{
    if (!isValidPowerLevel(level))
        throw ApiError(ErrorCode::BadInput, "权限等级无效");
    m_storage.locked([&](SQLite::Database& db) {
        requireClerkOfShop(db, managerId, clerkId);
        SQLite::Statement update(db, "UPDATE clerks SET power_level = ? WHERE id = ?");
        update.bind(1, level);
        update.bind(2, clerkId);
        update.exec();
    });
}

// The text is stored exactly as it came; isValidWarehouseLevel is what guarantees its order and
// range to later readers.
void AccountService::updateClerkWarehouses(std::int64_t managerId, std::int64_t clerkId, const std::string& warehouses)
{
    if (!isValidWarehouseLevel(warehouses))
        throw ApiError(ErrorCode::BadInput, "仓库权限格式错误");
    m_storage.locked([&](SQLite::Database& db) {
        requireClerkOfShop(db, managerId, clerkId);
        SQLite::Statement update(db, "UPDATE clerks SET warehouse_level = ? WHERE id = ?");
        update.bind(1, warehouses);
        update.bind(2, clerkId);
        update.exec();
    });
}

// Replaces digest and sealed copy in one statement, so the token that signs in and the one shown
// to the manager stay the same. The clerk's former token stops working once this is committed.
SignedIn AccountService::resetClerkToken(std::int64_t managerId, std::int64_t clerkId)
{
    return m_storage.locked([&](SQLite::Database& db) {
        requireClerkOfShop(db, managerId, clerkId);
        const std::string token = crypto::newToken();
        const std::string sealed = sealClerkToken(clerkId, token);
        SQLite::Transaction transaction(db);
        SQLite::Statement update(db, "UPDATE clerks SET token_hash = ?, token_sealed = ?, token_time = ? WHERE id = ?");
        update.bind(1, crypto::tokenDigest(token));
        update.bind(2, sealed.data(), static_cast<int>(sealed.size()));
        update.bind(3, Storage::now());
        update.bind(4, clerkId);
        update.exec();
        // Read back after the update and before the commit, so the reply carries the new token as
        // opened from the row; if that throws, the old token remains.
        Json clerk = clerkObject(db, clerkId);
        transaction.commit();
        return SignedIn {std::move(clerk), token};
    });
}

bool AccountService::isValidPowerLevel(std::string_view level)
{
    for (const auto candidate : kPowerLevels) {
        if (candidate == level)
            return true;
    }
    return false;
}

bool AccountService::isValidWarehouseLevel(std::string_view level)
{
    // "" (every warehouse) or ascending distinct numbers 1..10: "1,3,10".
    if (level.empty())
        return true;
    // Starting at 0 makes the "<=" test refuse 0 as a first number as well.
    int previous = 0;
    while (true) {
        const auto comma = level.find(',');
        const auto part = level.substr(0, comma);
        const auto number = text::parseId(part);
        // Comparing with the previous number catches repeats and wrong order at once. "1,3,10"
        // passes as 1 > 0, 3 > 1, 10 > 3; "2,2" fails at 2 <= 2, "3,1" at 1 <= 3, and "11" by
        // range.
        if (!number || *number > 10 || *number <= previous)
            return false;
        previous = static_cast<int>(*number);
        if (comma == std::string_view::npos)
            return true;
        // Drops the part just read together with its comma, so every pass shortens the text and
        // the loop ends. The view is a copy; the caller's string is untouched.
        level.remove_prefix(comma + 1);
    }
}
