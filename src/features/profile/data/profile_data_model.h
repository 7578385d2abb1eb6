#pragma once

#include "features/auth/models/user_model.h"
#include "features/profile/models/staff_list_model.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;
struct ApiResponse;
class AuthModel;

// The shop's clerks as the server keeps them, and the team operations of a
// manager account. Not stored on the device: loaded on demand.
class ProfileDataModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY changed)
    Q_PROPERTY(StaffListModel* staff READ staff CONSTANT)

public:
    static inline const QString kNoManager = QStringLiteral("请先登录管理员账号");

    ProfileDataModel(AuthModel& auth, ApiClient& api, QObject* parent = nullptr);

    const QList<ClerkModel>& clerks() const { return m_clerks; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    QString lastMessage() const { return m_lastMessage; }
    StaffListModel* staff() { return &m_staff; }

    QCoro::Task<> loadAll();
    QCoro::Task<> loadClerks();
    // Each answers the text to show on failure, or nullopt.
    QCoro::Task<std::optional<QString>> createClerk(QString name);
    QCoro::Task<std::optional<QString>> updateClerkPowerLevel(QString clerkId, QString level);
    QCoro::Task<std::optional<QString>> updateClerkWarehouseLevel(QString clerkId, QString level);
    // The new token, or nullopt.
    QCoro::Task<std::optional<QString>> resetClerkToken(QString clerkId);

    // The server's message, or the fallback when it sent none.
    static QString failureText(const ApiResponse& response, const QString& fallback);

    // Starts a load from QML without waiting.
    Q_INVOKABLE void reload() { loadAll(); }

signals:
    void changed();

private:
    QString managerId() const;
    void setClerks(QList<ClerkModel> clerks);
    QCoro::Task<std::optional<QString>> updateClerkField(QString action, QString clerkId, QString parameter,
                                                         QString value, QString fallback);

    AuthModel& m_auth;
    ApiClient& m_api;
    QList<ClerkModel> m_clerks;
    StaffListModel m_staff;
    bool m_loading = false;
    bool m_loaded = false;
    QString m_lastMessage;
};
