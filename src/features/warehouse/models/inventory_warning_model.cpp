/*
 * Presents stock warnings as a filtered list without copying them: m_items holds all warnings and
 * m_rows the indexes of those shown. Each setter changes one input, runs refilter() inside a model
 * reset and then emits changed(). data() goes from row to index to item and formats the texts on
 * demand, while the low and high counts ignore the filter.
 */
#include "features/warehouse/models/inventory_warning_model.h"

#include <algorithm>

namespace {

// An absent threshold becomes "-" instead of a misleading 0; 12.5 with two decimals becomes
// "12.50".
QString fixed(std::optional<double> value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("-");
}

} // namespace

InventoryWarningModel::InventoryWarningModel(QObject* parent) : QAbstractListModel(parent) {}

int InventoryWarningModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InventoryWarningModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The view's row is a position in m_rows, not in m_items; with the search on, row 0 may be
    // item 7.
    const InventoryWarningItem& item = m_items.at(m_rows.at(index.row()));
    switch (role) {
    case KindRole: return item.goodsKind;
    case Qt::DisplayRole:
    case DisplayNameRole: return item.displayName;
    case IsOverRole: return item.isOver;
    case TitleRole: return item.goodsKind + QStringLiteral(" / ") + item.displayName;
    case DetailRole: return detailText(item);
    case QuantityRole: return QString::number(item.count, 'f', 2) + item.firstUnit;
    case AlertTitleRole: return item.goodsKind + QStringLiteral(" · ") + item.displayName;
    case AlertLimitRole: return alertLimitText(item);
    case AlertCountRole: return QString::number(item.count, 'f', 1) + item.firstUnit;
    default: return {};
    }
}

QHash<int, QByteArray> InventoryWarningModel::roleNames() const
{
    return {{KindRole, "goodsKind"},       {DisplayNameRole, "displayName"}, {IsOverRole, "isOver"},
            {TitleRole, "title"},          {DetailRole, "detail"},           {QuantityRole, "quantity"},
            {AlertTitleRole, "alertTitle"}, {AlertLimitRole, "alertLimit"},  {AlertCountRole, "alertCount"}};
}

QString InventoryWarningModel::detailText(const InventoryWarningItem& item)
{
    return QStringLiteral("更新时间: ") + item.time + QStringLiteral("   下限: ") + fixed(item.minCount, 2)
        + QStringLiteral("   上限: ") + fixed(item.maxCount, 2);
}

QString InventoryWarningModel::alertLimitText(const InventoryWarningItem& item)
{
    // Shows only the limit that was crossed: an upper limit of 100 reads "超上限 100.0".
    return item.isOver ? QStringLiteral("超上限 ") + fixed(item.maxCount, 1)
                       : QStringLiteral("低于下限 ") + fixed(item.minCount, 1);
}

void InventoryWarningModel::setItems(QList<InventoryWarningItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    // Must follow the assignment, as the old indexes may point past the end of the new list.
    refilter();
    endResetModel();
    emit changed();
}

QList<InventoryWarningItem> InventoryWarningModel::shownItems() const
{
    QList<InventoryWarningItem> shown;
    shown.reserve(m_rows.size());
    for (const qsizetype row : m_rows)
        shown.append(m_items.at(row));
    return shown;
}

void InventoryWarningModel::setSearch(const QString& text)
{
    // Compares the raw text, and m_search keeps it untrimmed, so the property returns what was
    // set.
    if (text == m_search)
        return;
    beginResetModel();
    m_search = text;
    refilter();
    endResetModel();
    emit changed();
}

void InventoryWarningModel::setShowLow(bool show)
{
    if (show == m_showLow)
        return;
    beginResetModel();
    m_showLow = show;
    refilter();
    endResetModel();
    emit changed();
}

int InventoryWarningModel::lowCount() const
{
    // Any item not over its limit counts as low, so low and high add up to the total, even while
    // low rows are hidden.
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const auto& item) { return !item.isOver; }));
}

int InventoryWarningModel::highCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const auto& item) { return item.isOver; }));
}

// Call it between beginResetModel() and endResetModel(), since it replaces the rows without
// telling the view.
void InventoryWarningModel::refilter()
{
    m_rows.clear();
    const QString needle = m_search.trimmed().toLower();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const InventoryWarningItem& item = m_items.at(i);
        // Applies before the search, so a hidden low item stays hidden even when its name matches.
        if (!item.isOver && !m_showLow)
            continue;
        // The joined text lets one search span both fields: "fruit app" finds kind "Fruit" with
        // name "Apple".
        if (needle.isEmpty() || (item.goodsKind + QLatin1Char(' ') + item.displayName).toLower().contains(needle))
            m_rows.append(i);
    }
}
