#pragma once

#include "features/warehouse/models/extension_records.h"
#include "ui/app_database.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

// The kinds of warehouse 1 with their number of goods.
class UnitKindModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, LabelRole, CountTextRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setKinds(QList<GoodsCategory> kinds);
    // None selects nothing.
    void setSelected(std::optional<QString> kind);

private:
    QList<GoodsCategory> m_kinds;
    std::optional<QString> m_selected;
};

// The goods of one kind with their unit pair.
class UnitGoodsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, UnitTextRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setGoods(QList<CategoryProduct> goods);
    const QList<CategoryProduct>& goods() const { return m_goods; }

    // "1 箱 = 12 瓶", or "未设置单位换算" without a complete pair.
    static QString unitText(const CategoryProduct& goods);
    static bool hasPair(const CategoryProduct& goods);

private:
    QList<CategoryProduct> m_goods;
};

// The unit management view: the unit pair of each goods of warehouse 1 and
// the two lists of unit names. Additions to the lists stay on screen until
// "保存"; a removal stores the lists as shown at once.
class UnitManagementController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(UnitKindModel* kinds READ kinds CONSTANT)
    Q_PROPERTY(UnitGoodsModel* goods READ goods CONSTANT)
    Q_PROPERTY(bool kindSelected READ kindSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool kindsLoaded READ kindsLoaded NOTIFY loadingChanged)
    Q_PROPERTY(bool goodsLoaded READ goodsLoaded NOTIFY loadingChanged)
    Q_PROPERTY(bool unitsLoaded READ unitsLoaded NOTIFY unitsChanged)
    Q_PROPERTY(QStringList firstUnits READ firstUnits NOTIFY unitsChanged)
    Q_PROPERTY(QStringList secondUnits READ secondUnits NOTIFY unitsChanged)
    // A unit was added since the lists were read.
    Q_PROPERTY(bool unitsEdited READ unitsEdited NOTIFY unitsChanged)
    // The stored lists, which the goods-unit dialog offers.
    Q_PROPERTY(QStringList storedFirstUnits READ storedFirstUnits NOTIFY unitsChanged)
    Q_PROPERTY(QStringList storedSecondUnits READ storedSecondUnits NOTIFY unitsChanged)

public:
    explicit UnitManagementController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    UnitKindModel* kinds() { return &m_kinds; }
    UnitGoodsModel* goods() { return &m_goods; }
    bool kindSelected() const { return m_selectedKind.has_value(); }
    bool kindsLoaded() const { return m_kindsLoaded; }
    bool goodsLoaded() const { return m_goodsLoaded; }
    bool unitsLoaded() const { return m_unitsLoaded; }
    QStringList firstUnits() const { return m_firstUnits; }
    QStringList secondUnits() const { return m_secondUnits; }
    bool unitsEdited() const { return m_unitsEdited; }
    QStringList storedFirstUnits() const { return m_stored.firstUnits; }
    QStringList storedSecondUnits() const { return m_stored.secondUnits; }

    Q_INVOKABLE void reload() { reloadTask(); }
    QCoro::Task<> reloadTask();
    Q_INVOKABLE void selectKind(const QString& kind) { selectKindTask(kind); }
    QCoro::Task<> selectKindTask(QString kind);

    // The goods-unit dialog of one goods: its current pair ({firstUnit,
    // secondUnit, factor}) or null. The goods is remembered for the answer.
    Q_INVOKABLE QVariant openGoods(int row);
    // A unit name added inside the dialog, stored at once; the list of that level.
    Q_INVOKABLE QStringList addDialogUnit(bool firstLevel, const QString& name);
    // The pair chosen in the dialog, for the goods opened last.
    Q_INVOKABLE void saveGoodsUnit(const QString& firstUnit, const QString& secondUnit, double factor);

    // A new name joins the list on screen; false when it is blank or there already.
    Q_INVOKABLE bool addUnit(bool firstLevel, const QString& name);
    // Removes the name and stores both lists as shown.
    Q_INVOKABLE void removeUnit(bool firstLevel, const QString& name);
    // Stores both lists as shown.
    Q_INVOKABLE void saveUnits();

signals:
    void databaseChanged();
    void selectionChanged();
    void loadingChanged();
    void unitsChanged();
    // A text for the snack bar.
    void message(const QString& text);

private:
    struct Target {
        QString kind;
        QString name;
    };
    QCoro::Task<> loadKinds();
    QCoro::Task<> loadGoods();
    QCoro::Task<> loadUnits();
    bool store(const QStringList& first, const QStringList& second);

    QPointer<AppDatabase> m_database;
    UnitKindModel m_kinds;
    UnitGoodsModel m_goods;
    std::optional<QString> m_selectedKind;
    std::optional<Target> m_target;
    UnitSettings m_stored;
    QStringList m_firstUnits;
    QStringList m_secondUnits;
    bool m_unitsEdited = false;
    bool m_kindsLoaded = false;
    bool m_goodsLoaded = false;
    bool m_unitsLoaded = false;
    quint64 m_kindsTicket = 0;
    quint64 m_goodsTicket = 0;
    quint64 m_unitsTicket = 0;
};
