/*
 * Turns clerk records into display rows for the staff list and its dialogs. setClerks converts the
 * clerks through StaffMember::fromClerk, then compares the result with the present rows by
 * position to choose between updating in place and a full reset. Views read single fields by role
 * through data, while memberByClerkId returns a whole row under the same keys that roleNames
 * gives.
 */
#include "features/profile/models/staff_list_model.h"

StaffMember StaffMember::fromClerk(const ClerkModel& clerk)
{
    StaffMember member;
    // A clerk with no user name and clerk id "12" is shown as "12" and also has the id "12".
    member.name = clerk.userName.isEmpty() ? clerk.clerkId : clerk.userName;
    member.id = clerk.clerkId.isEmpty() ? clerk.tableId : clerk.clerkId;
    member.permissionLevel = clerk.powerLevel.isEmpty() ? QStringLiteral("I级") : clerk.powerLevel;
    member.token = clerk.userToken;
    // Kept without a fallback, so it can be empty while id holds the table id; memberByClerkId
    // searches this field.
    member.clerkId = clerk.clerkId;
    member.warehouseLevel = clerk.warehouseLevel;
    return member;
}

StaffListModel::StaffListModel(QObject* parent) : QAbstractListModel(parent) {}

int StaffListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant StaffListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StaffMember& member = m_members.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return member.name;
    case IdRole: return member.id;
    case PermissionLevelRole: return member.permissionLevel;
    case TokenRole: return member.token;
    case ClerkIdRole: return member.clerkId;
    case WarehouseLevelRole: return member.warehouseLevel;
    default: return {};
    }
}

QHash<int, QByteArray> StaffListModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {IdRole, "memberId"},
        {PermissionLevelRole, "permissionLevel"},
        {TokenRole, "token"},
        {ClerkIdRole, "clerkId"},
        {WarehouseLevelRole, "warehouseLevel"},
    };
}

void StaffListModel::setClerks(const QList<ClerkModel>& clerks)
{
    QList<StaffMember> members;
    members.reserve(clerks.size());
    for (const ClerkModel& clerk : clerks)
        members.append(StaffMember::fromClerk(clerk));

    bool sameRows = members.size() == m_members.size();
    // Testing sameRows first keeps the index within m_members when the sizes differ. Order counts:
    // going from clerks A, B to B, A fails at row 0 and leads to a reset.
    for (qsizetype i = 0; sameRows && i < members.size(); ++i)
        sameRows = members.at(i).clerkId == m_members.at(i).clerkId && members.at(i).id == m_members.at(i).id;
    if (sameRows) {
        // Keeps the delegates (and an open dialog's row) when only a level or a token changed.
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (members.at(i) == m_members.at(i))
                continue;
            m_members[i] = members.at(i);
            // No roles are named, which tells views that the whole row may have changed.
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    beginResetModel();
    m_members = members;
    endResetModel();
    // Sent after each reset, even one that leaves the count equal; the in-place path skips it
    // because the number of rows is the same.
    emit countChanged();
}

QVariantMap StaffListModel::memberByClerkId(const QString& clerkId) const
{
    for (const StaffMember& member : m_members) {
        // Several rows may have an empty clerk id, so an empty search matches none of them.
        // Otherwise the first match is returned.
        if (member.clerkId == clerkId && !clerkId.isEmpty())
            return {
                {QStringLiteral("name"), member.name},
                {QStringLiteral("memberId"), member.id},
                {QStringLiteral("permissionLevel"), member.permissionLevel},
                {QStringLiteral("token"), member.token},
                {QStringLiteral("clerkId"), member.clerkId},
                {QStringLiteral("warehouseLevel"), member.warehouseLevel},
            };
    }
    return {};
}
