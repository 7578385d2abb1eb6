/*
 * Turns combinations or pre-stock orders, and the lines of one being edited, into display text for
 * list views. The tile model keeps its owners and their done flags as two lists matched by
 * position, and shows them through m_rows, a list of indexes into m_owners. refilter() rebuilds
 * m_rows when the owners or the filter change, so a shown row must go through m_rows before either
 * list is read. The line model has no such step: its rows are the positions in m_lines.
 */
#include "features/cashier/models/combo_models.h"

#include "features/cashier/data/combination_repository.h"

namespace {

QString money(double value)
{
    return QStringLiteral("¥") + QString::number(value, 'f', 2);
}

} // namespace

// ---------------------------------------------------------------- tiles

ComboTileModel::ComboTileModel(QObject* parent) : QAbstractListModel(parent) {}

// Flags belong to owners by position. Where `done` is the shorter list, value() yields false, so
// the remaining owners count as pending.
void ComboTileModel::setOwners(QList<CombinationModel> owners, QList<bool> done)
{
    beginResetModel();
    m_owners = std::move(owners);
    m_done = std::move(done);
    refilter();
    endResetModel();
}

void ComboTileModel::setDoneFilter(std::optional<bool> done)
{
    // A reset makes views drop their selection and current item, so an unchanged filter must not
    // cause one.
    if (done == m_filter)
        return;
    beginResetModel();
    m_filter = done;
    refilter();
    endResetModel();
}

// Changes the row count, so callers wrap it in a model reset. With flags {true, false, true}, a
// filter of false leaves m_rows = {1}, and no filter gives {0, 1, 2}.
void ComboTileModel::refilter()
{
    m_rows.clear();
    for (qsizetype i = 0; i < m_owners.size(); ++i) {
        if (!m_filter || m_done.value(i) == *m_filter)
            m_rows.append(int(i));
    }
}

// The pointer leads into m_owners and must not be kept across a call to setOwners().
const CombinationModel* ComboTileModel::ownerAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_owners.at(m_rows.at(row)) : nullptr;
}

bool ComboTileModel::doneAt(int row) const
{
    return row >= 0 && row < m_rows.size() && m_done.value(m_rows.at(row));
}

QString ComboTileModel::summaryText(const CombinationModel& owner)
{
    return QString::number(owner.goods.size()) + QStringLiteral(" 种商品  ¥")
        + QString::number(owner.totalMoney, 'f', 2);
}

QString ComboTileModel::linesText(const QList<CombinationGoodsItem>& goods)
{
    QStringList parts;
    parts.reserve(goods.size());
    for (const CombinationGoodsItem& line : goods)
        parts.append(line.goodsName + QStringLiteral("×") + CombinationRepository::_fmt(line.count));
    return parts.join(QStringLiteral("，"));
}

int ComboTileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ComboTileModel::data(const QModelIndex& index, int role) const
{
    // Also rejects rows past the end, which keeps the at() calls below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CombinationModel& owner = m_owners.at(m_rows.at(index.row()));
    switch (role) {
    case NameRole: return owner.name;
    case SummaryRole: return summaryText(owner);
    case LinesRole: return linesText(owner.goods);
    case DoneRole: return m_done.value(m_rows.at(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> ComboTileModel::roleNames() const
{
    return {{NameRole, "name"}, {SummaryRole, "summary"}, {LinesRole, "lines"}, {DoneRole, "done"}};
}

// ---------------------------------------------------------------- edit lines

ComboLineModel::ComboLineModel(QObject* parent) : QAbstractListModel(parent) {}

void ComboLineModel::setLines(QList<CombinationGoodsItem> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void ComboLineModel::append(const CombinationGoodsItem& line)
{
    const int row = int(m_lines.size());
    // Views must hear of the new row before the list grows; first and last are equal because one
    // line is added.
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
}

void ComboLineModel::removeAt(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
}

int ComboLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ComboLineModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CombinationGoodsItem& line = m_lines.at(index.row());
    switch (role) {
    case TitleRole: return line.goodsKind + QLatin1Char('-') + line.goodsName;
    case SubtitleRole:
        return QStringLiteral("每套 ") + CombinationRepository::_fmt(line.count) + line.firstUnit
            + QStringLiteral("  × ") + money(line.unitPrice);
    default: return {};
    }
}

QHash<int, QByteArray> ComboLineModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}
