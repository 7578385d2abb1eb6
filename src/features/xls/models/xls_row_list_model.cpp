#include "features/xls/models/xls_row_list_model.h"

#include "utils/number_text.h"

int XlsRowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant XlsRowListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const XlsRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return row.kind + QLatin1Char('-') + row.name;
    case SubtitleRole: return subtitleOf(row);
    case StatusRole: return statusName(row.status);
    case BadgeRole: return badgeOf(row.status);
    case MessageRole: return row.message;
    default: return {};
    }
}

QHash<int, QByteArray> XlsRowListModel::roleNames() const
{
    return {{TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {StatusRole, "status"},
            {BadgeRole, "badge"},
            {MessageRole, "message"}};
}

void XlsRowListModel::setRows(QList<XlsRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString XlsRowListModel::subtitleOf(const XlsRow& row)
{
    QString text = QStringLiteral("数量 ") + NumberText::formattedNumber(row.count) + QStringLiteral("  进价 ")
        + NumberText::formattedNumber(row.purchasePrice) + QStringLiteral("  售价 ")
        + NumberText::formattedNumber(row.salePrice);
    if (!row.message.isEmpty())
        text += QStringLiteral("  ·  ") + row.message;
    return text;
}

QString XlsRowListModel::statusName(XlsRowStatus status)
{
    switch (status) {
    case XlsRowStatus::create: return QStringLiteral("create");
    case XlsRowStatus::update: return QStringLiteral("update");
    case XlsRowStatus::conflict: return QStringLiteral("conflict");
    }
    return {};
}

QString XlsRowListModel::badgeOf(XlsRowStatus status)
{
    switch (status) {
    case XlsRowStatus::create: return QStringLiteral("新增");
    case XlsRowStatus::update: return QStringLiteral("入库");
    case XlsRowStatus::conflict: return QStringLiteral("冲突");
    }
    return {};
}
