/*
 * Shows each warehouse's name, total and active mark as tiles, and carries out switching, renaming
 * and clearing. Names and the active id come from WarehouseModel, totals from the database through
 * ExtensionRepository, and refreshTiles merges both into the tile model. The warehouse model's
 * changed signal triggers that merge by itself, but totals are read only by reload, which must be
 * called once a database is set. Repository errors are caught here and passed on as message
 * signals.
 */
#include "warehouse_list_controller.h"

#include "features/warehouse/data/extension_repository.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWarehouseList, "stockmere.profile.warehouses")

WarehouseTileModel::WarehouseTileModel(QObject* parent) : QAbstractListModel(parent)
{
    // The rows are created once and only overwritten later, so position stands for identity: data
    // and update both take the id as row + 1, which needs kFirst to be 1.
    for (int id = WarehouseModel::kFirst; id <= WarehouseModel::kLast; ++id)
        m_tiles.append({WarehouseModel::defaultName(id), 0, id == WarehouseModel::kFirst});
}

int WarehouseTileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant WarehouseTileModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tile& tile = m_tiles.at(index.row());
    switch (role) {
    case WarehouseIdRole: return index.row() + 1;
    case Qt::DisplayRole:
    case NameRole: return tile.name;
    case TotalRole: return tile.total;
    case CurrentRole: return tile.current;
    default: return {};
    }
}

QHash<int, QByteArray> WarehouseTileModel::roleNames() const
{
    return {{WarehouseIdRole, "warehouseId"}, {NameRole, "name"}, {TotalRole, "total"}, {CurrentRole, "current"}};
}

void WarehouseTileModel::update(const QMap<int, QString>& names, const QMap<int, double>& totals, int activeId)
{
    for (int row = 0; row < m_tiles.size(); ++row) {
        const int id = row + 1;
        // An id missing from a map falls back to its default name or to 0. With totals {1: 12.5}
        // and activeId 1, row 0 gets 12.5 and true, row 1 gets 0 and false.
        const Tile tile {names.value(id, WarehouseModel::defaultName(id)), totals.value(id, 0), id == activeId};
        if (tile == m_tiles.at(row))
            continue;
        m_tiles[row] = tile;
        emit dataChanged(index(row), index(row));
    }
}

WarehouseListController::WarehouseListController(QObject* parent) : QObject(parent) {}

void WarehouseListController::setDatabase(AppDatabase* database)
{
    if (m_database == database)
        return;
    m_database = database;
    emit dependenciesChanged();
}

void WarehouseListController::setWarehouseModel(WarehouseModel* model)
{
    if (m_warehouses == model)
        return;
    // Without this, the former model's changed signal would go on refreshing the tiles after the
    // swap.
    if (m_warehouses)
        disconnect(m_warehouses, nullptr, this, nullptr);
    m_warehouses = model;
    if (m_warehouses)
        connect(m_warehouses, &WarehouseModel::changed, this, &WarehouseListController::refreshTiles);
    refreshTiles();
    emit dependenciesChanged();
}

double WarehouseListController::totalSum() const
{
    double sum = 0;
    for (const double total : m_totals)
        sum += total;
    return sum;
}

bool WarehouseListController::confirmsName(const QString& typed, const QString& name)
{
    return typed.trimmed() == name;
}

QString WarehouseListController::formatTotal(double value)
{
    return QString::number(value, 'f', 2);
}

void WarehouseListController::refreshTiles()
{
    if (!m_warehouses)
        return;
    m_tiles.update(m_warehouses->allNames(), m_totals, m_warehouses->activeId());
}

void WarehouseListController::reload()
{
    if (!m_database)
        return;
    try {
        ExtensionRepository repository(m_database->database());
        // If the read throws, neither assignment happens, so the former totals and loaded flag
        // stay and the refresh below shows them again.
        m_totals = repository.fetchWarehouseGoodsCounts();
        m_loaded = true;
    } catch (const std::exception& error) {
        qCWarning(lcWarehouseList) << "cannot read the warehouse totals:" << error.what();
        emit message(QString::fromUtf8(error.what()));
    }
    refreshTiles();
    emit totalsChanged();
}

void WarehouseListController::switchTo(int id)
{
    if (!m_warehouses || !m_warehouses->switchTo(id))
        return;
    emit message(QStringLiteral("已切换到「") + m_warehouses->nameOf(id) + QStringLiteral("」"));
}

void WarehouseListController::rename(int id, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!m_warehouses || !WarehouseModel::isValidId(id) || trimmed.isEmpty())
        return;
    // The model is renamed before the store, since allNames() must already hold the new name when
    // it is written. A failed store reports its error and ends before the success message.
    m_warehouses->rename(id, trimmed);
    // The names travel with the synced database too.
    if (m_database) {
        try {
            ExtensionRepository(m_database->database()).saveWarehouseNames(m_warehouses->allNames());
        } catch (const std::exception& error) {
            qCWarning(lcWarehouseList) << "cannot store the warehouse names:" << error.what();
            emit message(QString::fromUtf8(error.what()));
            return;
        }
    }
    emit message(QStringLiteral("仓库已重命名为「") + trimmed + QStringLiteral("」"));
}

QCoro::Task<> WarehouseListController::clearWarehouseTask(int id, QString typedName)
{
    // The busy check turns away a second clearing while the first still waits for its
    // confirmation.
    if (!m_warehouses || !m_database || !WarehouseModel::isValidId(id) || m_busy)
        co_return;
    // Taken before the wait, so the closing message shows the name that was typed and matched,
    // even if the warehouse is renamed meanwhile.
    const QString name = m_warehouses->nameOf(id);
    if (!confirmsName(typedName, name)) {
        emit message(QStringLiteral("仓库名不一致，清空失败"));
        co_return;
    }
    QPointer<WarehouseListController> self(this);
    m_busy = true;
    emit busyChanged();
    bool confirmed = false;
    // Without a guard the flag stays false and nothing is cleared.
    if (m_guard)
        confirmed = co_await m_guard->confirm(QStringLiteral("清空仓库"));
    // The controller can be destroyed while the coroutine is suspended; self lives in the
    // coroutine's frame, so it must be tested before a member is touched.
    if (!self)
        co_return;
    m_busy = false;
    emit busyChanged();
    // The database is tested again because its QPointer may have become null during the wait.
    if (!confirmed || !m_database)
        co_return;
    try {
        ExtensionRepository(m_database->database()).clearWarehouseInventory(id);
    } catch (const std::exception& error) {
        qCWarning(lcWarehouseList) << "cannot clear warehouse" << id << error.what();
        emit message(QString::fromUtf8(error.what()));
        co_return;
    }
    emit message(QStringLiteral("「") + name + QStringLiteral("」库存已清空"));
    reload();
}
