#pragma once

#include "features/warehouse/models/extension_records.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The goods outside their stock thresholds, for the warning list and the
// dashboard's compact alert list: both draw the same rows, each in its own
// number forms. A search text keeps the rows whose kind and name contain it.
class InventoryWarningModel : public QAbstractListModel {
    Q_OBJECT
    // Rows shown under the search text.
    Q_PROPERTY(int count READ rowCountProperty NOTIFY changed)
    // Over all items, whatever the search.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int lowCount READ lowCount NOTIFY changed)
    Q_PROPERTY(int highCount READ highCount NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        DisplayNameRole,
        IsOverRole,
        TitleRole,     // kind / name
        DetailRole,    // time and thresholds, two decimals
        QuantityRole,  // two decimals and the large unit
        AlertTitleRole,
        AlertLimitRole,
        AlertCountRole,
    };

    explicit InventoryWarningModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(QList<InventoryWarningItem> items);
    const QList<InventoryWarningItem>& items() const { return m_items; }
    // The items under the search text, in list order.
    QList<InventoryWarningItem> shownItems() const;

    QString search() const { return m_search; }
    void setSearch(const QString& text);
    // Whether rows below their lower limit are shown (the dashboard can turn them off).
    bool showLow() const { return m_showLow; }
    void setShowLow(bool show);
    int totalCount() const { return int(m_items.size()); }
    int lowCount() const;
    int highCount() const;

    static QString detailText(const InventoryWarningItem& item);
    static QString alertLimitText(const InventoryWarningItem& item);

signals:
    void changed();

private:
    int rowCountProperty() const { return int(m_rows.size()); }
    void refilter();

    QList<InventoryWarningItem> m_items;
    QList<qsizetype> m_rows; // indexes into m_items under the search
    QString m_search;
    bool m_showLow = true;
};
