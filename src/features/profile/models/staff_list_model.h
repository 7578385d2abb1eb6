#pragma once

#include "features/auth/models/user_model.h"

#include <QAbstractListModel>
#include <QList>

// How a clerk is shown on the team view.
struct StaffMember {
    QString name;            // the user name, or the clerk id when it is empty
    QString id;              // the clerk id, or the table id when it is empty
    QString permissionLevel; // "I级" when the server holds none
    QString token;
    QString clerkId;
    QString warehouseLevel;

    static StaffMember fromClerk(const ClerkModel& clerk);
    bool operator==(const StaffMember&) const = default;
};

// The clerks of the shop as rows for the staff list.
class StaffListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        IdRole,
        PermissionLevelRole,
        TokenRole,
        ClerkIdRole,
        WarehouseLevelRole,
    };

    explicit StaffListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_members.size()); }
    const QList<StaffMember>& members() const { return m_members; }
    // Replaces all rows, or only updates the changed ones when the clerks stay the same.
    void setClerks(const QList<ClerkModel>& clerks);
    // The row of the given clerk as a map for a dialog, empty when none.
    Q_INVOKABLE QVariantMap memberByClerkId(const QString& clerkId) const;

signals:
    void countChanged();

private:
    QList<StaffMember> m_members;
};
