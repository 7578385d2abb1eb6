#pragma once

#include "storage/json_file_store.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

// The functions the dashboard offers, in declaration order; the stored form of
// an id is its name.
enum class HomeFunctionId {
    preview,
    stockIn,
    stockOut,
    statistics,
    cashier,
    combo,
    stocktaking,
    revenue,
    sorting,
    replenishment,
    warehouse,
    transfer,
    purchaseSales,
    productSpecs,
    unitManagement,
    creditManagement,
    inventoryWarning,
    xlsBuild,
};

// Where a function may stand: first or second on the home column, anywhere on
// it, on either side, or only in the more-features list.
enum class HomeFnConstraint { pinnedTop, fixedSecond, homeLocked, flexible, moreLocked };

// The four workspace sections of the dashboard.
enum class DashboardSection { preview, stockIn, stockOut, statistics };

struct HomeFunctionDef {
    HomeFunctionId id;
    HomeFnConstraint constraint;
    QString labelZh;
    QString labelEn;
    QString icon;   // a Material icon name
    QString accent; // "#RRGGBB"
    std::optional<DashboardSection> section;
    QString descriptionZh;
    QString descriptionEn;
};

inline constexpr std::size_t kHomeFunctionCount = 18;
const std::array<HomeFunctionId, kHomeFunctionCount>& allHomeFunctionIds();
const HomeFunctionDef& homeFnDef(HomeFunctionId id);
QString homeFunctionName(HomeFunctionId id);
std::optional<HomeFunctionId> homeFunctionFromName(const QString& name);
QString constraintName(HomeFnConstraint constraint);
QString sectionName(DashboardSection section);

// The user's arrangement of the functions: the home column and the
// more-features list, kept valid by normalisation and saved in
// "home_functions.json" on every change.
class HomeFunctionsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList home READ homeNames NOTIFY changed)
    Q_PROPERTY(QStringList more READ moreNames NOTIFY changed)
    Q_PROPERTY(QStringList homeMovable READ homeMovableNames NOTIFY changed)

public:
    static inline const QString kFileName = QStringLiteral("home_functions.json");

    explicit HomeFunctionsModel(const QString& supportDirectory, QObject* parent = nullptr);

    QList<HomeFunctionId> home() const { return m_home; }
    QList<HomeFunctionId> more() const { return m_more; }
    // The home ids after the first and the second, which stay where they are.
    QList<HomeFunctionId> homeMovable() const;

    QStringList homeNames() const;
    QStringList moreNames() const;
    QStringList homeMovableNames() const;

    // Reads the file; a missing, damaged or hand-edited one is normalised, never
    // fatal. Announces the change and writes nothing.
    void restore();

    Q_INVOKABLE void reorderHomeMovable(int oldIndex, int newIndex);
    Q_INVOKABLE void reorderMore(int oldIndex, int newIndex);
    void moveToMore(HomeFunctionId id);
    void moveToHome(HomeFunctionId id);
    Q_INVOKABLE void moveToMore(const QString& name);
    Q_INVOKABLE void moveToHome(const QString& name);

    // What a view draws for a function: labels, descriptions, icon, accent,
    // constraint and section names.
    Q_INVOKABLE QVariantMap definition(const QString& name) const;

signals:
    void changed();

private:
    void _normalize();
    void commit();

    JsonFileStore m_store;
    QList<HomeFunctionId> m_home;
    QList<HomeFunctionId> m_more;
};
