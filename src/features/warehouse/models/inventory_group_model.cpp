/*
 * Flattens an inventory into one list of kind headers and goods rows whose offsets add up from the
 * top. setInventory() does the costly part: it copies the records and fixes their display order
 * and search texts. rebuild() then filters that order into fresh entries, and data() reads an
 * entry and, for goods rows, the record it points to. Setters that change only the filter call
 * rebuild(), while those that affect order or membership go back through setInventory(). Entries
 * hold indexes into m_goods, so the two must change together.
 */
#include "features/warehouse/models/inventory_group_model.h"

#include "utils/number_text.h"

#include <QHash>

#include <algorithm>

InventoryGroupModel::InventoryGroupModel(QObject* parent) : QAbstractListModel(parent) {}

int InventoryGroupModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, meaning an existing row, has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QHash<int, QByteArray> InventoryGroupModel::roleNames() const
{
    return {
        {IsHeaderRole, "isHeader"},   {TitleRole, "title"},         {HeaderCountRole, "headerCount"},
        {KindKeyRole, "kindKey"},     {OffsetRole, "offset"},       {HeightRole, "rowHeight"},
        {GoodsIndexRole, "goodsIndex"}, {NameRole, "goodsName"},    {KindRole, "goodsKind"},
        {CountRole, "count"},         {PriceRole, "price"},         {SalePriceRole, "salePrice"},
        {TimeRole, "time"},           {QrCodeRole, "qrCode"},       {FirstUnitRole, "firstUnit"},
        {ImageUrlRole, "imageUrl"},   {IsSerialRole, "isSerial"},   {HasSpecsRole, "hasSpecs"},
        {IsFreshRole, "isFresh"},     {IsWeighedRole, "isWeighed"},
        {CountTextRole, "countText"}, {StockValueRole, "stockValue"}, {SumsTextRole, "sumsText"},
        {BatchCountRole, "batchCount"}, {ExpiredBatchesRole, "expiredBatches"},
        {NearestExpiryRole, "nearestExpiry"},
    };
}

QVariant InventoryGroupModel::data(const QModelIndex& index, int role) const
{
    // Rejects stale or foreign indexes before the row is used to subscript m_entries.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_entries[size_t(index.row())];
    switch (role) {
    case IsHeaderRole: return entry.goods < 0;
    case TitleRole: return entry.title;
    case HeaderCountRole: return entry.count;
    case OffsetRole: return entry.offset;
    case HeightRole: return entry.height;
    case GoodsIndexRole: return entry.goods;
    default: break;
    }
    // Headers must be answered before the record lookup below, because their goods index is -1.
    if (entry.goods < 0) {
        if (role == KindKeyRole)
            return entry.title;
        // The sums are accumulated in statistics mode only; in the stock modes both stay 0. They
        // are rounded here, once, so the rounding of single goods does not add up. An empty title
        // marks the total bar without ambiguity, since kindKey() never returns an empty string.
        if (role == SumsTextRole) {
            const QString quantity = NumberText::formattedNumber(NumberText::roundQuantity(entry.quantity));
            const QString cost = NumberText::formattedNumber(NumberText::roundMoney(entry.cost));
            return entry.title.isEmpty() ? QStringLiteral("总数量: %1   总成本: %2").arg(quantity, cost)
                                         : QStringLiteral("数量合计: %1  成本合计: %2").arg(quantity, cost);
        }
        return {};
    }
    const WarehouseRecord& goods = m_goods.at(entry.goods);
    switch (role) {
    case KindKeyRole: return kindKey(goods.goodsKind);
    case NameRole: return goods.goodsName;
    case KindRole: return goods.goodsKind;
    case CountRole: return goods.count;
    case PriceRole: return goods.price;
    case SalePriceRole: return goods.salePrice;
    case TimeRole: return goods.time;
    case QrCodeRole: return goods.qrCode;
    case FirstUnitRole: return goods.firstUnit;
    case ImageUrlRole: return goods.imageUrl;
    case IsSerialRole: return goods.isSN;
    case HasSpecsRole: return goods.hasSpecs;
    case IsFreshRole: return goods.isFresh;
    case IsWeighedRole: return goods.isWeighed;
    case CountTextRole: return NumberText::formattedNumber(goods.count);
    case StockValueRole: return NumberText::fixedText(stockValue(goods), 2);
    case BatchCountRole: return int(goods.freshBatches.size());
    case ExpiredBatchesRole: {
        // A date set through setToday() wins; otherwise the date is read on each call, so the
        // figure follows midnight in a long session.
        const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
        return int(std::count_if(goods.freshBatches.cbegin(), goods.freshBatches.cend(),
                                 [&](const RecordFreshBatch& batch) { return batch.isExpired(today); }));
    }
    case NearestExpiryRole: {
        // Takes the first stored batch without comparing dates, so it relies on the order in which
        // the batches arrive.
        const QString expiry = goods.freshBatches.isEmpty() ? QString() : goods.freshBatches.constFirst().expirationTime;
        return expiry.trimmed().isEmpty() ? QStringLiteral("-") : expiry;
    }
    default: return {};
    }
}

