/*
 * Turns parties, party records and special prices into display text for three flat list models.
 * The party model keeps every entry sorted in m_all, while m_shown holds the indexes of those
 * matching the search, so a view row is resolved through m_shown first. Those indexes are refilled
 * whenever m_all is rebuilt or the search changes, inside a model reset. The other two models show
 * their lists in the order given and replace them whole.
 */
#include "purchase_sales_models.h"

#include "utils/number_text.h"

#include <algorithm>
#include <cmath>

using NumberText::fixedText;

// ---------------------------------------------------------------- parties

PartyListModel::PartyListModel(QObject* parent) : QAbstractListModel(parent) {}

// The list is flat: a valid parent is itself a row and has no children.
int PartyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PartyListModel::data(const QModelIndex& index, int role) const
{
    const PartyEntry* party = index.isValid() ? partyAt(index.row()) : nullptr;
    if (!party)
        return {};
    switch (role) {
    case NameRole:
        return party->contact.name;
    case InitialRole:
        // front() needs a non-empty string, hence the placeholder for a nameless party.
        return party->contact.name.isEmpty() ? QStringLiteral("?") : QString(party->contact.name.front());
    case DetailRole: {
        QStringList parts;
        // Empty parts are skipped, so a party with only a phone gets no trailing separator.
        for (const QString& part : {party->contact.phone, party->contact.mark}) {
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(QStringLiteral("   "));
    }
    case StarsRole:
        return party->stars;
    case RecordsRole:
        return party->records;
    }
    return {};
}

QHash<int, QByteArray> PartyListModel::roleNames() const
{
    return {{NameRole, "name"}, {InitialRole, "initial"}, {DetailRole, "detail"}, {StarsRole, "stars"},
            {RecordsRole, "records"}};
}

// Turns the stored rating text into 0 to 5 whole stars: a parsed 3.7 becomes 3, 9 becomes 5 and -2
// becomes 0. Text that yields no number counts as unrated.
int PartyListModel::starValue(const QString& stored)
{
    const std::optional<double> value = NumberText::parseNumberOrNone(stored);
    // Tested before the cast, because converting NaN or infinity to int is undefined.
    if (!value || !std::isfinite(*value))
        return 0;
    return std::clamp(int(*value), 0, 5);
}

void PartyListModel::setParties(const QList<ContactItem>& parties, const QMap<QString, int>& recordCounts)
{
    beginResetModel();
    m_all.clear();
    m_all.reserve(std::size_t(parties.size()));
    // A party missing from recordCounts gets 0 records.
    for (const ContactItem& contact : parties)
        m_all.push_back({contact, starValue(contact.stars), recordCounts.value(contact.name)});
    // Stars come first, then record counts, both descending, then the name: 5 stars with 1 record
    // stands before 3 stars with 90. Entries equal in all three keep their incoming order.
    std::stable_sort(m_all.begin(), m_all.end(), [](const PartyEntry& a, const PartyEntry& b) {
        if (a.stars != b.stars)
            return a.stars > b.stars;
        if (a.records != b.records)
            return a.records > b.records;
        return a.contact.name < b.contact.name;
    });
    // The old indexes refer to the former m_all, so they are rebuilt before the reset ends and
    // views read again.
    fillShown();
    endResetModel();
    emit countChanged();
}

void PartyListModel::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchTextChanged();
    refilter();
}

// Expects to run between beginResetModel() and endResetModel(), which both callers provide.
// Walking m_all in order keeps the shown rows sorted.
void PartyListModel::fillShown()
{
    m_shown.clear();
    // Trimmed only for matching: a search of blanks shows every party, while m_search keeps the
    // text as typed.
    const QString needle = m_search.trimmed().toLower();
    for (int i = 0; i < int(m_all.size()); ++i) {
        const ContactItem& contact = m_all[std::size_t(i)].contact;
        if (needle.isEmpty() || contact.name.toLower().contains(needle) || contact.mark.toLower().contains(needle))
            m_shown.push_back(i);
    }
}

void PartyListModel::refilter()
{
    beginResetModel();
    fillShown();
    endResetModel();
    emit countChanged();
}

// The pointer leads into m_all and holds only until the next setParties(); a row outside the shown
// list gives null.
const PartyEntry* PartyListModel::partyAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return &m_all[std::size_t(m_shown[std::size_t(row)])];
}

// Changes the rating in place without sorting again, so the row stays where it is until the next
// setParties(). The loop does not stop at the first match, so entries sharing the name are all
// updated.
void PartyListModel::setStars(const QString& name, int stars)
{
    for (std::size_t i = 0; i < m_all.size(); ++i) {
        if (m_all[i].contact.name != name)
            continue;
        m_all[i].stars = stars;
        // The stored text follows the number, with no stars kept as an empty string.
        m_all[i].contact.stars = stars > 0 ? QString::number(stars) : QString();
        // The view row is the position within m_shown: with m_shown {2, 5}, entry 5 is row 1. A
        // party hidden by the search has no row to announce.
        const auto shown = std::find(m_shown.begin(), m_shown.end(), int(i));
        if (shown != m_shown.end()) {
            const QModelIndex at = index(int(shown - m_shown.begin()));
            emit dataChanged(at, at, {StarsRole});
        }
    }
}

// ---------------------------------------------------------------- records of a party

PartyRecordModel::PartyRecordModel(QObject* parent) : QAbstractListModel(parent) {}

int PartyRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PartyRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const ContactRecord& record = m_records.at(index.row());
    switch (role) {
    case IncomingRole:
        return record.isSupplier;
    case TitleRole:
        return record.goodsKind + QStringLiteral(" / ") + record.goodsName;
    case DetailRole:
        // The remark and its label appear only when there is one.
        return QStringLiteral("时间: ") + record.time
            + (record.mark.isEmpty() ? QString() : QStringLiteral("   备注: ") + record.mark);
    case QuantityRole:
        return fixedText(record.count, 2) + QStringLiteral(" 件");
    case AmountRole:
        return fixedText(record.amount, 2) + QStringLiteral(" ￥");
    }
    return {};
}

QHash<int, QByteArray> PartyRecordModel::roleNames() const
{
    return {{IncomingRole, "incoming"}, {TitleRole, "title"}, {DetailRole, "detail"}, {QuantityRole, "quantity"},
            {AmountRole, "amount"}};
}

// Taken by value and moved in, so a caller can hand over its list without a copy.
void PartyRecordModel::setRecords(QList<ContactRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
    emit countChanged();
}

// ---------------------------------------------------------------- special prices

SpecialPriceModel::SpecialPriceModel(QObject* parent) : QAbstractListModel(parent) {}

int SpecialPriceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SpecialPriceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const SpecialCustomerPriceItem& item = m_items.at(index.row());
    switch (role) {
    case CustomerRole:
        return item.customerName.isEmpty() ? QStringLiteral("未命名客户") : item.customerName;
    case GoodsRole:
        return item.goodsName;
    case PriceRole:
        return fixedText(item.price, 2) + QStringLiteral("￥");
    }
    return {};
}

QHash<int, QByteArray> SpecialPriceModel::roleNames() const
{
    return {{CustomerRole, "customer"}, {GoodsRole, "goods"}, {PriceRole, "price"}};
}

// Replaces every row through a model reset, so views drop their old indexes.
void SpecialPriceModel::setItems(QList<SpecialCustomerPriceItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    emit countChanged();
}
