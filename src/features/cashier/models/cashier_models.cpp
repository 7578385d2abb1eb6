/*
 * Provides the list models behind the cart, the goods picker and the order history. The cart model
 * only announces changes, while the other two keep a list of source indexes that pass the current
 * filter and rebuild it inside a model reset. Views read everything through roles, mostly as
 * finished text. Whoever changes the underlying lines or orders must tell the model, since it does
 * not watch them.
 */
#include "cashier_models.h"

#include "utils/number_text.h"

#include <QDateTime>

#include <cmath>

namespace {

QString money(double value)
{
    return QStringLiteral("¥") + QString::number(value, 'f', 2);
}

// 3 gives "3" and 2.5 gives "2.50".
QString wholeOrTwo(double value)
{
    return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}

} // namespace

// ---------------------------------------------------------------- cart

CartModel::CartModel(const QList<CashierItem>& lines, QObject* parent) : QAbstractListModel(parent), m_lines(lines) {}

// A flat list: a valid parent is a row, and rows have no children.
int CartModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

// Only weighed goods show decimals, so 1.25 reads "1.25"; other counts are shown as whole numbers.
QString CartModel::countText(const CashierItem& line)
{
    return line.weighed ? wholeOrTwo(line.count) : QString::number(line.count, 'f', 0);
}

QVariant CartModel::data(const QModelIndex& index, int role) const
{
    // Also checks that the row is in range and belongs to this model, which the at() below relies
    // on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CashierItem& line = m_lines.at(index.row());
    switch (role) {
    case GoodsKindRole: return line.goodsKind;
    case GoodsNameRole: return line.goodsName;
    case TypeIconRole:
        // One icon by type, in this order.
        if (line.fresh)
            return QStringLiteral("event_available");
        if (line.withSpecs)
            return QStringLiteral("palette");
        if (line.withSerials)
            return QStringLiteral("qr_code");
        if (line.weighed)
            return QStringLiteral("scale");
        return QString();
    case StockTextRole: return NumberText::plainNumber(line.stock);
    case CountTextRole: return countText(line);
    case LineTotalTextRole: return money(line.lineTotal());
    case DiscountRateRole: return line.discountRate;
    case UnitPriceTextRole: return QString::number(line.sellUnitPrice, 'f', 2);
    case RateTextRole: return QString::number(line.discountRate, 'f', 0);
    case DiscountPriceTextRole: return QString::number(line.discountPrice, 'f', 2);
    case WeighedRole: return line.weighed;
    case SpecLabelRole: return line.specLabel();
    // A 0 or 1 flag rather than a number of specifications, exposed under the name "withSpecs".
    case SpecCountRole: return line.withSpecs ? 1 : 0;
    case SerialCodesRole: return line.serialCodes.join(QStringLiteral(", "));
    case ExpiryRole: return line.expiry;
    case PriceUnitRole:
        // Gives text such as "/kg" only while unit prices are switched on and the line has a unit;
        // otherwise it is empty.
        return m_unitPrices && !line.countUnit.trimmed().isEmpty() ? QLatin1Char('/') + line.countUnit.trimmed()
                                                                   : QString();
    default: return {};
    }
}

// Only the price unit depends on this switch, so the rows stay and just that role is refreshed.
void CartModel::setUnitPrices(bool on)
{
    if (m_unitPrices == on)
        return;
    m_unitPrices = on;
    // An empty cart has no last row to name, so the signal is skipped.
    if (!m_lines.isEmpty())
        emit dataChanged(index(0), index(int(m_lines.size()) - 1), {PriceUnitRole});
    emit unitPricesChanged();
}

