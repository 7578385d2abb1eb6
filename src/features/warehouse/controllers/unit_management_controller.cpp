/*
 * Shows the goods kinds, the goods of the selected kind with their unit conversion, and the two
 * lists of unit names, and stores changes to them. Reads run on the read pool and are matched to a
 * ticket per list, while writes go straight through the main database and are followed by a fresh
 * read or an update in memory. The unit names exist twice: m_stored holds what the database was
 * last known to contain, and m_firstUnits and m_secondUnits hold what is shown, including
 * additions not yet saved.
 */
#include "unit_management_controller.h"

#include "features/warehouse/data/extension_repository.h"
#include "utils/number_text.h"

#include <QLoggingCategory>

#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcUnitManagement, "stockmere.warehouse.units")

int UnitKindModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_kinds.size());
}

QVariant UnitKindModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GoodsCategory& kind = m_kinds.at(index.row());
    switch (role) {
    case KindRole: return kind.kind;
    case Qt::DisplayRole:
    // The placeholder is for display; KindRole still returns the empty string, which is the value
    // a selection has to be matched with.
    case LabelRole: return kind.kind.isEmpty() ? QStringLiteral("未分类") : kind.kind;
    case CountTextRole: return QStringLiteral("%1 个商品").arg(kind.count);
    // An unset optional means nothing is selected, which differs from having selected the kind
    // with the empty name.
    case SelectedRole: return m_selected && *m_selected == kind.kind;
    default: return {};
    }
}

QHash<int, QByteArray> UnitKindModel::roleNames() const
{
    return {{KindRole, "kind"}, {LabelRole, "label"}, {CountTextRole, "countText"}, {SelectedRole, "selected"}};
}

// The selection is kept by name, not by row, so it survives a reload that reorders the kinds.
void UnitKindModel::setKinds(QList<GoodsCategory> kinds)
{
    beginResetModel();
    m_kinds = std::move(kinds);
    endResetModel();
}

void UnitKindModel::setSelected(std::optional<QString> kind)
{
    if (kind == m_selected)
        return;
    m_selected = std::move(kind);
    // The rows that lost and gained the mark are not tracked, so the whole range is announced. An
    // empty list has no first index to announce.
    if (!m_kinds.isEmpty())
        emit dataChanged(index(0), index(int(m_kinds.size()) - 1), {SelectedRole});
}

int UnitGoodsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_goods.size());
}

QVariant UnitGoodsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CategoryProduct& goods = m_goods.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return goods.goodsName;
    case UnitTextRole: return unitText(goods);
    default: return {};
    }
}

QHash<int, QByteArray> UnitGoodsModel::roleNames() const
{
    return {{NameRole, "name"}, {UnitTextRole, "unitText"}};
}

void UnitGoodsModel::setGoods(QList<CategoryProduct> goods)
{
    beginResetModel();
    m_goods = std::move(goods);
    endResetModel();
}

// A conversion needs both names and a factor above 0; with two names and a factor of 0, unitText()
// shows 未设置单位换算.
bool UnitGoodsModel::hasPair(const CategoryProduct& goods)
{
    return !goods.firstUnit.isEmpty() && !goods.secondUnit.isEmpty() && goods.unitNum > 0;
}

QString UnitGoodsModel::unitText(const CategoryProduct& goods)
{
    if (!hasPair(goods))
        return QStringLiteral("未设置单位换算");
    return QStringLiteral("1 ") + goods.firstUnit + QStringLiteral(" = ") + NumberText::formattedNumber(goods.unitNum)
        + QLatin1Char(' ') + goods.secondUnit;
}

UnitManagementController::UnitManagementController(QObject* parent) : QObject(parent) {}

void UnitManagementController::setDatabase(AppDatabase* database)
{
    if (m_database == database)
        return;
    m_database = database;
    emit databaseChanged();
}

QCoro::Task<> UnitManagementController::reloadTask()
{
    // A QCoro task starts running when it is called, so the kinds and units reads are already
    // under way while the goods are awaited. After that first wait just the two local tasks are
    // used, so no member is touched if the controller has gone meanwhile.
    auto kinds = loadKinds();
    auto units = loadUnits();
    if (m_selectedKind)
        co_await loadGoods();
    co_await std::move(kinds);
    co_await std::move(units);
}

