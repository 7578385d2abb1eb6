/*
 * Filters a list of strings by a search text and tracks which strings are chosen. A row is an
 * index into the full item list through m_shown, which refilter rebuilds from the lower-cased
 * copies made in reset. The chosen set holds item texts, not rows, so a new search leaves it
 * untouched. The shown-row actions change that set and then report the checked role of the rows
 * they touched.
 */
#include "features/warehouse/models/item_picker_model.h"

ItemPickerModel::ItemPickerModel(QObject* parent) : QAbstractListModel(parent) {}

int ItemPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QHash<int, QByteArray> ItemPickerModel::roleNames() const
{
    return {{TextRole, "text"}, {CheckedRole, "checked"}};
}

QVariant ItemPickerModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& item = m_items.at(m_shown[size_t(index.row())]);
    switch (role) {
    case TextRole: return item;
    case CheckedRole: return m_chosen.contains(item);
    default: return {};
    }
}

void ItemPickerModel::reset(const QStringList& items, const QStringList& chosen)
{
    m_items = items;
    m_lowerItems.clear();
    m_lowerItems.reserve(items.size());
    for (const QString& item : items)
        m_lowerItems.append(item.toLower());
    m_chosen = QSet<QString>(chosen.cbegin(), chosen.cend());
    m_chosenOrder = chosen;
    // Noted before the text is cleared, so searchTextChanged goes out for a real change only, and
    // after the rows already match the empty search.
    const bool searchChanges = !m_search.isEmpty();
    m_search.clear();
    refilter();
    if (searchChanges)
        emit searchTextChanged();
    emit chosenChanged();
}

void ItemPickerModel::setSearchText(const QString& text)
{
    if (m_search == text)
        return;
    m_search = text;
    refilter();
    emit searchTextChanged();
}

void ItemPickerModel::refilter()
{
    const QString needle = m_search.trimmed().toLower();
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        if (needle.isEmpty() || m_lowerItems.at(i).contains(needle))
            m_shown.push_back(i);
    }
    endResetModel();
    emit shownChanged();
}

QStringList ItemPickerModel::chosen() const
{
    QStringList result;
    QSet<QString> taken;
    // The first pass gives chosen items in list order, the second adds those found only in the
    // given selection. With items A, B, C, a selection of X, C, A yields A, C, X; `taken` keeps A
    // and C from appearing twice.
    for (const QStringList* list : {&m_items, &m_chosenOrder}) {
        for (const QString& item : *list) {
            if (m_chosen.contains(item) && !taken.contains(item)) {
                taken.insert(item);
                result.append(item);
            }
        }
    }
    return result;
}

void ItemPickerModel::toggle(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    const QString& item = m_items.at(m_shown[size_t(row)]);
    // remove() returns false when the item was not in the set, which is the case where toggling
    // must add it.
    if (!m_chosen.remove(item))
        m_chosen.insert(item);
    emit dataChanged(index(row), index(row), {CheckedRole});
    emit chosenChanged();
}

void ItemPickerModel::chooseShown()
{
    for (int i : m_shown)
        m_chosen.insert(m_items.at(i));
    // With no rows shown the last index would be -1, so there is no range to report.
    if (!m_shown.empty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), {CheckedRole});
    emit chosenChanged();
}

void ItemPickerModel::clearShown()
{
    for (int i : m_shown)
        m_chosen.remove(m_items.at(i));
    if (!m_shown.empty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), {CheckedRole});
    emit chosenChanged();
}