QString InventoryGroupModel::batchStatus(const RecordFreshBatch& batch, const QDate& today)
{
    // Days left are signed: -3 gives "已过期3天", 0 gives "今天到期" and 5 gives "5天后过期". Without a value
    // the status stays empty.
    const std::optional<int> days = batch.daysLeft(today);
    if (!days)
        return {};
    if (*days < 0)
        return QStringLiteral("已过期%1天").arg(-*days);
    if (*days == 0)
        return QStringLiteral("今天到期");
    return QStringLiteral("%1天后过期").arg(*days);
}

QVariantList InventoryGroupModel::batchesAt(int row) const
{
    // Null for a header or a row out of range, which yields an empty list.
    const WarehouseRecord* goods = goodsAt(row);
    if (!goods)
        return {};
    // Read once, so the status and the expired flag of all batches are judged against the same
    // day.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    auto orDash = [](const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; };
    QVariantList batches;
    for (const RecordFreshBatch& batch : goods->freshBatches)
        batches << QVariantMap{{QStringLiteral("expiry"), orDash(batch.expirationTime)},
                               {QStringLiteral("storageTime"), orDash(batch.storageTime)},
                               {QStringLiteral("status"), batchStatus(batch, today)},
                               {QStringLiteral("expired"), batch.isExpired(today)},
                               {QStringLiteral("count"), NumberText::formattedNumber(batch.count)}};
    return batches;
}

// Rebuilds everything derived from the records, and ends in rebuild() because the old entries
// index the old list. Records left out of the statistics stay in m_goods, so a later mode change
// can bring them back.
void InventoryGroupModel::setInventory(const QList<WarehouseRecord>& goods)
{
    m_goods = goods;
    // Prepared once per inventory: kinds, sort order and search texts.
    QStringList kinds;
    QSet<QString> seen;
    std::vector<int> order;
    order.reserve(size_t(m_goods.size()));
    m_haystack.assign(size_t(m_goods.size()), QString());
    for (int i = 0; i < m_goods.size(); ++i) {
        const WarehouseRecord& record = m_goods.at(i);
        // A skipped record keeps an empty search text, which does no harm because rebuild() walks
        // only m_order.
        if (m_mode == Mode::statistics && !record.statsVisible)
            continue;
        order.push_back(i);
        if (!record.goodsKind.trimmed().isEmpty() && !seen.contains(record.goodsKind)) {
            seen.insert(record.goodsKind);
            kinds.append(record.goodsKind);
        }
        // Fields are joined by spaces so that a search cannot match across a boundary by accident:
        // name "Tea" and kind "Mug" are not found by "am". Lower case here pairs with the
        // lower-cased needle in setSearchText().
        m_haystack[size_t(i)] = (record.goodsName + QLatin1Char(' ') + record.goodsKind + QLatin1Char(' ')
                                 + record.party + QLatin1Char(' ') + record.mark + QLatin1Char(' ') + record.qrCode
                                 + QLatin1Char(' ') + record.goodsTag)
                                    .toLower();
    }
    std::sort(kinds.begin(), kinds.end());
    QHash<QString, int> position;
    for (int i = 0; i < kinds.size(); ++i)
        position.insert(kinds.at(i), i);
    // Each goods' kind position once, not two hash lookups per comparison.
    const int last = int(kinds.size());
    // Blank kinds have no position and get `last`, which puts them after all named kinds. With
    // kinds B, A and blank, the sorted list is A, B, so the positions are 1, 0 and 2.
    std::vector<int> kindOf(size_t(m_goods.size()), last);
    for (int index : order)
        kindOf[size_t(index)] = position.value(m_goods.at(index).goodsKind, last);
    // Kind must stay the first criterion, as rebuild() groups by runs of neighbouring goods. Being
    // stable, the sort leaves goods with the same kind and name in inventory order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ka = kindOf[size_t(a)];
        const int kb = kindOf[size_t(b)];
        if (ka != kb)
            return ka < kb;
        if (m_sortByCount && m_goods.at(a).count != m_goods.at(b).count)
            return m_goods.at(a).count > m_goods.at(b).count;
        return m_goods.at(a).goodsName < m_goods.at(b).goodsName;
    });
    m_order = std::move(order);
    m_kindOrder = kinds;
    rebuild();
}

void InventoryGroupModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    // Only entering or leaving statistics changes which goods take part, so a switch between
    // stock-in and stock-out reuses the prepared order.
    const bool visibilityChanges = (mode == Mode::statistics) != (m_mode == Mode::statistics);
    m_mode = mode;
    // Passes a copy because setInventory() assigns to m_goods while reading its argument; QList
    // shares the data, so the copy is cheap.
    if (visibilityChanges)
        setInventory(QList<WarehouseRecord>(m_goods));
    else
        rebuild();
}