QHash<int, QByteArray> CartModel::roleNames() const
{
    return {{GoodsKindRole, "goodsKind"},       {GoodsNameRole, "goodsName"},
            {TypeIconRole, "typeIcon"},         {StockTextRole, "stockText"},
            {CountTextRole, "countText"},       {LineTotalTextRole, "lineTotalText"},
            {DiscountRateRole, "discountRate"}, {UnitPriceTextRole, "unitPriceText"},
            {RateTextRole, "rateText"},         {DiscountPriceTextRole, "discountPriceText"},
            {WeighedRole, "weighed"},           {SpecLabelRole, "specLabel"},
            {SpecCountRole, "withSpecs"},       {SerialCodesRole, "serialCodes"}, {PriceUnitRole, "priceUnit"},
            {ExpiryRole, "expiry"}};
}

// Must be called before the line is added: the current size is the row the new line will get. The
// caller appends exactly one line and then calls endAppend.
void CartModel::beginAppend()
{
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size()));
}

void CartModel::endAppend()
{
    endInsertRows();
}

// The row is the position before removal. The line must be taken out between this call and
// endRemove, or views keep a wrong row count.
void CartModel::beginRemove(int row)
{
    beginRemoveRows({}, row, row);
}

void CartModel::endRemove()
{
    endRemoveRows();
}

// For changes that do not fit a single append or remove, such as clearing the cart; the change
// runs while views know the model is resetting.
void CartModel::resetAll(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

// Names no roles, so the whole row is read again; a new count also changes the line total.
void CartModel::lineChanged(int row)
{
    emit dataChanged(index(row), index(row));
}

// ---------------------------------------------------------------- goods picker

GoodsPickerModel::GoodsPickerModel(QObject* parent) : QAbstractListModel(parent) {}

// The filtered rows are indexes into the inventory, so they must be rebuilt before the reset ends;
// old ones could point past a shorter list.
void GoodsPickerModel::setInventory(QList<WarehouseRecord> inventory)
{
    beginResetModel();
    m_inventory = std::move(inventory);
    refilter();
    endResetModel();
}

void GoodsPickerModel::setSearch(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Compared after trimming, so typing a trailing space does not reset the list.
    if (trimmed == m_search)
        return;
    beginResetModel();
    m_search = trimmed;
    refilter();
    endResetModel();
}

void GoodsPickerModel::setHideNoStock(bool hide)
{
    if (m_hideNoStock == hide)
        return;
    beginResetModel();
    m_hideNoStock = hide;
    refilter();
    endResetModel();
    emit hideNoStockChanged();
}

// Callers must wrap this in a model reset, because it changes the row count without telling the
// views.
void GoodsPickerModel::refilter()
{
    m_rows.clear();
    m_rows.reserve(m_inventory.size());
    for (qsizetype i = 0; i < m_inventory.size(); ++i) {
        const WarehouseRecord& goods = m_inventory.at(i);
        if (m_hideNoStock && goods.count <= 0)
            continue;
        // Matches any part of name, kind or QR code, and upper and lower case differ. An empty
        // search keeps everything.
        if (m_search.isEmpty() || goods.goodsName.contains(m_search) || goods.goodsKind.contains(m_search)
            || goods.qrCode.contains(m_search))
            m_rows.append(int(i));
    }
}

// Translates a visible row into an inventory index. With four goods of which the first and third
// are hidden, m_rows is 1, 3 and visible row 1 gives 3. A row out of range gives -1.
int GoodsPickerModel::sourceRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : -1;
}

int GoodsPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GoodsPickerModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const WarehouseRecord& goods = m_inventory.at(m_rows.at(index.row()));
    switch (role) {
    case GoodsNameRole: return goods.goodsName;
    case GoodsKindRole: return goods.goodsKind;
    case StockTextRole: return wholeOrTwo(goods.count);
    // Uses the same fallback as CashierItem::fromRecord, so the picker shows the price the cart
    // line starts with.
    case PriceTextRole: return money(goods.salePrice > 0 ? goods.salePrice : goods.price);
    case SerialRole: return goods.isSN;
    case UnitRole: return goods.firstUnit;
    default: return {};
    }
}

QHash<int, QByteArray> GoodsPickerModel::roleNames() const
{
    return {{GoodsNameRole, "goodsName"},
            {GoodsKindRole, "goodsKind"},
            {StockTextRole, "stockText"},
            {PriceTextRole, "priceText"},
            {SerialRole, "serial"},
            {UnitRole, "unit"}};
}

