/*
 * Keeps the signed-in account in step across three places: m_user, the ApiClient that carries its
 * token and role, and AuthStorage on disk. Signing in, registering and refreshing turn a server
 * answer into a UserModel and pass it to saveUser(); logout() empties all three. The account can
 * change while a request is travelling, so operations that update an existing session compare
 * tokens before they write.
 */
#include "features/auth/data/auth_model.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The server's own wording wins; the fallback keeps a failure from being shown as an empty text.
QString orFallback(const QString& message, const QString& fallback)
{
    return message.isEmpty() ? fallback : message;
}

} // namespace

AuthModel::AuthModel(ApiClient& api, AuthStorage& storage, QObject* parent)
    : QObject(parent), m_api(api), m_storage(storage)
{
    // The client calls back here when the server rejects the token, which ends the session through
    // onTokenExpired().
    m_api.setOnTokenExpired([this] { return onTokenExpired(); });
}

void AuthModel::restore()
{
    std::optional<UserModel> stored = m_storage.load();
    if (!stored)
        return;
    // The client gets token and role before changed() is emitted, so a request made from a slot
    // already carries the restored session.
    m_user = std::move(stored);
    m_api.setUserToken(m_user->userToken);
    m_api.setClerk(m_user->isClerk);
    // Readable credentials from an older installation are protected right away.
    if (m_storage.loadedLegacyValues())
        m_storage.save(*m_user);
    emit changed();
}

// With no user this gives the manager text, so the role must be read before logout() resets
// m_user.
QString AuthModel::banMessage() const
{
    return m_user && m_user->isClerk ? kClerkBanMessage : kManagerBanMessage;
}

void AuthModel::setLastMessage(const QString& message)
{
    m_lastMessage = message;
    emit changed();
}

// Memory, client and disk are updated before the signal, so slots see one consistent account.
void AuthModel::saveUser(UserModel user)
{
    m_user = std::move(user);
    m_api.setUserToken(m_user->userToken);
    m_api.setClerk(m_user->isClerk);
    m_storage.save(*m_user);
    emit changed();
}

