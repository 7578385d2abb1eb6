#pragma once

#include "features/auth/data/auth_model.h"
#include "features/profile/data/profile_data_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The team management view's actions: adding a clerk and setting a clerk's
// permission level, each with its busy state and its message.
class TeamController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileDataModel* profileData READ profileData WRITE setProfileData NOTIFY dependenciesChanged)
    Q_PROPERTY(AuthModel* authModel READ authModel WRITE setAuthModel NOTIFY dependenciesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantList permissionLevels READ permissionLevels CONSTANT)

public:
    struct Level {
        QString name;
        QString description;
    };
    // The nine levels, highest first; the ninth is the one character U+2168.
    static const QList<Level>& levels();

    explicit TeamController(QObject* parent = nullptr);

    ProfileDataModel* profileData() const { return m_profile; }
    void setProfileData(ProfileDataModel* model);
    AuthModel* authModel() const { return m_auth; }
    void setAuthModel(AuthModel* model);
    bool busy() const { return m_busy; }
    QVariantList permissionLevels() const;

    // The shop name from the text dialog; an empty answer changes nothing.
    Q_INVOKABLE void renameShop(const QString& name) { renameShopTask(name); }
    QCoro::Task<> renameShopTask(QString name);

    Q_INVOKABLE void addStaff(const QString& name) { addStaffTask(name); }
    Q_INVOKABLE void setPermission(const QString& clerkId, const QString& name, const QString& level)
    {
        setPermissionTask(clerkId, name, level);
    }
    QCoro::Task<> addStaffTask(QString name);
    QCoro::Task<> setPermissionTask(QString clerkId, QString name, QString level);

signals:
    void dependenciesChanged();
    void busyChanged();
    void message(const QString& text);
    void permissionSaved();
    void permissionFailed(const QString& error);

private:
    void setBusy(bool busy);

    QPointer<ProfileDataModel> m_profile;
    QPointer<AuthModel> m_auth;
    bool m_busy = false;
};

// The warehouse dialog of one clerk: which of the ten warehouses are ticked,
// and the level text that confirming sends.
class WarehouseAccessController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileDataModel* profileData READ profileData WRITE setProfileData NOTIFY dependenciesChanged)
    Q_PROPERTY(QVariantList selected READ selectedList NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static inline const QString kAllLevel = QStringLiteral("1,2,3,4,5,6,7,8,9,10");

    explicit WarehouseAccessController(QObject* parent = nullptr);

    // The warehouses a level text grants: all for "" and the full list, else
    // the numbers in it that lie in 1 … 10.
    static QSet<int> selectionFor(const QString& level);
    // The text to store: ascending numbers joined by ",".
    static QString levelFor(const QSet<int>& selection);

    ProfileDataModel* profileData() const { return m_profile; }
    void setProfileData(ProfileDataModel* model);
    const QSet<int>& selection() const { return m_selection; }
    QVariantList selectedList() const;
    bool allSelected() const { return m_selection.size() == 10; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void begin(const QString& clerkId, const QString& name, const QString& level);
    Q_INVOKABLE bool isSelected(int id) const { return m_selection.contains(id); }
    Q_INVOKABLE void toggle(int id);
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void confirm() { confirmTask(); }
    QCoro::Task<> confirmTask();

signals:
    void dependenciesChanged();
    void selectionChanged();
    void busyChanged();
    void message(const QString& text);
    void saved();

private:
    QPointer<ProfileDataModel> m_profile;
    QString m_clerkId;
    QString m_name;
    QSet<int> m_selection;
    bool m_busy = false;
};
