/*
 * Feeds the views with open and settled credits as ready-made texts, worded for the receivable or
 * payable side. The open list keeps all items plus a list of positions that pass the search; rows
 * go through those positions, while the total runs over all items. New items, a new search text
 * and a settled credit rebuild the positions, whereas a part payment changes the item in place.
 * The settled list is replaced as a whole together with its pictures.
 */
#include "credit_models.h"

#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"

using NumberText::fixedText;
using NumberText::formattedQuantity;

namespace {

QString partyText(const QString& party)
{
    return party.isEmpty() ? QStringLiteral("未填写") : party;
}

QString yuan(double value)
{
    return fixedText(value, 2) + QStringLiteral("￥");
}

} // namespace

CreditWords CreditWords::of(CreditSide side)
{
    if (side == CreditSide::receivable)
        return {QStringLiteral("收款"), QStringLiteral("客户"), QStringLiteral("收")};
    return {QStringLiteral("还款"), QStringLiteral("供应商"), QStringLiteral("付")};
}

// ---------------------------------------------------------------- open credits

CreditListModel::CreditListModel(CreditSide side, QObject* parent) : QAbstractListModel(parent), m_side(side) {}

int CreditListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, so a valid parent answers 0.
    return parent.isValid() ? 0 : count();
}

QVariant CreditListModel::data(const QModelIndex& index, int role) const
{
    const CreditItem* item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item)
        return {};
    const CreditWords words = CreditWords::of(m_side);
    switch (role) {
    case TitleRole:
        return item->goodsKind + QStringLiteral(" / ") + item->goodsName;
    case DetailRole:
        return words.party + QStringLiteral(": ") + partyText(item->party) + QStringLiteral("   数量: ")
            + formattedQuantity(item->count) + QStringLiteral("   总额: ") + fixedText(item->amount, 2)
            + QStringLiteral("   已") + words.action + QStringLiteral(": ") + fixedText(item->paid, 2)
            + QStringLiteral("   时间: ") + item->time;
    case RestRole:
        return QStringLiteral("待") + words.due + QLatin1Char(' ') + yuan(item->rest());
    }
    return {};
}

QHash<int, QByteArray> CreditListModel::roleNames() const
{
    return {{TitleRole, "title"}, {DetailRole, "detail"}, {RestRole, "rest"}};
}

void CreditListModel::setItems(QList<CreditItem> items)
{
    m_items = std::move(items);
    refilter();
}

void CreditListModel::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchTextChanged();
    refilter();
}

void CreditListModel::refilter()
{
    beginResetModel();
    m_shown.clear();
    // Both sides are lowered, so case does not matter, and a blank search keeps every item.
    const QString needle = m_search.trimmed().toLower();
    for (int i = 0; i < m_items.size(); ++i) {
        const CreditItem& item = m_items.at(i);
        // The three fields are joined by spaces, so one search can run across them: "tea gr" finds
        // the kind "Tea" with the name "Green".
        const QString haystack = (item.goodsKind + QLatin1Char(' ') + item.goodsName + QLatin1Char(' ') + item.party)
                                     .toLower();
        if (needle.isEmpty() || haystack.contains(needle))
            m_shown.push_back(i);
    }
    endResetModel();
    emit changed();
}

double CreditListModel::total() const
{
    double sum = 0;
    for (const CreditItem& item : m_items)
        sum += item.amount - item.paid;
    // Rounded once after the sum, which keeps tiny binary remainders of the subtractions out of
    // the shown total.
    return NumberText::roundMoney(sum);
}

QString CreditListModel::totalText() const
{
    return yuan(total());
}

const CreditItem* CreditListModel::itemAt(int row) const
{
    // A row outside the shown ones gives null, which callers must check. The pointer reaches into
    // m_items and holds only until that list changes.
    if (row < 0 || row >= count())
        return nullptr;
    return &m_items.at(m_shown[std::size_t(row)]);
}

void CreditListModel::applyPayment(const QString& recallGoodsId, double paidTotal, bool settled)
{
    if (settled) {
        m_items.removeIf([&](const CreditItem& item) { return item.recallGoodsId == recallGoodsId; });
        // Removal shifts the items behind it, so the stored positions have to be rebuilt.
        refilter();
        return;
    }
    // A part payment touches none of the searched fields and no order, so the positions stay valid
    // and the view keeps its scroll place without a reset.
    for (CreditItem& item : m_items) {
        if (item.recallGoodsId == recallGoodsId)
            item.paid = paidTotal;
    }
    // With a search that shows nothing there is no first or last index to report. The total still
    // changed, hence the signal below in either case.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {DetailRole, RestRole});
    emit changed();
}

// ---------------------------------------------------------------- settled credits

SettledCreditModel::SettledCreditModel(CreditSide side, QObject* parent) : QAbstractListModel(parent), m_side(side)
{
}

int SettledCreditModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SettledCreditModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const CreditItem& item = m_data.items.at(index.row());
    switch (role) {
    case KindRole:
        return item.goodsKind;
    case NameRole:
        return item.goodsName;
    case ImageRole:
        // Goods without a picture yield an empty string.
        return m_images.value(WarehouseRepository::_imageKey(item.goodsKind, item.goodsName));
    case TitleRole:
        return item.goodsKind + QLatin1Char('-') + item.goodsName;
    case DetailRole:
        return CreditWords::of(m_side).party + QStringLiteral(": ") + partyText(item.party)
            + QStringLiteral("   数量: ") + formattedQuantity(item.count) + QStringLiteral("   单价: ")
            + fixedText(item.count > 0 ? item.amount / item.count : 0, 2);
    case TimeRole:
        return QStringLiteral("时间: ") + item.time
            + (item.mark.isEmpty() ? QString() : QStringLiteral("   备注: ") + item.mark);
    case AmountRole:
        return yuan(item.amount);
    }
    return {};
}

QHash<int, QByteArray> SettledCreditModel::roleNames() const
{
    return {{KindRole, "goodsKind"}, {NameRole, "goodsName"}, {ImageRole, "imageUrl"}, {TitleRole, "title"},
            {DetailRole, "detail"}, {TimeRole, "timeLine"}, {AmountRole, "amount"}};
}

void SettledCreditModel::setSettled(CreditManagementData data, QHash<QString, QString> images)
{
    beginResetModel();
    m_data = std::move(data);
    m_images = std::move(images);
    endResetModel();
    emit changed();
}

QString SettledCreditModel::totalText() const
{
    // The total arrives with the data and is not summed from the items here.
    return yuan(m_data.total);
}
