/*
 * Lets the user reorder goods kinds, and the goods within one kind, and writes an order only on
 * request. Rows are read through the read pool into two list models; moves change only those
 * models and set a changed flag, and save() sends the names in their present order to the
 * repository. Each list has its own ticket, so an answer overtaken by a newer reading of the same
 * list is ignored. Both models share reorderTarget, which turns a drop gap into a final row.
 */
#include "goods_sorting_controller.h"

#include "database/database_read_pool.h"
#include "features/warehouse/data/extension_repository.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcSorting, "stockmere.sorting")

int reorderTarget(int from, int gap, int count)
{
    // The gap may equal count, which means behind the last row, while from must name an existing
    // row. An empty list therefore refuses every move.
    if (from < 0 || from >= count || gap < 0 || gap > count)
        return -1;
    // With four rows and from 1, gap 4 lands on row 3 and gap 0 on row 0. Gaps 1 and 2 both border
    // the row itself, give target 1 and so return -1.
    const int target = gap > from ? gap - 1 : gap;
    return target == from ? -1 : target;
}


// ---------------------------------------------------------------- kinds

int SortKindModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size());
}

QHash<int, QByteArray> SortKindModel::roleNames() const
{
    return {{KindRole, "kind"}, {LabelRole, "label"}, {CountTextRole, "countText"}};
}

QVariant SortKindModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.row() < 0 || index.row() >= m_categories.size())
        return {};
    const GoodsCategory& category = m_categories.at(index.row());
    switch (role) {
    case KindRole: return category.kind;
    // The label replaces an empty kind with a readable text, while KindRole keeps the raw value
    // that identifies the kind.
    case LabelRole: return GoodsSortingController::kindLabel(category.kind);
    case CountTextRole: return QString::number(category.count) + QStringLiteral(" 个商品");
    }
    return {};
}

void SortKindModel::setCategories(QList<GoodsCategory> categories)
{
    // Counted before the swap, so that countChanged goes out only when the number of rows really
    // differs.
    const int before = rowCount();
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
    if (before != rowCount())
        emit countChanged();
}

bool SortKindModel::move(int from, int gap)
{
    const int target = reorderTarget(from, gap, rowCount());
    if (target < 0)
        return false;
    // Qt wants the destination numbered as before the move, which is the gap, while QList::move
    // wants the final index. Moving row 1 to gap 4 is announced as 4 but carried out as 3. Qt
    // rejects a move onto the row's own edges; reorderTarget has already ruled those out.
    beginMoveRows({}, from, from, {}, gap);
    m_categories.move(from, target);
    endMoveRows();
    return true;
}

// ---------------------------------------------------------------- goods

int SortGoodsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QHash<int, QByteArray> SortGoodsModel::roleNames() const
{
    return {{NameRole, "goodsName"}, {PositionRole, "position"}, {StockTextRole, "stockText"}};
}

QVariant SortGoodsModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.row() < 0 || index.row() >= m_products.size())
        return {};
    const CategoryProduct& product = m_products.at(index.row());
    switch (role) {
    case NameRole: return product.goodsName;
    // Counted from 1 and derived from the row, not stored, so a move changes it for other rows as
    // well.
    case PositionRole: return index.row() + 1;
    case StockTextRole:
        return QStringLiteral("库存: ") + NumberText::fixedText(product.count, 2) + QLatin1Char(' ') + product.firstUnit;
    }
    return {};
}

void SortGoodsModel::setProducts(QList<CategoryProduct> products)
{
    const int before = rowCount();
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
    if (before != rowCount())
        emit countChanged();
}

bool SortGoodsModel::move(int from, int gap)
{
    const int target = reorderTarget(from, gap, rowCount());
    if (target < 0)
        return false;
    beginMoveRows({}, from, from, {}, gap);
    m_products.move(from, target);
    endMoveRows();
    // The position numbers of the rows between the two places changed.
    const int first = std::min(from, target);
    // Dragging row 4 to gap 1 lands it on row 1, and rows 1 to 4 all get a new number.
    const int last = std::max(from, target);
    emit dataChanged(index(first), index(last), {PositionRole});
    return true;
}

// ---------------------------------------------------------------- controller

GoodsSortingController::GoodsSortingController(QObject* parent) : QObject(parent) {}

void GoodsSortingController::setDatabase(AppDatabase* database)
{
    // Only the pointer is taken over here; reading starts with load() or selectKind().
    if (database == m_database)
        return;
    m_database = database;
    emit databaseChanged();
}

QString GoodsSortingController::kindLabel(const QString& kind)
{
    return kind.isEmpty() ? QStringLiteral("未分类") : kind;
}

QString GoodsSortingController::selectedLabel() const
{
    // No selection gives an empty text, whereas a selected kind with an empty name gives its
    // label. That is why the selection is an optional and not a plain string.
    return m_selected ? kindLabel(*m_selected) : QString();
}