QCoro::Task<> UnitManagementController::selectKindTask(QString kind)
{
    // Another kind clears the goods at once, so rows of the old kind never stand under the new
    // one. Selecting the same kind again keeps the rows until the new answer arrives.
    if (!m_selectedKind || *m_selectedKind != kind) {
        m_selectedKind = kind;
        m_kinds.setSelected(kind);
        m_goods.setGoods({});
        m_goodsLoaded = false;
        emit selectionChanged();
        emit loadingChanged();
    }
    co_await loadGoods();
}

QCoro::Task<> UnitManagementController::loadKinds()
{
    if (!m_database)
        co_return;
    const QPointer<UnitManagementController> self(this);
    // Kinds, goods and units count their tickets separately, so reloading one list does not
    // discard a pending answer for another.
    const quint64 ticket = ++m_kindsTicket;
    auto reading = m_database->readPool().run([](LocalDatabase& db) { return ExtensionRepository(db).fetchGoodsCategories(); });
    auto answer = co_await reading;
    if (!self || ticket != m_kindsTicket)
        co_return;
    if (answer.ok()) {
        m_kinds.setKinds(std::move(*answer.value));
    } else {
        qCWarning(lcUnitManagement).noquote() << "cannot read the kinds:" << answer.error;
        emit message(answer.error);
    }
    // Set after a failure too, with the previous rows left in place, so that loading comes to an
    // end.
    m_kindsLoaded = true;
    emit loadingChanged();
}

QCoro::Task<> UnitManagementController::loadGoods()
{
    if (!m_database || !m_selectedKind)
        co_return;
    const QPointer<UnitManagementController> self(this);
    const quint64 ticket = ++m_goodsTicket;
    // The worker gets its own copy, as the selection may change while it reads. Such a change
    // starts another read with a higher ticket, and this answer is then dropped.
    const QString kind = *m_selectedKind;
    auto reading = m_database->readPool().run([kind](LocalDatabase& db) { return ExtensionRepository(db).fetchCategoryProducts(kind); });
    auto answer = co_await reading;
    if (!self || ticket != m_goodsTicket)
        co_return;
    if (answer.ok()) {
        m_goods.setGoods(std::move(*answer.value));
    } else {
        qCWarning(lcUnitManagement).noquote() << "cannot read the goods of a kind:" << answer.error;
        emit message(answer.error);
    }
    m_goodsLoaded = true;
    emit loadingChanged();
}

QCoro::Task<> UnitManagementController::loadUnits()
{
    if (!m_database)
        co_return;
    const QPointer<UnitManagementController> self(this);
    const quint64 ticket = ++m_unitsTicket;
    auto reading = m_database->readPool().run([](LocalDatabase& db) { return ExtensionRepository(db).fetchUnits(); });
    auto answer = co_await reading;
    if (!self || ticket != m_unitsTicket)
        co_return;
    if (answer.ok()) {
        m_stored = std::move(*answer.value);
        // A successful read replaces the shown lists, and with them additions that were not saved,
        // which is why the edited flag is cleared.
        m_firstUnits = m_stored.firstUnits;
        m_secondUnits = m_stored.secondUnits;
        m_unitsEdited = false;
        // Unlike the other two lists, a failed read does not count as loaded. addUnit() and
        // saveUnits() stay refused until one read succeeds, so saveUnits() cannot write lists that
        // were not read yet.
        m_unitsLoaded = true;
    } else {
        qCWarning(lcUnitManagement).noquote() << "cannot read the unit lists:" << answer.error;
        emit message(answer.error);
    }
    emit unitsChanged();
}

QVariant UnitManagementController::openGoods(int row)
{
    const QList<CategoryProduct>& goods = m_goods.goods();
    if (row < 0 || row >= goods.size()) {
        // Forgetting the previous target makes a later saveGoodsUnit() do nothing instead of
        // writing to goods opened earlier.
        m_target.reset();
        return {};
    }
    const CategoryProduct& item = goods.at(row);
    // Remembered by kind and name, because the row may point to other goods after a reload.
    m_target = Target {item.goodsKind, item.goodsName};
    // Goods without any unit data return an empty value but remain the target, so a first pair can
    // be saved. A half-filled pair, such as a first unit alone, is still returned to prefill the
    // dialog.
    if (item.firstUnit.isEmpty() && item.secondUnit.isEmpty() && item.unitNum <= 0)
        return {};
    return QVariantMap {{QStringLiteral("firstUnit"), item.firstUnit},
                        {QStringLiteral("secondUnit"), item.secondUnit},
                        {QStringLiteral("factor"), item.unitNum}};
}

