#pragma once

#include "features/xls/models/xls_row.h"

#include <QAbstractListModel>

// The previewed rows as the import view draws them.
class XlsRowListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "<kind>-<name>"
        SubtitleRole,                 // the numbers and the message
        StatusRole,                   // "create", "update" or "conflict"
        BadgeRole,                    // "新增", "入库" or "冲突"
        MessageRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<XlsRow> rows);
    const QList<XlsRow>& rows() const { return m_rows; }

    static QString subtitleOf(const XlsRow& row);
    static QString statusName(XlsRowStatus status);
    static QString badgeOf(XlsRowStatus status);

private:
    QList<XlsRow> m_rows;
};
