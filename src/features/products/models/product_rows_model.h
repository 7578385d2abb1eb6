#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The lines of one section of the product edit page (specifications, serial
// units or batches), already in their display texts. A goods can hold many
// serial units or batches, so the page draws them from this model lazily.
class ProductRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString title;
        QString line1;
        QString line2;
        QString line3;
        QString trailing;
        QString status;
        // The status is a warning (an expired batch).
        bool alert = false;
    };
    enum Role { TitleRole = Qt::UserRole + 1, Line1Role, Line2Role, Line3Role, TrailingRole, StatusRole, AlertRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    void removeRow(int row);
    const QList<Row>& rows() const { return m_rows; }

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
