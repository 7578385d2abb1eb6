#pragma once

#include "models/warehouse_model.h"
#include "ui/app_database.h"
#include "ui/operation_guard.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The ten warehouse tiles: number, shown name, total stock, whether current.
class WarehouseTileModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { WarehouseIdRole = Qt::UserRole + 1, NameRole, TotalRole, CurrentRole };

    explicit WarehouseTileModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QMap<int, QString>& names, const QMap<int, double>& totals, int activeId);

private:
    struct Tile {
        QString name;
        double total = 0;
        bool current = false;
        bool operator==(const Tile&) const = default;
    };
    QList<Tile> m_tiles;
};

// The warehouse management view and the dashboard's switcher: totals per
// warehouse, switching, renaming and clearing behind the operation password.
class WarehouseListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY dependenciesChanged)
    Q_PROPERTY(WarehouseModel* warehouseModel READ warehouseModel WRITE setWarehouseModel NOTIFY dependenciesChanged)
    Q_PROPERTY(OperationGuard* guard READ guard WRITE setGuard NOTIFY dependenciesChanged)
    Q_PROPERTY(WarehouseTileModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY totalsChanged)
    Q_PROPERTY(double totalSum READ totalSum NOTIFY totalsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit WarehouseListController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    WarehouseModel* warehouseModel() const { return m_warehouses; }
    void setWarehouseModel(WarehouseModel* model);
    OperationGuard* guard() const { return m_guard; }
    void setGuard(OperationGuard* guard) { m_guard = guard; emit dependenciesChanged(); }
    WarehouseTileModel* tiles() { return &m_tiles; }
    bool loaded() const { return m_loaded; }
    double totalSum() const;
    bool busy() const { return m_busy; }
    const QMap<int, double>& totals() const { return m_totals; }

    // A typed confirmation names the warehouse when it equals the name once trimmed.
    static bool confirmsName(const QString& typed, const QString& name);
    // Two decimals, as every total here is shown.
    Q_INVOKABLE static QString formatTotal(double value);

    // Reads the totals of all ten warehouses.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void switchTo(int id);
    Q_INVOKABLE void rename(int id, const QString& name);
    Q_INVOKABLE void clearWarehouse(int id, const QString& typedName) { clearWarehouseTask(id, typedName); }
    QCoro::Task<> clearWarehouseTask(int id, QString typedName);

signals:
    void dependenciesChanged();
    void totalsChanged();
    void busyChanged();
    // A text for the floating message.
    void message(const QString& text);

private:
    void refreshTiles();

    QPointer<AppDatabase> m_database;
    QPointer<WarehouseModel> m_warehouses;
    QPointer<OperationGuard> m_guard;
    WarehouseTileModel m_tiles;
    QMap<int, double> m_totals;
    bool m_loaded = false;
    bool m_busy = false;
};
