/*
 * Keeps a manager's clerk list in step with the server. The requests follow one path: check the
 * manager id, send a GET, make sure the model still exists after the wait, then store the outcome
 * and emit changed. loadClerks rebuilds the whole list from the answer, while a new level or token
 * is written into a copy of the present list without another load. Both ways end in setClerks,
 * which updates the clerks and the staff rows together.
 */
#include "features/profile/data/profile_data_model.h"

#include "features/auth/data/auth_model.h"
#include "network/api_client.h"

ProfileDataModel::ProfileDataModel(AuthModel& auth, ApiClient& api, QObject* parent)
    : QObject(parent), m_auth(auth), m_api(api)
{
}

QString ProfileDataModel::managerId() const
{
    return m_auth.managerId().trimmed();
}

void ProfileDataModel::setClerks(QList<ClerkModel> clerks)
{
    m_clerks = std::move(clerks);
    // Reads the member, because the parameter has been moved from by now.
    m_staff.setClerks(m_clerks);
}

QString ProfileDataModel::failureText(const ApiResponse& response, const QString& fallback)
{
    return response.errorMsg.isEmpty() ? fallback : response.errorMsg;
}

QCoro::Task<> ProfileDataModel::loadAll()
{
    co_await loadClerks();
}

QCoro::Task<> ProfileDataModel::loadClerks()
{
    const QString manager = managerId();
    if (manager.isEmpty())
        co_return;
    // Guards against the model being destroyed during the request; after the wait, self is tested
    // before members are used.
    QPointer<ProfileDataModel> self(this);
    m_loading = true;
    emit changed();
    ApiParams params {{QStringLiteral("manager_id"), manager}};
    const ApiResponse response = co_await m_api.get(QStringLiteral("GetClerkList"), params);
    if (!self)
        co_return;
    // A successful answer whose data is not an array is treated like a failed one, and entries
    // that are not objects are skipped.
    if (response.isSuccess() && response.data.is_array()) {
        QList<ClerkModel> clerks;
        for (const auto& item : response.data) {
            if (item.is_object())
                clerks.append(ClerkModel::fromApi(item));
        }
        setClerks(std::move(clerks));
        m_loaded = true;
    } else {
        // A failed load empties the list instead of keeping the earlier clerks.
        setClerks({});
    }
    // Cleared after the list is replaced, so a single changed signal announces both the new rows
    // and the end of loading.
    m_loading = false;
    emit changed();
}

QCoro::Task<std::optional<QString>> ProfileDataModel::createClerk(QString name)
{
    const QString manager = managerId();
    if (manager.isEmpty())
        co_return kNoManager;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return QStringLiteral("请输入员工姓名");
    QPointer<ProfileDataModel> self(this);
    ApiParams params {{QStringLiteral("manager_id"), manager}, {QStringLiteral("userName"), trimmed}};
    const ApiResponse response = co_await m_api.get(QStringLiteral("CreateClerk"), params);
    // With the model gone there is no failure text to give, so the caller gets the same nullopt as
    // on success.
    if (!self)
        co_return std::nullopt;
    m_lastMessage = response.errorMsg;
    emit changed();
    if (!response.isSuccess())
        co_return failureText(response, QStringLiteral("新增店员失败"));
    // The new clerk is not built from this answer; the list is fetched again. The outcome of that
    // load does not alter the result, as the creation itself has succeeded.
    co_await loadClerks();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ProfileDataModel::updateClerkPowerLevel(QString clerkId, QString level)
{
    // Returns the task of updateClerkField directly. That coroutine takes its strings by value, so
    // they stay alive in its frame during the request.
    return updateClerkField(QStringLiteral("UpdateClerkAuth"), std::move(clerkId), QStringLiteral("power_level"),
                            std::move(level), QStringLiteral("设置权限失败"));
}

QCoro::Task<std::optional<QString>> ProfileDataModel::updateClerkWarehouseLevel(QString clerkId, QString level)
{
    return updateClerkField(QStringLiteral("UpdateClerkWarehouseAuth"), std::move(clerkId),
                            QStringLiteral("warehouse_level"), std::move(level), QStringLiteral("设置仓库权限失败"));
}

QCoro::Task<std::optional<QString>> ProfileDataModel::updateClerkField(QString action, QString clerkId,
                                                                       QString parameter, QString value,
                                                                       QString fallback)
{
    const QString manager = managerId();
    if (manager.isEmpty())
        co_return kNoManager;
    if (clerkId.trimmed().isEmpty())
        co_return QStringLiteral("店员信息异常");
    QPointer<ProfileDataModel> self(this);
    ApiParams params {{QStringLiteral("manager_id"), manager}, {QStringLiteral("clerk_id"), clerkId}, {parameter, value}};
    const ApiResponse response = co_await m_api.get(action, params);
    if (!self)
        co_return std::nullopt;
    m_lastMessage = response.errorMsg;
    if (!response.isSuccess()) {
        emit changed();
        co_return failureText(response, fallback);
    }
    // The request parameter also selects the local field: "power_level" writes powerLevel, and
    // another name writes warehouseLevel. A further kind of field would need its own case here.
    const bool power = parameter == QLatin1String("power_level");
    // Editing a copy leaves m_clerks as it was until setClerks takes the result. Since the ids do
    // not change, the staff model can update the affected row in place.
    QList<ClerkModel> clerks = m_clerks;
    for (ClerkModel& clerk : clerks) {
        if (clerk.clerkId != clerkId)
            continue;
        (power ? clerk.powerLevel : clerk.warehouseLevel) = value;
    }
    setClerks(std::move(clerks));
    emit changed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ProfileDataModel::resetClerkToken(QString clerkId)
{
    const QString manager = managerId();
    // The failures here all answer nullopt without a text; a message from the server is found in
    // lastMessage.
    if (manager.isEmpty() || clerkId.trimmed().isEmpty())
        co_return std::nullopt;
    QPointer<ProfileDataModel> self(this);
    ApiParams params {{QStringLiteral("manager_id"), manager}, {QStringLiteral("clerk_id"), clerkId}};
    const ApiResponse response = co_await m_api.get(QStringLiteral("ResetClerkToken"), params);
    if (!self)
        co_return std::nullopt;
    m_lastMessage = response.errorMsg;
    // Announces the message even when no token follows; a second signal comes once the token is in
    // the list.
    emit changed();
    if (!response.isSuccess())
        co_return std::nullopt;
    const QString token = response.rawText("user_token");
    if (token.isEmpty())
        co_return std::nullopt;
    QList<ClerkModel> clerks = m_clerks;
    for (ClerkModel& clerk : clerks) {
        if (clerk.clerkId == clerkId)
            clerk.userToken = token;
    }
    setClerks(std::move(clerks));
    emit changed();
    co_return token;
}
