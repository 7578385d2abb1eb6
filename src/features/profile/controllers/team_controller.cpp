/*
 * Runs the team screens: renaming the shop, adding clerks, setting a clerk's permission level and
 * choosing the warehouses a clerk may use. Each request checks its preconditions, waits for the
 * model and then reports through signals; an optional string returned by the model holds the
 * error, and an empty optional means success. Warehouse access is edited as a set of ids from 1 to
 * 10 and turned into comma-separated text only when it is confirmed. Controllers can be destroyed
 * during a wait, so each task checks a guarded pointer before going on.
 */
#include "team_controller.h"

#include <algorithm>

const QList<TeamController::Level>& TeamController::levels()
{
    // Built once on first use and shared afterwards. The ninth name uses the single character
    // U+2168, not the letters "IX", so a comparison with the spelled-out form fails.
    static const QList<Level> all {
        {QStringLiteral("I级"), QStringLiteral("权限仅次于管理员")},
        {QStringLiteral("II级"), QStringLiteral("禁用：进销关系、出库收益、赊账管理")},
        {QStringLiteral("III级"), QStringLiteral("禁用：进销关系、出库收益、赊账管理、商品建库")},
        {QStringLiteral("IV级"), QStringLiteral("禁用：进销关系、出库收益、赊账管理、商品建库、入库模块")},
        {QStringLiteral("V级"), QStringLiteral("禁用：进销关系、出库收益、赊账管理、商品建库、入库模块、统计模块")},
        {QStringLiteral("VI级"),
         QStringLiteral("禁用：进销关系、出库收益、赊账管理、商品建库、入库模块、统计模块、库存盘点")},
        {QStringLiteral("VII级"),
         QStringLiteral("禁用：进销关系、出库收益、赊账管理、商品建库、入库模块、统计模块、库存盘点、多仓库")},
        {QStringLiteral("VIII级"), QStringLiteral("仅用：入库、出库功能且不可查看和修改价格")},
        {QStringLiteral("\u2168级"), QStringLiteral("仅用：查看出库、库存功能")},
    };
    return all;
}

TeamController::TeamController(QObject* parent) : QObject(parent) {}

void TeamController::setProfileData(ProfileDataModel* model)
{
    if (m_profile == model)
        return;
    m_profile = model;
    emit dependenciesChanged();
}

void TeamController::setAuthModel(AuthModel* model)
{
    if (m_auth == model)
        return;
    m_auth = model;
    emit dependenciesChanged();
}

// Only a manager gets through. A clerk is told why, while a blank name ends the task without a
// message.
QCoro::Task<> TeamController::renameShopTask(QString name)
{
    if (!m_auth)
        co_return;
    if (!m_auth->isManager()) {
        emit message(QStringLiteral("店员账号无法修改店铺名称"));
        co_return;
    }
    if (name.trimmed().isEmpty())
        co_return;
    QPointer<TeamController> self(this);
    QPointer<AuthModel> auth = m_auth;
    const std::optional<QString> error = co_await auth->updateShopName(name.trimmed());
    // The model is checked too, because its last message is read below.
    if (!self || !auth)
        co_return;
    if (error)
        emit message(*error);
    else if (!auth->lastMessageText().isEmpty())
        emit message(auth->lastMessageText());
    else
        emit message(QStringLiteral("店铺名称已修改"));
}

// Adding a clerk and setting a permission share this flag, so neither starts while the other runs.
// An unchanged value sends no signal.
void TeamController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QVariantList TeamController::permissionLevels() const
{
    QVariantList list;
    for (const Level& level : levels())
        list.append(QVariantMap {{QStringLiteral("level"), level.name}, {QStringLiteral("description"), level.description}});
    return list;
}

QCoro::Task<> TeamController::addStaffTask(QString name)
{
    if (!m_profile || m_busy)
        co_return;
    QPointer<TeamController> self(this);
    const QString trimmed = name.trimmed();
    setBusy(true);
    // The trimmed name is sent and also shown in the success message, so both agree.
    const std::optional<QString> error = co_await m_profile->createClerk(trimmed);
    if (!self)
        co_return;
    setBusy(false);
    emit message(error ? *error : QStringLiteral("已创建店员: ") + trimmed);
}

