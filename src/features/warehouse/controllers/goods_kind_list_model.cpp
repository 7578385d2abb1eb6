/*
 * Keeps a list of kinds and, beside it, the positions that match the search; the view's rows are
 * those positions. add, rename, remove and moveBefore each edit a copy and pass it to changeTo,
 * which stores it, rebuilds the rows and then signals. load replaces the list without emitting
 * edited, so loading does not look like a user's change.
 */
#include "goods_kind_list_model.h"

#include "features/warehouse/models/picker_search.h"

#include <algorithm>

const QString GoodsKindListModel::kInUse = QStringLiteral("已有商品绑定，不能删除该种类");

int GoodsKindListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GoodsKindListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A row is not a position: with the second and fourth kinds shown, m_rows is {1, 3} and row 1
    // reads m_kinds.at(3).
    const int position = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case KindRole:
        return m_kinds.at(position);
    case PositionRole:
        return position;
    case DeletableRole:
        return canDelete(m_kinds.at(position));
    default:
        return {};
    }
}

QHash<int, QByteArray> GoodsKindListModel::roleNames() const
{
    return {{KindRole, "kind"}, {PositionRole, "position"}, {DeletableRole, "deletable"}};
}

void GoodsKindListModel::setSearchText(const QString& text)
{
    if (m_search == text)
        return;
    m_search = text;
    refresh();
    emit searchTextChanged();
}

bool GoodsKindListModel::canRearrange() const
{
    return m_search.trimmed().isEmpty();
}

void GoodsKindListModel::load(const QStringList& kinds, const QVariantMap& usage)
{
    m_kinds = kinds;
    // Code-unit order, the same on every machine whatever its locale.
    std::sort(m_kinds.begin(), m_kinds.end());
    m_usage = usage;
    refresh();
    emit kindsChanged();
}

bool GoodsKindListModel::canDelete(const QString& kind) const
{
    // A kind missing from the usage map gives an invalid variant, which reads as 0, so it counts
    // as unused.
    return m_usage.value(kind).toDouble() == 0;
}

bool GoodsKindListModel::add(const QString& name)
{
    const QString kind = name.trimmed();
    if (kind.isEmpty() || m_kinds.contains(kind))
        return false;
    // The edit is made on a copy because changeTo compares it with m_kinds to see whether anything
    // changed.
    QStringList kinds = m_kinds;
    kinds.prepend(kind);
    return changeTo(kinds);
}

bool GoodsKindListModel::rename(int position, const QString& name)
{
    const QString kind = name.trimmed();
    if (position < 0 || position >= m_kinds.size() || kind.isEmpty() || m_kinds.at(position) == kind)
        return false;
    QStringList kinds = m_kinds;
    kinds[position] = kind;
    return changeTo(kinds);
}

QString GoodsKindListModel::remove(int position)
{
    if (position < 0 || position >= m_kinds.size())
        return {};
    if (!canDelete(m_kinds.at(position)))
        return kInUse;
    QStringList kinds = m_kinds;
    kinds.removeAt(position);
    changeTo(kinds);
    return {};
}

bool GoodsKindListModel::moveBefore(int from, int to)
{
    if (!canRearrange() || from == to || from < 0 || to < 0 || from >= m_kinds.size() || to >= m_kinds.size())
        return false;
    // With A, B, C, D, moving 0 to 2 gives B, A, C, D, and moving 3 to 1 gives A, D, B, C. Moving
    // 0 to 1 puts A back where it was, so changeTo returns false.
    QStringList kinds = m_kinds;
    const QString kind = kinds.takeAt(from);
    // Taking `from` out shifts every later position down by one.
    kinds.insert(to > from ? to - 1 : to, kind);
    return changeTo(kinds);
}

void GoodsKindListModel::refresh()
{
    const int before = int(m_rows.size());
    beginResetModel();
    m_rows.clear();
    for (int position = 0; position < m_kinds.size(); ++position) {
        if (PickerSearch::matches(m_kinds.at(position), m_search))
            m_rows.append(position);
    }
    endResetModel();
    if (m_rows.size() != before)
        emit countChanged();
}

bool GoodsKindListModel::changeTo(QStringList kinds)
{
    if (kinds == m_kinds)
        return false;
    m_kinds = std::move(kinds);
    // The rows are rebuilt before the signals, so a listener that reads the model finds it in step
    // with the new list.
    refresh();
    emit kindsChanged();
    emit edited(m_kinds);
    return true;
}