void InventoryGroupModel::setHideNoStock(bool hide)
{
    if (m_hideNoStock == hide)
        return;
    m_hideNoStock = hide;
    rebuild();
}

void InventoryGroupModel::setSortByCount(bool sort)
{
    if (m_sortByCount == sort)
        return;
    m_sortByCount = sort;
    setInventory(QList<WarehouseRecord>(m_goods));
}

void InventoryGroupModel::setSearchText(const QString& text)
{
    // Normalised before the comparison, so "Tea " after "tea" does not reset the list.
    const QString needle = text.trimmed().toLower();
    if (needle == m_search)
        return;
    m_search = needle;
    rebuild();
}

double InventoryGroupModel::headerHeight(bool titled) const
{
    if (m_mode == Mode::statistics)
        return titled ? 36 : 44;
    return 38;
}

double InventoryGroupModel::goodsHeight() const
{
    return m_mode == Mode::statistics ? 113 : 129;
}

// Builds the new entries aside and swaps them in at the end, so the view never sees a half-built
// list. In a stock mode, a kind with two goods followed by a kind with one gives offsets 0, 38,
// 167, 296 and 334, and a content height of 463.
void InventoryGroupModel::rebuild()
{
    std::vector<int> visible;
    visible.reserve(m_order.size());
    // The statistics list values the whole stock: zero-stock goods stay in it.
    const bool hideEmpty = m_hideNoStock && m_mode != Mode::statistics;
    for (int index : m_order) {
        if (hideEmpty && m_goods.at(index).count <= 0)
            continue;
        if (m_search.isEmpty() || m_haystack[size_t(index)].contains(m_search))
            visible.push_back(index);
    }
    std::vector<Entry> entries;
    entries.reserve(visible.size() + size_t(m_kindOrder.size()) + 1);
    double offset = 0;
    auto add = [&](Entry entry) {
        entry.offset = offset;
        offset += entry.height;
        entries.push_back(std::move(entry));
    };
    const bool statistics = m_mode == Mode::statistics;
    // The total bar has to be the first entry, because the sums below are added to entries[0].
    if (statistics)
        add({-1, QString(), int(visible.size()), 0, headerHeight(false)});
    // Goods of one key are consecutive; a header carries the number of them.
    for (size_t i = 0; i < visible.size();) {
        const QString key = kindKey(m_goods.at(visible[i]).goodsKind);
        size_t end = i;
        while (end < visible.size() && kindKey(m_goods.at(visible[end]).goodsKind) == key)
            ++end;
        // Kept as an index, not a reference: the adds that follow may reallocate the vector, as
        // the total bar plus a header for blank kinds can exceed the reserve by one.
        const size_t header = entries.size();
        add({-1, key, int(end - i), 0, headerHeight(true)});
        for (; i < end; ++i) {
            add({visible[i], QString(), 0, 0, goodsHeight()});
            if (statistics) {
                const WarehouseRecord& goods = m_goods.at(visible[i]);
                entries[header].quantity += goods.count;
                entries[header].cost += stockValue(goods);
                entries[0].quantity += goods.count;
                entries[0].cost += stockValue(goods);
            }
        }
    }
    // Entries, goods count and height change inside one reset, and entriesChanged follows it, so
    // listeners read matching values.
    beginResetModel();
    m_entries = std::move(entries);
    m_visibleGoods = int(visible.size());
    m_contentHeight = offset;
    endResetModel();
    emit entriesChanged();
}

double InventoryGroupModel::offsetOfKind(const QString& kind) const
{
    if (kind.isEmpty())
        return 0;
    // Scans the entries shown, so a kind whose goods are all filtered out has no header and gives
    // -1.
    for (const Entry& entry : m_entries) {
        if (entry.goods < 0 && entry.title == kind)
            return entry.offset;
    }
    return -1;
}

QString InventoryGroupModel::kindAtOffset(double offset) const
{
    if (m_entries.empty())
        return {};
    // The last entry whose offset is at most the scroll position.
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), offset,
                               [](double value, const Entry& entry) { return value < entry.offset; });
    // A negative offset, such as from overscrolling, lies before the first entry and has no kind.
    // With offsets 0, 38 and 167, a position of 100 finds the entry at 167 and steps back to the
    // one at 38.
    if (it == m_entries.begin())
        return {};
    const Entry& entry = *std::prev(it);
    return entry.goods < 0 ? entry.title : kindKey(m_goods.at(entry.goods).goodsKind);
}

// The pointer refers into m_goods, so use it at once and do not keep it across a new inventory.
const WarehouseRecord* InventoryGroupModel::goodsAt(int row) const
{
    if (row < 0 || row >= int(m_entries.size()) || m_entries[size_t(row)].goods < 0)
        return nullptr;
    return &m_goods.at(m_entries[size_t(row)].goods);
}