// The arguments are taken by value because name and level are used again after the wait, when a
// caller's strings may be gone.
QCoro::Task<> TeamController::setPermissionTask(QString clerkId, QString name, QString level)
{
    if (!m_profile || m_busy)
        co_return;
    QPointer<TeamController> self(this);
    setBusy(true);
    const std::optional<QString> error = co_await m_profile->updateClerkPowerLevel(clerkId, level);
    if (!self)
        co_return;
    setBusy(false);
    if (error) {
        // A failure is sent twice: as a general message and as permissionFailed, which lets a view
        // tell it from other messages.
        emit message(*error);
        emit permissionFailed(*error);
        co_return;
    }
    emit message(name + QStringLiteral(" 的权限已设为 ") + level);
    emit permissionSaved();
}

WarehouseAccessController::WarehouseAccessController(QObject* parent) : QObject(parent) {}

void WarehouseAccessController::setProfileData(ProfileDataModel* model)
{
    if (m_profile == model)
        return;
    m_profile = model;
    emit dependenciesChanged();
}

// Reads a stored level. "3, 1,12,x" gives 1 and 3: spaces are trimmed, 12 is out of range and x is
// no number. Repeated ids collapse in the set.
QSet<int> WarehouseAccessController::selectionFor(const QString& level)
{
    QSet<int> selection;
    // An empty level means all ten warehouses, not none. Text without a single usable id, in
    // contrast, ends as an empty selection.
    if (level.isEmpty() || level == kAllLevel) {
        for (int id = 1; id <= 10; ++id)
            selection.insert(id);
        return selection;
    }
    for (const QString& part : level.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id >= 1 && id <= 10)
            selection.insert(id);
    }
    return selection;
}

// A QSet has no fixed order, so the ids are sorted as numbers to give the same text for the same
// selection: 10 and 2 become "2,10". An empty set gives "", which selectionFor() would read as
// all.
QString WarehouseAccessController::levelFor(const QSet<int>& selection)
{
    QList<int> ids(selection.cbegin(), selection.cend());
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (const int id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

QVariantList WarehouseAccessController::selectedList() const
{
    QList<int> ids(m_selection.cbegin(), m_selection.cend());
    std::sort(ids.begin(), ids.end());
    QVariantList list;
    for (const int id : ids)
        list.append(id);
    return list;
}

// Replaces the whole selection, so unconfirmed changes for the previous clerk are lost.
void WarehouseAccessController::begin(const QString& clerkId, const QString& name, const QString& level)
{
    m_clerkId = clerkId;
    m_name = name;
    m_selection = selectionFor(level);
    emit selectionChanged();
}

void WarehouseAccessController::toggle(int id)
{
    if (id < 1 || id > 10 || m_busy)
        return;
    // remove() reports whether the id was there, so one call both tests and unticks it; an absent
    // id is added instead.
    if (!m_selection.remove(id))
        m_selection.insert(id);
    emit selectionChanged();
}

void WarehouseAccessController::toggleAll()
{
    if (m_busy)
        return;
    // A partial selection is filled up to all ten; only a full one is cleared.
    if (allSelected()) {
        m_selection.clear();
    } else {
        for (int id = 1; id <= 10; ++id)
            m_selection.insert(id);
    }
    emit selectionChanged();
}

QCoro::Task<> WarehouseAccessController::confirmTask()
{
    if (!m_profile || m_busy)
        co_return;
    // An empty selection must stop here, since its text would mean access to every warehouse.
    if (m_selection.isEmpty()) {
        emit message(QStringLiteral("请至少选择一个仓库"));
        co_return;
    }
    QPointer<WarehouseAccessController> self(this);
    // The full list also goes out in full, never as "".
    const QString level = levelFor(m_selection);
    // Copied before the wait, because begin() may put another clerk's name in the member
    // meanwhile.
    const QString name = m_name;
    // While this is set, toggle() and toggleAll() do nothing, so the ticks cannot be changed
    // through them during the request.
    m_busy = true;
    emit busyChanged();
    const std::optional<QString> error = co_await m_profile->updateClerkWarehouseLevel(m_clerkId, level);
    if (!self)
        co_return;
    m_busy = false;
    emit busyChanged();
    // On an error the selection stays as it was and saved() is not sent, so the user can try
    // again.
    if (error) {
        emit message(*error);
        co_return;
    }
    emit message(QStringLiteral("已更新 ") + name + QStringLiteral(" 的仓库权限"));
    emit saved();
}