// ---------------------------------------------------------------- history

CheckoutHistoryModel::CheckoutHistoryModel(QObject* parent) : QAbstractListModel(parent) {}

// Only the pointer is kept, so the list must outlive its use here. After the list changes, call
// this again, as the stored indexes fit the old content. Null shows an empty history.
void CheckoutHistoryModel::setOrders(const QList<CheckoutOrder>* orders)
{
    beginResetModel();
    m_orders = orders;
    refilter();
    endResetModel();
}

void CheckoutHistoryModel::setCancelledTab(bool cancelled)
{
    if (cancelled == m_cancelled)
        return;
    beginResetModel();
    m_cancelled = cancelled;
    refilter();
    endResetModel();
}

// The language changes only texts, not which orders are shown, so the rows are refreshed without a
// reset.
void CheckoutHistoryModel::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// The order of rows changes, so this needs a full reset; the property signal follows once the rows
// are valid again.
void CheckoutHistoryModel::setAscending(bool ascending)
{
    if (ascending == m_ascending)
        return;
    beginResetModel();
    m_ascending = ascending;
    refilter();
    endResetModel();
    emit ascendingChanged();
}

void CheckoutHistoryModel::refilter()
{
    m_rows.clear();
    if (!m_orders)
        return;
    for (qsizetype i = 0; i < m_orders->size(); ++i) {
        // Each order shows in exactly one tab, chosen by its cancelled flag.
        if (m_orders->at(i).isCancelled == m_cancelled)
            m_rows.append(int(i));
    }
    // The orders come newest first.
    if (m_ascending)
        std::reverse(m_rows.begin(), m_rows.end());
}

// Tries ISO with milliseconds, then plain ISO, then a form with a space between date and time.
// Text that fits none is shown as it is.
QString CheckoutHistoryModel::shortTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    // The pattern is 19 characters long; cutting there drops a trailing fraction that would make
    // the parse fail.
    if (!time.isValid())
        time = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("yyyy.MM.dd HH:mm")) : text;
}

int CheckoutHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CheckoutHistoryModel::data(const QModelIndex& index, int role) const
{
    // Without an order list there is nothing to index, so this is checked first.
    if (!m_orders || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CheckoutOrder& order = m_orders->at(m_rows.at(index.row()));
    const QString gap = QStringLiteral("   ");
    switch (role) {
    case TitleRole: {
        // Three goods for 45 give "3 items   ¥45.00" in English, with the cancelled mark added at
        // the end where it applies.
        QString title = wholeOrTwo(order.count) + QLatin1Char(' ')
            + (m_english ? QStringLiteral("items") : QStringLiteral("件")) + gap + money(order.actualAmount);
        if (order.isCancelled)
            title += gap + (m_english ? QStringLiteral("Cancelled") : QStringLiteral("已撤销"));
        return title;
    }
    case SubtitleRole: {
        // Combination sales show the remark, where the sale puts the combination's name, and skip
        // empty parts so no stray gap appears.
        if (m_combination) {
            QString subtitle = shortTime(order.timeIso);
            if (!order.remark.isEmpty())
                subtitle += gap + order.remark;
            if (!order.customerName.isEmpty())
                subtitle += gap + order.customerName;
            return subtitle;
        }
        QString subtitle = shortTime(order.timeIso) + gap + order.salesman;
        if (order.debt)
            subtitle += gap + (m_english ? QStringLiteral("Credit") : QStringLiteral("赊账"));
        return subtitle;
    }
    case OrderIdRole: return order.id;
    case CancelledRole: return order.isCancelled;
    // Hands over the whole order as a map, so a detail view needs no second lookup by id.
    case OrderRole: return order.toJson();
    default: return {};
    }
}

QHash<int, QByteArray> CheckoutHistoryModel::roleNames() const
{
    return {{TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {OrderIdRole, "orderId"},
            {CancelledRole, "cancelled"},
            {OrderRole, "order"}};
}