// Writes both lists together. Callers change their lists in memory only after true, so a failed
// write leaves them as they were.
bool UnitManagementController::store(const QStringList& first, const QStringList& second)
{
    if (!m_database)
        return false;
    try {
        ExtensionRepository(m_database->database()).saveUnits(first, second);
    } catch (const std::exception& error) {
        qCWarning(lcUnitManagement) << "cannot store the unit lists:" << error.what();
        emit message(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

QStringList UnitManagementController::addDialogUnit(bool firstLevel, const QString& name)
{
    const QString unit = name.trimmed();
    // Built on the stored lists, not the shown ones, so unsaved additions of the tab are not
    // written along. With 箱 stored and 包 added but unsaved, adding 盒 stores 箱 and 盒, while the tab
    // shows 箱, 包 and 盒.
    UnitSettings next = m_stored;
    QStringList& level = firstLevel ? next.firstUnits : next.secondUnits;
    if (!unit.isEmpty() && !level.contains(unit)) {
        level.append(unit);
        if (store(next.firstUnits, next.secondUnits)) {
            m_stored = next;
            // The unit data tab shows it too, beside its own additions not yet stored.
            QStringList& shown = firstLevel ? m_firstUnits : m_secondUnits;
            if (!shown.contains(unit))
                shown.append(unit);
            emit unitsChanged();
        }
    }
    // After a blank name, a duplicate or a failed write this is the unchanged stored list, so the
    // dialog does not offer a unit that was not stored.
    return firstLevel ? m_stored.firstUnits : m_stored.secondUnits;
}

void UnitManagementController::saveGoodsUnit(const QString& firstUnit, const QString& secondUnit, double factor)
{
    if (!m_database || !m_target)
        return;
    // Taking the target out makes the call one-shot: whether or not the write succeeds,
    // openGoods() has to run again before another save.
    const Target target = *std::exchange(m_target, std::nullopt);
    try {
        ExtensionRepository(m_database->database())
            .saveProductUnit(firstUnit, target.kind, target.name, secondUnit, factor);
    } catch (const std::exception& error) {
        qCWarning(lcUnitManagement) << "cannot store a unit pair:" << error.what();
        emit message(QString::fromUtf8(error.what()));
        return;
    }
    // Neither task is awaited; they run on by themselves and report through unitsChanged and
    // loadingChanged.
    loadUnits();
    loadGoods();
}

bool UnitManagementController::addUnit(bool firstLevel, const QString& name)
{
    const QString unit = name.trimmed();
    QStringList& level = firstLevel ? m_firstUnits : m_secondUnits;
    // Names are compared after trimming and with case, so 箱 with spaces around it counts as a
    // duplicate of 箱. The addition stays in memory until a save.
    if (!m_unitsLoaded || unit.isEmpty() || level.contains(unit))
        return false;
    level.append(unit);
    m_unitsEdited = true;
    emit unitsChanged();
    return true;
}

void UnitManagementController::removeUnit(bool firstLevel, const QString& name)
{
    // Works on copies, so the shown lists are untouched if the write fails.
    QStringList first = m_firstUnits;
    QStringList second = m_secondUnits;
    if ((firstLevel ? first : second).removeAll(name) == 0)
        return;
    // Unlike an addition, a removal is written immediately. It writes the shown lists, so
    // additions still waiting to be saved are stored with it and nothing is left marked as edited.
    if (!store(first, second))
        return;
    m_firstUnits = first;
    m_secondUnits = second;
    m_stored = {first, second};
    m_unitsEdited = false;
    emit unitsChanged();
    emit message(QStringLiteral("已删除「") + name + QStringLiteral("」"));
    loadUnits();
}

void UnitManagementController::saveUnits()
{
    // store() comes last in the condition, so nothing is written unless the lists were loaded and
    // edited.
    if (!m_unitsLoaded || !m_unitsEdited || !store(m_firstUnits, m_secondUnits))
        return;
    // Stored: a second press has nothing left to save.
    m_stored = {m_firstUnits, m_secondUnits};
    m_unitsEdited = false;
    emit unitsChanged();
    emit message(QStringLiteral("单位数据已保存"));
    loadUnits();
}
