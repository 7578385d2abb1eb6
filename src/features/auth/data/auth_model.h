/*
 * Offers the current account to QML as properties and the server's account operations as
 * coroutines. Successful sign-in and refresh answers are written to m_user, from which the
 * properties are read, and changed() announces them together. restore() brings back a stored
 * session, so it belongs before the first use of the account state.
 */
#pragma once

#include "features/auth/data/auth_storage.h"
#include "features/auth/models/user_model.h"
#include "network/api_client.h"

#include <QObject>
#include <QStringList>

#include <optional>

// Who is signed in, kept across restarts, and every account operation the
// server offers. Operations return the text to show on failure, or nullopt.
class AuthModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool isManager READ isManager NOTIFY changed)
    Q_PROPERTY(bool isClerk READ isClerkAccount NOTIFY changed)
    Q_PROPERTY(bool forbidden READ forbidden NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString shopName READ shopName NOTIFY changed)
    Q_PROPERTY(QString managerId READ managerId NOTIFY changed)
    Q_PROPERTY(QString clerkId READ clerkId NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString lastMessage READ lastMessageText NOTIFY changed)

public:
    static inline const QString kClerkBanMessage =
        QStringLiteral("登录凭证已被管理员重置！你已被禁止使用，请重新扫码登录。");
    static inline const QString kManagerBanMessage =
        QStringLiteral("管理员账号已在其它设备登录！你已被禁止使用，5天内可切换设备登录一次。");

    // Both references are kept and not owned, so the client and the storage must outlive this
    // object.
    AuthModel(ApiClient& api, AuthStorage& storage, QObject* parent = nullptr);

    void restore();

    // Strings are taken by value throughout these coroutines: the frame then owns them, where a
    // reference could dangle after the first suspension.
    QCoro::Task<std::optional<QString>> login(QString account, QString password);
    QCoro::Task<std::optional<QString>> registerAccount(QString security, QString password, QString phone,
                                                         QString email);
    // True when the refreshed account is banned.
    QCoro::Task<bool> refreshUserInfo();
    // The e-mail comes first here but the user name comes last in the resets; all are QString, so
    // a swap would still compile.
    QCoro::Task<std::optional<QString>> sendResetEmailCode(QString email, QString userName);
    QCoro::Task<std::optional<QString>> resetPasswordByEmail(QString code, QString email, QString password,
                                                             QString userName);
    QCoro::Task<std::optional<QString>> resetPasswordBySecurity(QString password, QString security,
                                                                QString userName);
    QCoro::Task<QStringList> checkDeviceAccounts();
    QCoro::Task<std::optional<QString>> updateShopName(QString name);
    Q_INVOKABLE void logout();

    // Empty when signed out. The reference shows the live member, so its content can change across
    // a co_await.
    const std::optional<UserModel>& user() const { return m_user; }
    const std::optional<QString>& lastMessage() const { return m_lastMessage; }
    // A record alone is not enough: a restored one whose isLogin is false counts as signed out.
    bool signedIn() const { return m_user && m_user->isLogin; }
    // False for a clerk and also when nobody is signed in, so its negation does not mean clerk.
    bool isManager() const { return signedIn() && !m_user->isClerk; }
    bool isClerkAccount() const { return signedIn() && m_user->isClerk; }
    bool forbidden() const { return signedIn() && m_user->forbidden(); }
    // Like the four getters below, gives an empty string when there is no record.
    QString userName() const { return m_user ? m_user->userName : QString(); }
    QString shopName() const { return m_user ? m_user->shopName : QString(); }
    QString managerId() const { return m_user ? m_user->managerId : QString(); }
    QString clerkId() const { return m_user ? m_user->clerkId : QString(); }
    QString phone() const { return m_user ? m_user->phoneNum : QString(); }
    // Merges "no message yet" and "empty message"; lastMessage() keeps them apart.
    QString lastMessageText() const { return m_lastMessage.value_or(QString()); }
    // The ban text for the signed-in account's role.
    QString banMessage() const;

signals:
    // Also emitted when only the last message changes, so it does not by itself mean a new
    // account.
    void changed();
    // The server ended the session; the text says why.
    void signedOutByServer(const QString& message);

private:
    QCoro::Task<> onTokenExpired();
    QCoro::Task<std::optional<QString>> fetchUserInfo(QString token);
    void saveUser(UserModel user);
    void setLastMessage(const QString& message);

    ApiClient& m_api;
    AuthStorage& m_storage;
    std::optional<UserModel> m_user;
    std::optional<QString> m_lastMessage;
};
