#include "features/products/models/product_rows_model.h"

int ProductRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProductRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case Line1Role:
        return row.line1;
    case Line2Role:
        return row.line2;
    case Line3Role:
        return row.line3;
    case TrailingRole:
        return row.trailing;
    case StatusRole:
        return row.status;
    case AlertRole:
        return row.alert;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductRowsModel::roleNames() const
{
    return {{TitleRole, "title"},       {Line1Role, "line1"},   {Line2Role, "line2"}, {Line3Role, "line3"},
            {TrailingRole, "trailing"}, {StatusRole, "status"}, {AlertRole, "alert"}};
}

void ProductRowsModel::setRows(QList<Row> rows)
{
    const bool countMoves = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countMoves)
        emit countChanged();
}

void ProductRowsModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit countChanged();
}