QCoro::Task<> GoodsSortingController::readKinds()
{
    // The controller may be destroyed while the reading is awaited. After the await, self has to
    // be tested before any member is touched, the ticket included.
    const QPointer<GoodsSortingController> self(this);
    if (!m_database)
        co_return;
    // If two readings overlap with tickets 1 and 2, the answer to 1 returns early and leaves the
    // loading flag for 2 to clear.
    const quint64 ticket = ++m_kindsTicket;
    m_loadingKinds = true;
    emit stateChanged();
    m_database->openForReaders();
    auto future =
        m_database->readPool().run([](LocalDatabase& db) { return ExtensionRepository(db).fetchGoodsCategories(); });
    auto outcome = co_await future;
    if (!self || ticket != m_kindsTicket)
        co_return;
    if (!outcome.ok()) {
        qCWarning(lcSorting) << "reading the kinds failed:" << outcome.error;
        emit finished(QStringLiteral("读取失败：") + outcome.error);
    }
    // A failed reading empties the list, so no earlier kinds stay on screen as if they were
    // current.
    m_kinds.setCategories(outcome.ok() ? std::move(*outcome.value) : QList<GoodsCategory>());
    // The rows now stand as they were read, so there is nothing to save; moves not saved before
    // the reading are gone.
    m_kindOrderChanged = false;
    m_loadingKinds = false;
    emit stateChanged();
}

void GoodsSortingController::selectKind(int row)
{
    if (row < 0 || row >= m_kinds.rowCount() || m_saving)
        return;
    // Kept by name and not by row, so reordering the kinds afterwards does not change which one is
    // selected.
    m_selected = m_kinds.categories().at(row).kind;
    m_goodsOrderChanged = false;
    // Emptied before the reading starts, so the goods of the previous kind do not appear under the
    // new label.
    m_goods.setProducts({});
    emit selectionChanged();
    emit stateChanged();
    readGoods();
}

QCoro::Task<> GoodsSortingController::readGoods()
{
    const QPointer<GoodsSortingController> self(this);
    if (!m_database || !m_selected)
        co_return;
    const quint64 ticket = ++m_goodsTicket;
    // The reading works on its own copy, since another kind may be selected before it ends.
    const QString kind = *m_selected;
    m_loadingGoods = true;
    emit stateChanged();
    auto future = m_database->readPool().run(
        [kind](LocalDatabase& db) { return ExtensionRepository(db).fetchCategoryProducts(kind); });
    auto outcome = co_await future;
    if (!self || ticket != m_goodsTicket)
        co_return;
    if (!outcome.ok()) {
        qCWarning(lcSorting) << "reading the goods failed:" << outcome.error;
        emit finished(QStringLiteral("读取失败：") + outcome.error);
    }
    m_goods.setProducts(outcome.ok() ? std::move(*outcome.value) : QList<CategoryProduct>());
    m_goodsOrderChanged = false;
    m_loadingGoods = false;
    emit stateChanged();
}

bool GoodsSortingController::moveKind(int from, int gap)
{
    // The move stands last in the condition, so the model stays untouched while a save or a
    // reading is under way.
    if (m_saving || m_loadingKinds || !m_kinds.move(from, gap))
        return false;
    m_kindOrderChanged = true;
    emit stateChanged();
    return true;
}

bool GoodsSortingController::moveGoods(int from, int gap)
{
    if (m_saving || m_loadingGoods || !m_goods.move(from, gap))
        return false;
    m_goodsOrderChanged = true;
    emit stateChanged();
    return true;
}

void GoodsSortingController::saveKinds()
{
    save(true);
}

void GoodsSortingController::saveGoods()
{
    save(false);
}

void GoodsSortingController::save(bool kinds)
{
    // The kinds need a changed order; the goods need a changed order and a selected kind, whose
    // name the write requires.
    if (m_saving || !m_database || (kinds ? !m_kindOrderChanged : !m_goodsOrderChanged || !m_selected))
        return;
    m_saving = true;
    emit stateChanged();
    QString message;
    try {
        ExtensionRepository repository(m_database->database());
        if (kinds) {
            QStringList order;
            for (const GoodsCategory& category : m_kinds.categories())
                order.append(category.kind);
            repository.saveCategoryOrder(order);
            // Cleared only after the write returned. An exception skips this line, and the order
            // still counts as unsaved.
            m_kindOrderChanged = false;
            message = QStringLiteral("种类顺序已保存");
        } else {
            QStringList names;
            for (const CategoryProduct& product : m_goods.products())
                names.append(product.goodsName);
            repository.saveProductOrderWithinCategory(*m_selected, names);
            m_goodsOrderChanged = false;
            message = QStringLiteral("「") + selectedLabel() + QStringLiteral("」商品顺序已保存");
        }
    } catch (const std::exception& error) {
        // The write was rolled back; the order on screen stays for another try.
        qCWarning(lcSorting) << "saving the order failed:" << error.what();
        message = QStringLiteral("保存失败：") + QString::fromUtf8(error.what());
    }
    // Reached after success and failure alike. The flag falls before finished goes out, so a
    // receiver may start another save or move at once.
    m_saving = false;
    emit stateChanged();
    emit finished(message);
}