QCoro::Task<std::optional<QString>> AuthModel::login(QString account, QString password)
{
    const QString name = account.trimmed();
    if (name.isEmpty())
        co_return u"请输入账号"_s;
    if (password.trimmed().isEmpty())
        co_return u"请输入密码"_s;
    // The name is trimmed but the password is measured and sent as typed: six spaces fail the
    // check above, while five letters and a space pass both.
    if (password.size() < 6)
        co_return u"密码至少6位"_s;

    const ApiParams params{{u"action"_s, u"login"_s}, {u"userName"_s, name}, {u"password"_s, password}};
    const ApiResponse response = co_await m_api.get(u"UserLogin"_s, params);
    setLastMessage(response.errorMsg);
    if (!response.isSuccess())
        co_return orFallback(response.errorMsg, u"登录失败，请检查账号或密码"_s);
    const auto data = response.firstData();
    if (!data)
        co_return u"登录失败：数据解析错误"_s;
    // Login state and role are set here rather than taken from the answer, since this path signs
    // in managers only.
    UserModel user = UserModel::fromApi(*data);
    user.isLogin = true;
    user.isClerk = false;
    saveUser(std::move(user));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthModel::registerAccount(QString security, QString password, QString phone,
                                                                QString email)
{
    const QString name = phone.trimmed();
    if (name.isEmpty())
        co_return u"请输入手机号"_s;
    if (name.size() < 6)
        co_return u"手机号格式不正确"_s;
    if (email.trimmed().isEmpty())
        co_return u"请输入常用邮箱"_s;
    if (password.trimmed().isEmpty())
        co_return u"请输入密码"_s;
    if (password.size() < 6)
        co_return u"密码至少6位"_s;
    if (security.trimmed().isEmpty())
        co_return u"请设置密保"_s;

    const ApiParams params{{u"action"_s, u"register"_s},
                           {u"userName"_s, name},
                           {u"password"_s, password},
                           {u"email"_s, email.trimmed()},
                           {u"security"_s, security.trimmed()}};
    const ApiResponse response = co_await m_api.get(u"UserLogin"_s, params);
    setLastMessage(response.errorMsg);
    if (!response.isSuccess())
        co_return orFallback(response.errorMsg, u"注册失败，请检查输入信息"_s);
    // Registration yields only a token here; the account itself is fetched with it in a second
    // request, and its failure is returned as the failure of the whole call.
    const QString token = response.rawText("user_token");
    if (token.isEmpty())
        co_return u"注册失败：未获取到用户令牌"_s;
    co_return co_await fetchUserInfo(token);
}

// Puts the new token into the client for the request and puts the earlier token and role back on
// failure, so a failed fetch leaves the client as it was. m_user is not touched until saveUser().
QCoro::Task<std::optional<QString>> AuthModel::fetchUserInfo(QString token)
{
    const std::optional<QString> previousToken = m_api.userToken();
    const bool previousClerk = m_api.isClerk();
    m_api.setUserToken(token);
    m_api.setClerk(false);
    const ApiParams params{{u"user_token"_s, token}};
    const ApiResponse response = co_await m_api.get(u"GetUserInfo"_s, params);
    if (response.isSuccess()) {
        const auto data = response.firstData();
        if (!data) {
            m_api.setUserToken(previousToken);
            m_api.setClerk(previousClerk);
            co_return u"用户信息为空"_s;
        }
        UserModel user = UserModel::fromApi(*data);
        user.isLogin = true;
        user.isClerk = false;
        // An answer without a token would otherwise save an account that cannot make signed-in
        // requests.
        if (user.userToken.isEmpty())
            user.userToken = token;
        saveUser(std::move(user));
        co_return std::nullopt;
    }
    m_api.setUserToken(previousToken);
    m_api.setClerk(previousClerk);
    co_return orFallback(response.errorMsg, u"获取用户信息失败"_s);
}

// False covers a failed or outdated refresh as well as an account in good standing, so it does not
// prove that the data was renewed.
QCoro::Task<bool> AuthModel::refreshUserInfo()
{
    if (!signedIn() || m_user->userToken.isEmpty())
        co_return false;
    // Token and role are copied before the wait, because m_user may be reset or replaced during
    // it.
    const QString token = m_user->userToken;
    const bool clerk = m_user->isClerk;
    const ApiParams params{{u"user_token"_s, token}};
    const ApiResponse response = co_await m_api.get(u"GetUserInfo"_s, params);
    // Returning before setLastMessage() keeps any ban text that onTokenExpired() has stored.
    if (response.isTokenExpired() || response.errorCode == ApiResponse::kClientFailure)
        co_return false;
    // The session may have ended or changed while the answer travelled; never revive it.
    if (!signedIn() || m_user->userToken != token)
        co_return false;
    const auto data = response.firstData();
    if (!response.isSuccess() || !data) {
        if (!response.isSuccess())
            setLastMessage(response.errorMsg);
        co_return false;
    }
    UserModel user = UserModel::fromApi(*data);
    user.isLogin = true;
    user.isClerk = clerk;
    if (user.userToken.isEmpty())
        user.userToken = token;
    const bool banned = user.forbidden();
    // Assigned directly, as saveUser() emits changed() right after and one signal is enough.
    if (banned)
        m_lastMessage = clerk ? kClerkBanMessage : kManagerBanMessage;
    saveUser(std::move(user));
    co_return banned;
}

QCoro::Task<std::optional<QString>> AuthModel::sendResetEmailCode(QString email, QString userName)
{
    const ApiParams params{{u"userName"_s, userName}, {u"email"_s, email}};
    const ApiResponse response = co_await m_api.get(u"PHPMailer/email"_s, params);
    if (!response.isSuccess())
        co_return orFallback(response.errorMsg, u"验证码发送失败，请稍后重试"_s);
    // Stored on success only; a failure text goes back to the caller and leaves the last message
    // as it was.
    setLastMessage(response.errorMsg);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthModel::resetPasswordByEmail(QString code, QString email, QString password,
                                                                    QString userName)
{
    const ApiParams params{{u"userName"_s, userName},
                           {u"email"_s, email},
                           {u"code"_s, code},
                           {u"password"_s, password}};
    const ApiResponse response = co_await m_api.get(u"ResetPsdByEmail"_s, params);
    if (!response.isSuccess())
        co_return orFallback(response.errorMsg, u"重置失败，请检查验证码是否正确"_s);
    // PasswordRecoveryController reads this text after a successful reset. The signed-in state is
    // not changed.
    setLastMessage(response.errorMsg);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthModel::resetPasswordBySecurity(QString password, QString security,
                                                                       QString userName)
{
    const ApiParams params{{u"userName"_s, userName}, {u"security"_s, security}, {u"password"_s, password}};
    const ApiResponse response = co_await m_api.get(u"ResetPsdBySecurity"_s, params);
    if (!response.isSuccess())
        co_return orFallback(response.errorMsg, u"重置失败，请检查密保答案是否正确"_s);
    setLastMessage(response.errorMsg);
    co_return std::nullopt;
}

// A failed request gives the same empty list as a device without accounts, so callers cannot tell
// the two apart.
QCoro::Task<QStringList> AuthModel::checkDeviceAccounts()
{
    const ApiResponse response = co_await m_api.get(u"CheckDeviceAccount"_s);
    co_return response.isSuccess() ? response.stringList() : QStringList();
}

QCoro::Task<std::optional<QString>> AuthModel::updateShopName(QString name)
{
    if (!signedIn())
        co_return u"请先登录"_s;
    if (m_user->isClerk)
        co_return u"店员账号无法修改店铺名称"_s;
    const QString shop = name.trimmed();
    if (shop.isEmpty())
        co_return u"请输入店铺名称"_s;
    if (m_user->managerId.isEmpty())
        co_return u"缺少管理员 ID，请重新登录"_s;
    // Kept to recognise the session after the wait.
    const QString token = m_user->userToken;
    const ApiParams params{{u"manager_id"_s, m_user->managerId}, {u"shop_name"_s, shop}};
    const ApiResponse response = co_await m_api.get(u"UpdateUserInfo"_s, params);
    setLastMessage(response.errorMsg);
    if (!response.isSuccess())
        co_return orFallback(response.errorMsg, u"店铺名称修改失败"_s);
    // If the user signed out or changed meanwhile, the local copy is left alone. The call still
    // reports success, because the server has accepted the name.
    if (signedIn() && m_user->userToken == token) {
        UserModel user = *m_user;
        user.shopName = shop;
        saveUser(std::move(user));
    }
    co_return std::nullopt;
}

// m_lastMessage is kept, so a ban text stored just before stays readable after the sign-out.
void AuthModel::logout()
{
    m_user.reset();
    m_api.setUserToken(std::nullopt);
    m_api.setClerk(false);
    m_storage.clear();
    emit changed();
}

QCoro::Task<> AuthModel::onTokenExpired()
{
    // When two requests expire together, the first call resets m_user and the second stops here,
    // so signedOutByServer() is emitted once.
    if (!m_user)
        co_return;
    // Taken before logout(), which drops the role that the text depends on. Setting the field
    // directly is enough, as logout() emits changed().
    const QString message = banMessage();
    m_lastMessage = message;
    logout();
    emit signedOutByServer(message);
}
